#pragma once
// A menu: a layer whose children are menu items. It claims a touch that starts on an enabled,
// visible item (one touch at a time, swallowed), keeps the item under the finger selected while
// it moves, and activates it when the finger is lifted on it.
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

namespace engine {

class EventListenerTouchOneByOne;
class MenuItem;
class Touch;

class Menu : public Node {
public:
    enum class EState { WAITING, TRACKING_TOUCH };

    Menu();
    ~Menu() override;
    static Menu* Create();

    void AddChild(Node* child) override { Node::AddChild(child); }
    void AddChild(Node* child, int z) override { Node::AddChild(child, z); }
    void AddChild(Node* child, int z, int tag) override { Node::AddChild(child, z, tag); }
    void AddChild(Node* child, int z, const std::string& name) override { Node::AddChild(child, z, name); }
    void RemoveChild(Node* child, bool cleanup = true) override;

    // Disabling also releases the item being pressed: it is unselected without activating, and
    // the rest of that touch is ignored.
    virtual void SetEnabled(bool enabled);
    bool IsEnabled() const { return _enabled; }
    EState GetState() const { return _state; }
    MenuItem* GetSelectedItem() const { return _selectedItem; }

    // Touch handling (the listener calls these; tests may as well). Locations in world space.
    bool OnTouchBegan(Touch* touch);
    void OnTouchMoved(Touch* touch);
    void OnTouchEnded(Touch* touch);
    void OnTouchCancelled(Touch* touch);
    // The topmost enabled, visible item whose touch area holds the world point.
    MenuItem* GetItemForTouch(const Vec2& worldPoint) const;

    void OnEnter() override;
    void OnExit() override;

private:
    void _Release();

    RefPtr<EventListenerTouchOneByOne> _listener;
    MenuItem* _selectedItem = nullptr;
    EState _state = EState::WAITING;
    bool _enabled = true;
};

}  // namespace engine
