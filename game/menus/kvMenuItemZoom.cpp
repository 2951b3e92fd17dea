/*
 * Scales the item and an optional second node up on press and back on release, through one tagged
 * action per node that each new zoom replaces.
 */
#include "game/menus/kvMenuItemZoom.h"

#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"

kvMenuItemZoom* kvMenuItemZoom::create(engine::Node* normal, engine::Node* selected, engine::Node* disabled,
                                       Callback callback) {
    if (normal == nullptr) return nullptr;
    auto* item = engine::Create<kvMenuItemZoom>();
    item->InitWithNormalSprite(normal, selected, disabled, std::move(callback));
    return item;
}

void kvMenuItemZoom::AddOtherNodeToZoom(engine::Node* node) {
    if (_otherNode) KV_LOG("kvMenuItemZoom", "only one additional node supported for now");
    _otherNode.Reset(node);
    // Forgets the old node's scale, so the next press records the new one's.
    _otherNodeScale = -1;
}

void kvMenuItemZoom::_ZoomTo(engine::Node* node, float scale) {
    // A press cut short by a release (or the reverse) turns around from where it is.
    node->StopAllActionsByTag(ZOOM_ACTION_TAG);
    engine::Action* zoom = engine::ScaleTo::Create(ZOOM_DURATION, scale);
    zoom->SetTag(ZOOM_ACTION_TAG);
    node->RunAction(zoom);
}

void kvMenuItemZoom::Selected() {
    engine::MenuItemSprite::Selected();
    _ZoomTo(this, PRESSED_SCALE);
    if (_otherNode != nullptr) {
        // Read on the first press only: a later press could catch the node mid-zoom and take a
        // swollen scale as its own.
        if (_otherNodeScale == -1) _otherNodeScale = _otherNode->GetScale();
        _ZoomTo(_otherNode.Get(), PRESSED_SCALE * _otherNodeScale);
    }
}

void kvMenuItemZoom::Unselected() {
    engine::MenuItemSprite::Unselected();
    _ZoomTo(this, 1.0f);
    // No recorded scale means this node was never zoomed, so it is left alone.
    if (_otherNode != nullptr && _otherNodeScale != -1) _ZoomTo(_otherNode.Get(), _otherNodeScale);
}
