/*
 * Turns one touch at a time into selecting and activating the items that are the menu's children.
 * A touch that lands on an item moves the menu from WAITING to TRACKING_TOUCH; moves then shift
 * the selection, and lifting, cancelling, disabling or leaving the scene brings it back to
 * WAITING. The hit test is shared by these steps and works in the menu's own space.
 */
#include "engine/scene/Menu.h"

#include "engine/platform/Director.h"
#include "engine/platform/EventListener.h"
#include "engine/scene/MenuItem.h"
#include "engine/platform/Touch.h"

namespace engine {

Menu::Menu() {
    SetAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // The position places the bottom-left corner, while scaling still turns about the centre set
    // above.
    SetIgnoreAnchorPointForPosition(true);
    SetCascadeOpacityEnabled(true);
}

Menu::~Menu() = default;

Menu* Menu::Create() { return engine::Create<Menu>(); }

void Menu::OnEnter() {
    Node::OnEnter();
    if (!_listener) {
        _listener.Reset(EventListenerTouchOneByOne::Create());
        _listener->SetSwallowTouches(true);
        _listener->onTouchBegan = [this](Touch* t, Event*) { return OnTouchBegan(t); };
        _listener->onTouchMoved = [this](Touch* t, Event*) { OnTouchMoved(t); };
        _listener->onTouchEnded = [this](Touch* t, Event*) { OnTouchEnded(t); };
        _listener->onTouchCancelled = [this](Touch* t, Event*) { OnTouchCancelled(t); };
    }
    // The listener is built once and kept across exits, so entering again only has to register it.
    if (!_listener->IsRegistered())
        Director::Get().GetEventDispatcher().AddEventListenerWithSceneGraphPriority(_listener.Get(), this);
}

void Menu::OnExit() {
    if (_state == EState::TRACKING_TOUCH) _Release();
    if (_listener && _listener->IsRegistered())
        Director::Get().GetEventDispatcher().RemoveEventListener(_listener.Get());
    Node::OnExit();
}

void Menu::RemoveChild(Node* child, bool cleanup) {
    // The selection is a plain pointer that retains nothing, so it must be dropped before the base
    // class releases the child.
    if (child && child == _selectedItem) {
        _selectedItem = nullptr;
        _state = EState::WAITING;
    }
    Node::RemoveChild(child, cleanup);
}

MenuItem* Menu::GetItemForTouch(const Vec2& worldPoint) const {
    // Scaled down to nothing (a popup growing from zero): it covers no point of the screen, and the
    // inverse of its transform would not exist.
    const AffineTransform world = GetNodeToWorldTransform();
    if (world.a * world.d - world.b * world.c == 0) return nullptr;
    Vec2 p = world.Inverse().Apply(worldPoint);
    const std::vector<Node*>& children = GetChildren();
    // Children are sorted in drawing order, so walking backwards finds the item drawn on top
    // first.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        MenuItem* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->IsVisible() || !item->IsEnabled()) continue;
        if (item->GetTouchRect().ContainsPoint(p)) return item;
    }
    return nullptr;
}

bool Menu::OnTouchBegan(Touch* touch) {
    if (_state != EState::WAITING || !_enabled) return false;
    for (const Node* n = this; n; n = n->GetParent())
        if (!n->IsVisible()) return false;
    MenuItem* item = GetItemForTouch(touch->GetLocation());
    if (!item) return false;
    _selectedItem = item;
    _state = EState::TRACKING_TOUCH;
    item->Selected();
    return true;
}

void Menu::OnTouchMoved(Touch* touch) {
    if (_state != EState::TRACKING_TOUCH) return;
    MenuItem* item = GetItemForTouch(touch->GetLocation());
    // Off the items this is null but tracking goes on, so sliding back onto an item selects it
    // again.
    if (item == _selectedItem) return;
    if (_selectedItem) _selectedItem->Unselected();
    _selectedItem = item;
    if (_selectedItem) _selectedItem->Selected();
}

void Menu::OnTouchEnded(Touch* touch) {
    if (_state != EState::TRACKING_TOUCH) return;
    MenuItem* item = _selectedItem;
    // The state is reset before the item is called, so a callback that disables or removes things
    // finds the menu already waiting.
    _selectedItem = nullptr;
    _state = EState::WAITING;
    if (!item) return;
    item->Retain();
    item->Unselected();
    // Testing the lift point again keeps an item from firing when the finger ended elsewhere
    // without a move reporting it.
    if (GetItemForTouch(touch->GetLocation()) == item) item->Activate();
    item->Release();
}

void Menu::OnTouchCancelled(Touch*) {
    if (_state == EState::TRACKING_TOUCH) _Release();
}

void Menu::_Release() {
    if (_selectedItem) _selectedItem->Unselected();
    _selectedItem = nullptr;
    _state = EState::WAITING;
    if (_listener) _listener->ReleaseClaimedTouches();
}

void Menu::SetEnabled(bool enabled) {
    if (!enabled && _state == EState::TRACKING_TOUCH) _Release();
    _enabled = enabled;
}

}  // namespace engine
