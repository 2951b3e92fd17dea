#pragma once
// Touches and gestures. Screens do not handle drags themselves: each frame they read the list of
// gestures, one per finger, each with its path, largest displacement and velocity. A tap that
// begins and ends between two frames still shows up, as a gesture that is new and ended in the
// same frame. The platform back key becomes the UI message "kvgame:back".
#include <list>
#include <mutex>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/platform/Touch.h"
#include "engine/base/Types.h"
#include "framework/core/kvManager.h"
#include "framework/core/kvResolutionChangeListener.h"

namespace engine {
class EventListener;
}

struct kvGestureSample {
    float x = 0, y = 0;
    // Seconds spent at this position.
    float time = 0;
    engine::Vec2 Position() const { return engine::Vec2(x, y); }
};

class kvGesture {
public:
    kvGesture() = default;
    kvGesture(int id, int layer) : _id(id), _layer(layer) {}

    // Last position - first position.
    engine::Vec2 GetDistance() const;
    // Pixels per second over the last stretch of the path: up to 0.1 s or 1 cm, whichever comes
    // first.
    engine::Vec2 GetVelocity() const;
    // Records the position for a frame of `dt` seconds; a finger that did not move only adds time.
    void AddPosition(const engine::Vec2& position, float dt);

    engine::Vec2 GetFirstPosition() const { return _samples.empty() ? engine::Vec2() : _samples.front().Position(); }
    engine::Vec2 GetLastPosition() const { return _samples.empty() ? engine::Vec2() : _samples.back().Position(); }

    int _id = 0;
    // The finger was lifted; the gesture goes at the start of the next update.
    bool _ended = false;
    // The active button layer when the gesture began.
    int _layer = 0;
    // Positions in screen pixels.
    std::vector<kvGestureSample> _samples;
    float _time = 0;
    // True during the frame the gesture was created.
    bool _isNew = true;
    engine::Vec2 _maxDisplacement;
    float _maxX = 0;
    float _maxY = 0;
};

class kvInput : public kvManager, public kvResolutionChangeListener {
public:
    // Priorities with the event dispatcher: touches before any scene node.
    static constexpr int TOUCH_PRIORITY = -100000;
    static constexpr int KEY_PRIORITY = -1;

    kvInput();
    ~kvInput() override;

    void Install() override;
    void Uninstall() override;
    void Update(float dt) override;
    void PostUpdate(float dt) override;
    void OnResolutionChange() override {}

    // The n-th gesture (0 = oldest), or null.
    kvGesture* GetGesture(int n);
    int GetGestureCount() const { return static_cast<int>(_gestures.size()); }
    // Where the touches that began since the last update are (taps that may also have ended
    // already); a copy taken under the lock, since the touch callbacks may run apart from the frame.
    std::vector<engine::Vec2> GetPendingTouchLocations();

    // The engine's touch callbacks; they may run apart from the frame update.
    void _OnTouchesBegan(const std::vector<engine::Touch*>& touches);
    void _OnTouchesEnded(const std::vector<engine::Touch*>& touches);

    // Oldest first; a list, so that gestures handed out stay put while others come and go.
    std::list<kvGesture> _gestures;
    // y measured from the top of the safe area (desktop builds).
    engine::Vec2 _mousePosition;
    engine::Vec2 _mouseScroll;
    bool _backPressed = false;
    // A mouse moved or a key other than back was pressed this run: texts may name clicks and keys
    // rather than fingers.
    bool _mouseOrKeysSeen = false;

    static kvInput* Get;

private:
    kvGesture& _AddGesture(int id);
    void _RemoveListeners();

    // Filled by the touch callbacks, emptied by Update; both under _lock (GetPendingTouchLocations
    // is the way in from outside).
    std::vector<int> _begunIds;
    std::vector<engine::Touch> _quickTouches;
    std::mutex _lock;

    std::vector<engine::RefPtr<engine::EventListener>> _listeners;
};

// Two-finger tracking inside an area given in viewport coordinates, for the screen that owns it.
class kvPinch {
public:
    enum EState { STARTED = 0, PINCHING = 1, ENDED = 2, IDLE = 3 };

    explicit kvPinch(int layer = 0) : _layer(layer) {}

    void Update();
    void SetArea(const engine::Rect& viewportArea) { _area = viewportArea; }

    bool IsPinching() const { return _state == STARTED || _state == PINCHING; }
    EState GetState() const { return _state; }
    // Distance between the fingers relative to the start.
    float GetZoom() const { return _startDistance > 0 ? _distance / _startDistance : 1.0f; }
    // Movement of the fingers' midpoint since the start, in pixels.
    engine::Vec2 GetPan() const { return _centre - _startCentre; }
    const engine::Vec2& GetCentre() const { return _centre; }

private:
    int _layer;
    engine::Rect _area = engine::Rect(0, 0, 1, 1);
    EState _state = IDLE;
    engine::Vec2 _centre, _startCentre;
    float _distance = 0, _startDistance = 0;
};
