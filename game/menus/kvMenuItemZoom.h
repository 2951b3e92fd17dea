#pragma once
// An image button that grows a little while pressed, together with one other node (its caption).
#include "engine/base/RefPtr.h"
#include "engine/scene/MenuItem.h"

class kvMenuItemZoom : public engine::MenuItemSprite {
public:
    static constexpr int ZOOM_ACTION_TAG = 3702;
    static constexpr float PRESSED_SCALE = 1.1f;
    static constexpr float ZOOM_DURATION = 0.05f;

    // Autoreleased; null when the normal image is null.
    static kvMenuItemZoom* create(engine::Node* normal, engine::Node* selected, engine::Node* disabled,
                                  Callback callback);

    // The node zooms with the item (retained). Only one: a second replaces the first, logged
    // "only one additional node supported for now".
    void AddOtherNodeToZoom(engine::Node* node);
    engine::Node* GetOtherNode() const { return _otherNode.Get(); }

    void Selected() override;
    void Unselected() override;

    engine::RefPtr<engine::Node> _otherNode;
    // The other node's own scale, recorded at the first press (-1 until then).
    float _otherNodeScale = -1;

private:
    static void _ZoomTo(engine::Node* node, float scale);
};
