#include "game/menus/kvMenuItemZoom.h"

#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"

kvMenuItemZoom::~kvMenuItemZoom() {
    if (_otherNode != nullptr) _otherNode->Release();
}

kvMenuItemZoom* kvMenuItemZoom::create(engine::Node* normal, engine::Node* selected, engine::Node* disabled,
                                       Callback callback) {
    if (normal == nullptr) return nullptr;
    auto* item = engine::Create<kvMenuItemZoom>();
    item->InitWithNormalSprite(normal, selected, disabled, std::move(callback));
    return item;
}

void kvMenuItemZoom::AddOtherNodeToZoom(engine::Node* node) {
    if (_otherNode != nullptr) {
        KV_LOG("kvMenuItemZoom", "only one additional node supported for now");
        _otherNode->Release();
    }
    _otherNode = node;
    _otherNodeScale = -1;
    if (_otherNode != nullptr) _otherNode->Retain();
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
        if (_otherNodeScale == -1) _otherNodeScale = _otherNode->GetScale();
        _ZoomTo(_otherNode, PRESSED_SCALE * _otherNodeScale);
    }
}

void kvMenuItemZoom::Unselected() {
    engine::MenuItemSprite::Unselected();
    _ZoomTo(this, 1.0f);
    if (_otherNode != nullptr && _otherNodeScale != -1) _ZoomTo(_otherNode, _otherNodeScale);
}
