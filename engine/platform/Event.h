#pragma once
// Events sent through the EventDispatcher.
#include <string>
#include <vector>

#include "engine/platform/Touch.h"
#include "engine/base/Types.h"

namespace engine {

class Node;

// Key codes of our platform layer. The Android back key and escape share one code.
enum class EKeyCode : int {
    KEY_NONE = 0,
    KEY_BACKSPACE = 1,
    KEY_TAB = 2,
    KEY_ENTER = 3,
    KEY_SHIFT = 4,
    KEY_CTRL = 5,
    KEY_ESCAPE = 6,
    KEY_BACK = 6,
    KEY_SPACE = 7,
    KEY_LEFT_ARROW = 8,
    KEY_RIGHT_ARROW = 9,
    KEY_UP_ARROW = 10,
    KEY_DOWN_ARROW = 11,
    KEY_DELETE = 12,
    KEY_ALT = 13,
    KEY_MENU = 14,
    KEY_HOME = 15,
    KEY_END = 16,
    KEY_PG_UP = 17,
    KEY_PG_DOWN = 18,
    KEY_F1 = 20, KEY_F2, KEY_F3, KEY_F4, KEY_F5, KEY_F6, KEY_F7, KEY_F8, KEY_F9, KEY_F10, KEY_F11, KEY_F12,
    KEY_MINUS = 45,
    KEY_PERIOD = 46,
    KEY_0 = 48, KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9,
    KEY_EQUAL = 61,
    KEY_A = 65, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I, KEY_J, KEY_K, KEY_L, KEY_M,
    KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R, KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z,
    // The numeric keypad's digits, told apart from the row above the letters: they point.
    KEY_KP_0 = 100, KEY_KP_1, KEY_KP_2, KEY_KP_3, KEY_KP_4, KEY_KP_5, KEY_KP_6, KEY_KP_7, KEY_KP_8, KEY_KP_9,
};

// The modifier keys held when a key event happened, as bits.
enum EKeyModifier : int {
    KEY_MOD_NONE = 0,
    KEY_MOD_SHIFT = 1,
    KEY_MOD_CTRL = 2,
    KEY_MOD_ALT = 4,
};

class Event {
public:
    enum class EType { TOUCH, KEYBOARD, MOUSE, CUSTOM };
    explicit Event(EType type) : _type(type) {}
    virtual ~Event() = default;
    EType GetType() const { return _type; }
    // Later listeners do not receive the event.
    void StopPropagation() { _stopped = true; }
    bool IsStopped() const { return _stopped; }
    // The node of the scene-graph listener being called, else null.
    Node* GetCurrentTarget() const { return _currentTarget; }
    void SetCurrentTarget(Node* node) { _currentTarget = node; }

private:
    EType _type;
    bool _stopped = false;
    Node* _currentTarget = nullptr;
};

class EventTouch : public Event {
public:
    enum class ECode { BEGAN, MOVED, ENDED, CANCELLED };
    EventTouch(ECode code, std::vector<Touch*> touches) : Event(EType::TOUCH), _code(code), _touches(std::move(touches)) {}
    ECode GetEventCode() const { return _code; }
    const std::vector<Touch*>& GetTouches() const { return _touches; }

private:
    ECode _code;
    std::vector<Touch*> _touches;
};

class EventKeyboard : public Event {
public:
    EventKeyboard(EKeyCode key, bool pressed, int modifiers = KEY_MOD_NONE)
        : Event(EType::KEYBOARD), _key(key), _pressed(pressed), _modifiers(modifiers) {}
    EKeyCode GetKeyCode() const { return _key; }
    bool IsPressed() const { return _pressed; }
    // EKeyModifier bits.
    int GetModifiers() const { return _modifiers; }
    bool HasModifier(EKeyModifier modifier) const { return (_modifiers & modifier) != 0; }

private:
    EKeyCode _key;
    bool _pressed;
    int _modifiers;
};

class EventMouse : public Event {
public:
    enum class EMouseEventType { DOWN, UP, MOVE, SCROLL };
    enum class EMouseButton { NONE = -1, LEFT = 0, RIGHT = 1, MIDDLE = 2 };
    // `location` in design space (y up).
    EventMouse(EMouseEventType type, const Vec2& location) : Event(EType::MOUSE), _mouseType(type), _location(location) {}
    EMouseEventType GetMouseEventType() const { return _mouseType; }
    const Vec2& GetLocation() const { return _location; }
    float GetCursorX() const { return _location.x; }
    float GetCursorY() const { return _location.y; }
    // Wheel steps: y positive when scrolling away from the user (up), x positive to the right.
    float GetScrollX() const { return _scrollX; }
    float GetScrollY() const { return _scrollY; }
    void SetScroll(float x, float y) { _scrollX = x; _scrollY = y; }
    EMouseButton GetMouseButton() const { return _button; }
    void SetMouseButton(EMouseButton b) { _button = b; }

private:
    EMouseEventType _mouseType;
    Vec2 _location;
    float _scrollX = 0, _scrollY = 0;
    EMouseButton _button = EMouseButton::NONE;
};

class EventCustom : public Event {
public:
    explicit EventCustom(std::string name, void* userData = nullptr)
        : Event(EType::CUSTOM), _name(std::move(name)), _userData(userData) {}
    const std::string& GetEventName() const { return _name; }
    void* GetUserData() const { return _userData; }
    void SetUserData(void* data) { _userData = data; }

private:
    std::string _name;
    void* _userData;
};

}  // namespace engine
