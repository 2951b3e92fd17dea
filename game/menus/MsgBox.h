#pragma once
// The game's message box: one text with up to two buttons, rising from below the screen to rest
// against its top. A box is open while the scene root holds a child named "msgbox_tag"; one that
// is leaving no longer counts.
#include "engine/base/Types.h"

namespace engine {
class Node;
}

class MsgBox {
public:
    static constexpr const char* NODE_NAME = "msgbox_tag";
    // The name a box takes while it slides out.
    static constexpr const char* LEAVING_NAME = "msgbox_leaving";
    static constexpr float ANIM_DURATION = 0.25f;

    // okText / cancelText null: no such button. fullScreen: the box covers the whole frame, its
    // buttons above the ad banner. dimBelow: the screen under a smaller box is veiled in white.
    // After `delay` seconds the box rises into place while fading in.
    static engine::Node* Show(const char* text, const char* okText, const char* okMessage, const char* cancelText,
                              const char* cancelMessage, bool fullScreen, bool dimBelow, float delay);
    // Sends every open box up and out; its buttons stop reacting at once. A box already leaving
    // is left alone.
    static void Hide();
    static bool IsOpen();
    // The open box's button (0 the first, 1 the second) once the box rests where a player sees
    // it; null while the box moves, when it has no such button, or when no box is open.
    static engine::Node* RestingButton(int index);

    // Resting position of the last box shown.
    static engine::Vec2 _screen_pos;
};
