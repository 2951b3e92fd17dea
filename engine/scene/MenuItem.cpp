/*
 * Holds the items a menu presses: a plain one that carries a callback, and one that shows itself
 * through up to three child images. Pressing and enabling only change flags; the image version
 * then works out again which single image is visible. The callback runs from Activate alone.
 */
#include "engine/scene/MenuItem.h"

#include "engine/base/RefPtr.h"

namespace engine {

MenuItem::MenuItem() { SetAnchorPoint(Vec2::ANCHOR_MIDDLE); }

MenuItem* MenuItem::Create(Callback callback) {
    MenuItem* item = engine::Create<MenuItem>();
    item->_callback = std::move(callback);
    return item;
}

void MenuItem::Activate() {
    if (!_enabled || !_callback) return;
    // The callback may remove the item; keep it alive until it returns.
    RefPtr<MenuItem> keep(this);
    // Calling a copy lets the callback set a new one on this item without destroying the function
    // being run.
    Callback callback = _callback;
    callback(this);
}

Rect MenuItem::GetTouchRect() const {
    Rect box = GetBoundingBox();
    if (_touchCoef == 1.f) return box;
    Size s(box.size.width * _touchCoef, box.size.height * _touchCoef);
    // A box at (10, 20) of 100 by 40 with coefficient 1.5 becomes 150 by 60 about its centre (60,
    // 40), so its corner is (-15, 10).
    return Rect(box.GetMidX() - s.width * 0.5f, box.GetMidY() - s.height * 0.5f, s.width, s.height);
}

MenuItemSprite* MenuItemSprite::Create(Node* normal, Node* selected, Node* disabled, Callback callback) {
    MenuItemSprite* item = engine::Create<MenuItemSprite>();
    item->InitWithNormalSprite(normal, selected, disabled, std::move(callback));
    return item;
}

bool MenuItemSprite::InitWithNormalSprite(Node* normal, Node* selected, Node* disabled, Callback callback) {
    _callback = std::move(callback);
    SetNormalImage(normal);
    SetSelectedImage(selected);
    SetDisabledImage(disabled);
    SetCascadeColorEnabled(true);
    SetCascadeOpacityEnabled(true);
    return normal != nullptr;
}

void MenuItemSprite::_Replace(Node*& slot, Node* image, int z) {
    if (image == slot) return;
    // Removing the old image drops the parent's reference to it, so the slot must be overwritten
    // straight after and not read again.
    if (slot) RemoveChild(slot, true);
    slot = image;
    if (image) {
        AddChild(image, z);
        // A zero anchor at a zero position lines the image's bottom-left corner up with the
        // item's.
        image->SetAnchorPoint(Vec2::ZERO);
        image->SetPosition(Vec2::ZERO);
    }
    _UpdateImagesVisibility();
}

void MenuItemSprite::SetNormalImage(Node* image) {
    _Replace(_normal, image, 0);
    // Clearing the image with null leaves the item at its last size.
    if (image) SetContentSize(image->GetContentSize());
}
void MenuItemSprite::SetSelectedImage(Node* image) { _Replace(_selectedImage, image, 0); }
void MenuItemSprite::SetDisabledImage(Node* image) { _Replace(_disabled, image, 0); }

void MenuItemSprite::Selected() {
    MenuItem::Selected();
    _UpdateImagesVisibility();
}

void MenuItemSprite::Unselected() {
    MenuItem::Unselected();
    _UpdateImagesVisibility();
}

void MenuItemSprite::SetEnabled(bool enabled) {
    MenuItem::SetEnabled(enabled);
    _UpdateImagesVisibility();
}

void MenuItemSprite::_UpdateImagesVisibility() {
    Node* shown = _normal;
    // A disabled item without a disabled image shows the normal one, even if it is still flagged
    // as selected.
    if (!_enabled && _disabled)
        shown = _disabled;
    else if (_enabled && _selected && _selectedImage)
        shown = _selectedImage;
    for (Node* n : {_normal, _selectedImage, _disabled})
        if (n) n->SetVisible(n == shown);
}

}  // namespace engine
