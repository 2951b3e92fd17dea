#pragma once
// The easing curves the UI animates with, by number, so layouts and popups can name them in
// plain data. There is no linear entry: an unknown number is refused.
#include <cstdint>

namespace engine {
class ActionInterval;
}

enum kvTweenType : int32_t {
    KVTWEEN_QUARTIC_IN = 0,
    KVTWEEN_QUAD_IN = 1,
    KVTWEEN_SINE_IN = 2,
    KVTWEEN_SINE_OUT = 3,
    KVTWEEN_BACK_IN = 4,
    KVTWEEN_BACK_OUT = 5,  // overshoots
    KVTWEEN_QUARTIC_OUT = 6,
    KVTWEEN_EXPO_OUT = 7,
    KVTWEEN_QUAD_OUT = 8,
    KVTWEEN_SINE_IN_OUT = 9,
    KVTWEEN_CUBIC_IN_OUT = 10,
};

// Vertical placement (also the alignment of stacked children).
enum kvUIPosition : int32_t { KVUI_TOP = 0, KVUI_MIDDLE = 1, KVUI_BOTTOM = 2 };

class kvTween {
public:
    // `action` wrapped in the easing of `type` (autoreleased). Another type logs
    // "unsupported tween type" and gives null; the action is then left to its autorelease.
    static engine::ActionInterval* Tween(engine::ActionInterval* action, int type);
    // The overshooting back-out becomes quartic-out (for fades, where an overshoot would wrap);
    // every other type is returned unchanged.
    static int NoBack(int type) { return type == KVTWEEN_BACK_OUT ? KVTWEEN_QUARTIC_OUT : type; }
};
