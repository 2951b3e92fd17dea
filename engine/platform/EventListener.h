/*
 * Defines the listener objects that carry user callbacks together with the registration state
 * EventDispatcher keeps on them. The base class stores a type tag and bookkeeping fields, which
 * the dispatcher writes directly as a friend; each subclass fixes the tag in its constructor and
 * adds the callbacks for its kind of event. The dispatcher picks listeners by tag, casts to the
 * subclass and calls the matching callback.
 */
#pragma once
// Listeners registered with the EventDispatcher. Set the callbacks you need; unset ones are
// skipped.
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/Event.h"
#include "engine/base/Ref.h"

namespace engine {

class EventListener : public Ref {
public:
    enum class EType { TOUCH_ALL_AT_ONCE, TOUCH_ONE_BY_ONE, KEYBOARD, MOUSE, CUSTOM };
    EType GetListenerType() const { return _type; }
    void SetEnabled(bool enabled) { _enabled = enabled; }
    bool IsEnabled() const { return _enabled; }
    // Fixed priority given at registration (0 for scene-graph listeners).
    int GetFixedPriority() const { return _fixedPriority; }
    Node* GetAssociatedNode() const { return _node; }
    bool IsRegistered() const { return _registered; }

protected:
    explicit EventListener(EType type) : _type(type) {}

private:
    friend class EventDispatcher;
    // Has to match the concrete subclass, since the dispatcher uses static_cast on the strength of
    // it.
    EType _type;
    bool _enabled = true;
    // Set by the dispatcher, separately from _enabled; either one can silence the listener.
    bool _paused = false;
    bool _registered = false;
    // True from removal until the listener is added again; an entry with this flag is dropped at
    // the next sweep.
    bool _removed = false;
    int _fixedPriority = 0;
    // Registration sequence number, which settles ties between equal priorities.
    unsigned long _order = 0;
    // Not retained here; null for fixed-priority listeners and after the sweep that follows a
    // removal.
    Node* _node = nullptr;
};

class EventListenerTouchAllAtOnce : public EventListener {
public:
    EventListenerTouchAllAtOnce() : EventListener(EType::TOUCH_ALL_AT_ONCE) {}
    static EventListenerTouchAllAtOnce* Create() { return engine::Create<EventListenerTouchAllAtOnce>(); }
    using Callback = std::function<void(const std::vector<Touch*>&, Event*)>;
    Callback onTouchesBegan, onTouchesMoved, onTouchesEnded, onTouchesCancelled;
};

// One touch at a time: a listener claims a touch by returning true from onTouchBegan and then
// receives its moves and end. With swallowing, a claimed touch reaches no later listener.
class EventListenerTouchOneByOne : public EventListener {
public:
    EventListenerTouchOneByOne() : EventListener(EType::TOUCH_ONE_BY_ONE) {}
    static EventListenerTouchOneByOne* Create() { return engine::Create<EventListenerTouchOneByOne>(); }
    // Read as each touch is handled, so a change also affects touches claimed earlier.
    void SetSwallowTouches(bool swallow) { _swallow = swallow; }
    bool IsSwallowTouches() const { return _swallow; }
    // If unset, no touch is ever claimed, so the three callbacks below stay silent too.
    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved, onTouchEnded, onTouchCancelled;
    const std::vector<int>& GetClaimedTouchIds() const { return _claimed; }
    // Forgets the claimed touches: they get no further callbacks.
    void ReleaseClaimedTouches() { _claimed.clear(); }

private:
    friend class EventDispatcher;
    bool _swallow = false;
    // Ids of touches accepted in onTouchBegan and not yet ended or cancelled.
    std::vector<int> _claimed;
};

class EventListenerKeyboard : public EventListener {
public:
    EventListenerKeyboard() : EventListener(EType::KEYBOARD) {}
    static EventListenerKeyboard* Create() { return engine::Create<EventListenerKeyboard>(); }
    std::function<void(EKeyCode, Event*)> onKeyPressed, onKeyReleased;
};

class EventListenerMouse : public EventListener {
public:
    EventListenerMouse() : EventListener(EType::MOUSE) {}
    static EventListenerMouse* Create() { return engine::Create<EventListenerMouse>(); }
    std::function<void(EventMouse*)> onMouseDown, onMouseUp, onMouseMove, onMouseScroll;
};

class EventListenerCustom : public EventListener {
public:
    EventListenerCustom(std::string name, std::function<void(EventCustom*)> callback)
        : EventListener(EType::CUSTOM), _name(std::move(name)), _callback(std::move(callback)) {}
    static EventListenerCustom* Create(const std::string& name, std::function<void(EventCustom*)> callback) {
        return engine::Create<EventListenerCustom>(name, std::move(callback));
    }
    const std::string& GetEventName() const { return _name; }
    // Does not compare names; the dispatcher does that before calling.
    void Invoke(EventCustom* event) { if (_callback) _callback(event); }

private:
    std::string _name;
    std::function<void(EventCustom*)> _callback;
};

}  // namespace engine
