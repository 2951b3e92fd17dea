/*
 * Keeps retained listeners in two lists and hands each dispatched event to the usable ones in
 * priority order. Removal just sets flags; _Sweep does the actual dropping once no dispatch is
 * running. A dispatch raises the _dispatching depth, takes a sorted snapshot from _Ordered,
 * retains it, runs the callbacks, releases it and sweeps when the depth is back at zero. Callbacks
 * can therefore add, remove, pause or dispatch again without invalidating the snapshot being
 * walked. Touch events take their own path, because a listener can withhold single touches from
 * those after it.
 */
#include "engine/platform/EventDispatcher.h"

#include <algorithm>

#include "engine/scene/Node.h"

namespace engine {

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher() {
    // A listener sits in at most one of the two lists, and its entry holds one reference, so one
    // Release per entry balances the Retain in _Add.
    for (EventListener* l : _listeners) l->Release();
    for (EventListener* l : _pending) l->Release();
}

void EventDispatcher::_Add(EventListener* l) {
    // Taken off earlier in this dispatch and not swept yet: it is still listed, so it stays listed once.
    const bool listed = std::find(_listeners.begin(), _listeners.end(), l) != _listeners.end() ||
                        std::find(_pending.begin(), _pending.end(), l) != _pending.end();
    // Clearing _removed keeps a listener that was taken off and added again within one dispatch;
    // _Sweep would otherwise drop it. The new _order value places it behind its equals.
    l->_registered = true;
    l->_removed = false;
    l->_order = _order++;
    // The existing entry already owns a reference; a second Retain would have no matching Release.
    if (listed) return;
    l->Retain();
    // _Ordered reads _listeners alone, so a listener parked in _pending also misses events
    // dispatched from inside callbacks until the outermost dispatch ends.
    if (_dispatching)
        _pending.push_back(l);
    else
        _listeners.push_back(l);
}

void EventDispatcher::AddEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
    // Adding a registered listener again changes neither its priority nor its node.
    if (!listener || listener->_registered) return;
    listener->_fixedPriority = fixedPriority;
    listener->_node = nullptr;
    listener->_paused = false;
    _Add(listener);
}

void EventDispatcher::AddEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node || listener->_registered) return;
    listener->_fixedPriority = 0;
    listener->_node = node;
    // On a node that is not running the listener starts paused and gets nothing until
    // ResumeEventListenersForTarget reaches that node.
    listener->_paused = !node->IsRunning();
    _Add(listener);
}

EventListenerCustom* EventDispatcher::AddCustomEventListener(const std::string& name,
                                                             std::function<void(EventCustom*)> callback) {
    EventListenerCustom* l = EventListenerCustom::Create(name, std::move(callback));
    // Priority 1 falls into the last group of _Ordered, behind the scene-graph listeners and fixed
    // priority 0.
    AddEventListenerWithFixedPriority(l, 1);
    return l;
}

void EventDispatcher::RemoveEventListener(EventListener* listener) {
    if (!listener || !listener->_registered) return;
    // Clearing _registered makes _Usable false at once, so a running dispatch skips the listener;
    // _removed marks the entry for _Sweep. Outside a dispatch the sweep follows immediately and
    // may destroy a listener nobody else retains.
    listener->_registered = false;
    listener->_removed = true;
    if (!_dispatching) _Sweep();
}

void EventDispatcher::RemoveEventListenersForTarget(Node* node, bool recursive) {
    // Fixed-priority listeners have a null _node, so a null target would match all of them without
    // this check.
    if (!node) return;
    for (auto* list : {&_listeners, &_pending})
        for (EventListener* l : *list)
            if (l->_node == node && l->_registered) {
                l->_registered = false;
                l->_removed = true;
            }
    if (recursive)
        for (Node* child : node->GetChildren()) RemoveEventListenersForTarget(child, true);
    if (!_dispatching) _Sweep();
}

void EventDispatcher::RemoveEventListenersForType(EventListener::EType type) {
    for (auto* list : {&_listeners, &_pending})
        for (EventListener* l : *list)
            if (l->_type == type) {
                l->_registered = false;
                l->_removed = true;
            }
    if (!_dispatching) _Sweep();
}

void EventDispatcher::RemoveCustomEventListeners(const std::string& name) {
    // The type is tested before the cast because only EventListenerCustom has an event name.
    for (auto* list : {&_listeners, &_pending})
        for (EventListener* l : *list)
            if (l->_type == EventListener::EType::CUSTOM && static_cast<EventListenerCustom*>(l)->GetEventName() == name) {
                l->_registered = false;
                l->_removed = true;
            }
    if (!_dispatching) _Sweep();
}

void EventDispatcher::RemoveAllEventListeners() {
    for (auto* list : {&_listeners, &_pending})
        for (EventListener* l : *list) {
            l->_registered = false;
            l->_removed = true;
        }
    if (!_dispatching) _Sweep();
}

void EventDispatcher::PauseEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    // Marks the entries present now; a listener added later takes its paused state from its node
    // instead.
    for (auto* list : {&_listeners, &_pending})
        for (EventListener* l : *list)
            if (l->_node == node) l->_paused = true;
    if (recursive)
        for (Node* child : node->GetChildren()) PauseEventListenersForTarget(child, true);
}

void EventDispatcher::ResumeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    // Lifts the pause only: a listener switched off with SetEnabled(false) stays silent.
    for (auto* list : {&_listeners, &_pending})
        for (EventListener* l : *list)
            if (l->_node == node) l->_paused = false;
    if (recursive)
        for (Node* child : node->GetChildren()) ResumeEventListenersForTarget(child, true);
}

void EventDispatcher::SetPriority(EventListener* listener, int fixedPriority) {
    // Scene-graph listeners are ordered by their node, so the call is ignored for them. A change
    // made during a dispatch counts from the next _Ordered call.
    if (listener && !listener->_node) listener->_fixedPriority = fixedPriority;
}

// Includes paused, disabled and pending listeners, but not entries that are removed and still
// waiting for the sweep.
size_t EventDispatcher::GetListenerCount() const {
    size_t n = 0;
    for (auto* list : {&_listeners, &_pending})
        for (EventListener* l : *list)
            if (l->_registered) ++n;
    return n;
}

// Compacts _listeners, then appends the surviving pending entries. With _listeners {A, B} and
// _pending {C, D}, where B and D are removed, the result is {A, C}, and B and D are released.
void EventDispatcher::_Sweep() {
    std::vector<EventListener*> dropped;
    auto it = std::remove_if(_listeners.begin(), _listeners.end(), [&](EventListener* l) {
        if (!l->_removed) return false;
        dropped.push_back(l);
        return true;
    });
    _listeners.erase(it, _listeners.end());
    for (EventListener* l : _pending) {
        if (l->_removed)
            dropped.push_back(l);
        else
            _listeners.push_back(l);
    }
    _pending.clear();
    // Releasing comes last, when both lists are consistent: destroying a listener destroys
    // whatever its callbacks captured, and that may call back into the dispatcher. _node is
    // cleared so that a listener kept alive elsewhere does not point to a node that may be gone.
    for (EventListener* l : dropped) {
        l->_node = nullptr;
        l->Release();
    }
}

// Asked when the order is built and again before a listener's turn, since earlier callbacks can
// change these flags.
bool EventDispatcher::_Usable(const EventListener* l) { return l->_registered && l->_enabled && !l->_paused; }

// With `touch` set, `type` is ignored and both touch kinds match.
std::vector<EventListener*> EventDispatcher::_Ordered(bool touch, EventListener::EType type) const {
    std::vector<EventListener*> out;
    for (EventListener* l : _listeners) {
        bool match = touch ? (l->_type == EventListener::EType::TOUCH_ALL_AT_ONCE ||
                              l->_type == EventListener::EType::TOUCH_ONE_BY_ONE)
                           : l->_type == type;
        // Filtering must precede the sort, which calls GetVisitOrder on _node: the node of a
        // removed, unswept listener may no longer exist.
        if (match && _Usable(l)) out.push_back(l);
    }
    // Group 0: negative fixed, 1: scene graph, 2: the other fixed priorities.
    auto group = [](const EventListener* l) { return l->_node ? 1 : (l->_fixedPriority < 0 ? 0 : 2); };
    // Fixed -5 and -1, nodes with visit orders 3 and 9, and fixed 0 and 1 come out as -5, -1, 9,
    // 3, 0, 1.
    std::stable_sort(out.begin(), out.end(), [&](const EventListener* a, const EventListener* b) {
        int ga = group(a), gb = group(b);
        if (ga != gb) return ga < gb;
        if (ga == 1) {
            int va = a->_node->GetVisitOrder(), vb = b->_node->GetVisitOrder();
            if (va != vb) return va > vb;
            return a->_order < b->_order;
        }
        if (a->_fixedPriority != b->_fixedPriority) return a->_fixedPriority < b->_fixedPriority;
        return a->_order < b->_order;
    });
    return out;
}

void EventDispatcher::DispatchEvent(Event* event) {
    // Checked once per event: disabling the dispatcher from a callback lets the running dispatch
    // finish.
    if (!_enabled || !event) return;
    if (event->GetType() == Event::EType::TOUCH) {
        _DispatchTouch(static_cast<EventTouch*>(event));
        return;
    }
    EventListener::EType type = EventListener::EType::CUSTOM;
    if (event->GetType() == Event::EType::KEYBOARD) type = EventListener::EType::KEYBOARD;
    if (event->GetType() == Event::EType::MOUSE) type = EventListener::EType::MOUSE;
    ++_dispatching;
    std::vector<EventListener*> order = _Ordered(false, type);
    for (EventListener* l : order) l->Retain();
    for (EventListener* l : order) {
        // The dispatcher does not reset the stop flag, so an event that was already stopped
        // reaches no listener when sent again.
        if (event->IsStopped()) break;
        if (!_Usable(l)) continue;  // removed or paused by an earlier listener
        event->SetCurrentTarget(l->_node);
        // The casts below rely on the type tags: an event tagged KEYBOARD has to be an
        // EventKeyboard, and likewise for the others.
        switch (type) {
            case EventListener::EType::KEYBOARD: {
                auto* k = static_cast<EventListenerKeyboard*>(l);
                auto* e = static_cast<EventKeyboard*>(event);
                auto& cb = e->IsPressed() ? k->onKeyPressed : k->onKeyReleased;
                if (cb) cb(e->GetKeyCode(), event);
                break;
            }
            case EventListener::EType::MOUSE: {
                auto* m = static_cast<EventListenerMouse*>(l);
                auto* e = static_cast<EventMouse*>(event);
                std::function<void(EventMouse*)>* cb = nullptr;
                switch (e->GetMouseEventType()) {
                    case EventMouse::EMouseEventType::DOWN: cb = &m->onMouseDown; break;
                    case EventMouse::EMouseEventType::UP: cb = &m->onMouseUp; break;
                    case EventMouse::EMouseEventType::MOVE: cb = &m->onMouseMove; break;
                    case EventMouse::EMouseEventType::SCROLL: cb = &m->onMouseScroll; break;
                }
                if (cb && *cb) (*cb)(e);
                break;
            }
            case EventListener::EType::CUSTOM: {
                auto* c = static_cast<EventListenerCustom*>(l);
                auto* e = static_cast<EventCustom*>(event);
                // The snapshot holds custom listeners of every name; the name is matched here.
                if (c->GetEventName() == e->GetEventName()) c->Invoke(e);
                break;
            }
            default:
                break;
        }
    }
    event->SetCurrentTarget(nullptr);
    for (EventListener* l : order) l->Release();
    // A dispatch nested in a callback brings the depth from 2 back to 1 and leaves the sweep to
    // the outer one.
    if (--_dispatching == 0) _Sweep();
}

void EventDispatcher::DispatchCustomEvent(const std::string& name, void* userData) {
    // The event lives on the stack, so callbacks must not keep its pointer after they return.
    EventCustom e(name, userData);
    DispatchEvent(&e);
}

void EventDispatcher::_DispatchTouch(EventTouch* event) {
    ++_dispatching;
    std::vector<EventListener*> order = _Ordered(true, EventListener::EType::TOUCH_ALL_AT_ONCE);
    for (EventListener* l : order) l->Retain();
    // The touches still on offer. If touches 1 and 2 begin and a swallowing listener claims 1,
    // later listeners see only 2; once the list is empty the loop ends.
    std::vector<Touch*> remaining = event->GetTouches();
    const EventTouch::ECode code = event->GetEventCode();
    for (EventListener* l : order) {
        if (event->IsStopped() || remaining.empty()) break;
        if (!_Usable(l)) continue;
        event->SetCurrentTarget(l->_node);
        if (l->_type == EventListener::EType::TOUCH_ONE_BY_ONE) {
            auto* o = static_cast<EventListenerTouchOneByOne*>(l);
            std::vector<Touch*> pass;
            for (Touch* t : remaining) {
                // A callback for an earlier touch may have stopped the event or disabled this
                // listener; its other touches then pass on untouched.
                if (event->IsStopped() || !_Usable(l)) {
                    pass.push_back(t);
                    continue;
                }
                auto claimed = std::find(o->_claimed.begin(), o->_claimed.end(), t->GetId());
                bool swallowed = false;
                if (code == EventTouch::ECode::BEGAN) {
                    if (o->onTouchBegan && o->onTouchBegan(t, event)) {
                        // Searched again because onTouchBegan may have changed _claimed, which
                        // would invalidate the iterator found above. An id is stored once, so a
                        // single erase ends the claim.
                        if (std::find(o->_claimed.begin(), o->_claimed.end(), t->GetId()) == o->_claimed.end())
                            o->_claimed.push_back(t->GetId());
                        swallowed = o->_swallow;
                    }
                } else if (claimed != o->_claimed.end()) {
                    swallowed = o->_swallow;
                    // The claim is erased before the callback runs, while the iterator is still
                    // valid; the callback itself may clear _claimed.
                    if (code != EventTouch::ECode::MOVED) o->_claimed.erase(claimed);
                    auto& cb = code == EventTouch::ECode::MOVED   ? o->onTouchMoved
                               : code == EventTouch::ECode::ENDED ? o->onTouchEnded
                                                                  : o->onTouchCancelled;
                    if (cb) cb(t, event);
                }
                if (!swallowed) pass.push_back(t);
            }
            remaining.swap(pass);
        } else {
            // Gets the whole remaining list in one call, including touches claimed by earlier
            // listeners that do not swallow.
            auto* a = static_cast<EventListenerTouchAllAtOnce*>(l);
            auto& cb = code == EventTouch::ECode::BEGAN   ? a->onTouchesBegan
                       : code == EventTouch::ECode::MOVED ? a->onTouchesMoved
                       : code == EventTouch::ECode::ENDED ? a->onTouchesEnded
                                                          : a->onTouchesCancelled;
            if (cb) cb(remaining, event);
        }
    }
    event->SetCurrentTarget(nullptr);
    for (EventListener* l : order) l->Release();
    if (--_dispatching == 0) _Sweep();
}

}  // namespace engine
