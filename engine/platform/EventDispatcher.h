#pragma once
// Delivers events to listeners in priority order: fixed-priority listeners with a negative
// priority (lowest first), then scene-graph listeners (the node drawn last, i.e. on top, first),
// then fixed-priority listeners with priority >= 0. Equal priorities keep registration order.
// Touch listeners of both kinds share one order. Listeners may be added or removed during a
// dispatch: removed ones get nothing more, added ones start with the next event.
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/Event.h"
#include "engine/platform/EventListener.h"

namespace engine {

class Node;

class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // The dispatcher retains the listener until it is removed.
    void AddEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    // Tied to `node`: paused while the node is not running, removed on its cleanup.
    void AddEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    EventListenerCustom* AddCustomEventListener(const std::string& name, std::function<void(EventCustom*)> callback);
    void RemoveEventListener(EventListener* listener);
    void RemoveEventListenersForTarget(Node* node, bool recursive = false);
    void RemoveEventListenersForType(EventListener::EType type);
    void RemoveCustomEventListeners(const std::string& name);
    void RemoveAllEventListeners();
    void PauseEventListenersForTarget(Node* node, bool recursive = false);
    void ResumeEventListenersForTarget(Node* node, bool recursive = false);
    void SetPriority(EventListener* listener, int fixedPriority);
    void SetEnabled(bool enabled) { _enabled = enabled; }
    bool IsEnabled() const { return _enabled; }
    size_t GetListenerCount() const;

    void DispatchEvent(Event* event);
    void DispatchCustomEvent(const std::string& name, void* userData = nullptr);

private:
    std::vector<EventListener*> _Ordered(bool touch, EventListener::EType type) const;
    void _DispatchTouch(EventTouch* event);
    void _Add(EventListener* listener);
    void _Sweep();
    static bool _Usable(const EventListener* l);

    std::vector<EventListener*> _listeners;
    std::vector<EventListener*> _pending;
    int _dispatching = 0;
    unsigned long _order = 0;
    bool _enabled = true;
};

}  // namespace engine
