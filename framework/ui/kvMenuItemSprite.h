#pragma once
// The framework's button: a sprite menu item whose pressed look is applied from its frame update
// rather than from the touch handling, so that code can force the look (SetForceSelected,
// extraSelected) and attach pressed effects: a moved node (a label lowered while pressed), an
// opacity change of the normal image, and callbacks run each time a look is applied.
#include <cfloat>
#include <functional>
#include <vector>

#include "engine/scene/MenuItem.h"

class kvMenuItemSprite : public engine::MenuItemSprite {
public:
    enum Mode : int32_t { NONE = 0, MOVE = 1, OPACITY = 2 };
    // Default node moved in MOVE mode.
    static constexpr int MOVE_NODE_TAG = 108;

    // Autoreleased; null when `normal` is null.
    static kvMenuItemSprite* create(engine::Node* normal, engine::Node* selected, Callback callback);
    bool initWithNormalSprite(engine::Node* normal, engine::Node* selected, Callback callback);

    // MOVE with the label lowered by 7.4 % of the button's height.
    void SetMoveMode(engine::Node* node = nullptr);
    void SetMode(Mode newMode, const engine::Vec2& offset, engine::Node* node = nullptr);
    void SetMode(Mode newMode, uint8_t unselected, uint8_t selected);
    // Puts the moved node at its pressed position now.
    void ApplyMoveMode();
    void SetForceSelected(bool force) { forceSelected = force; }

    // The engine's touch handling only records the press; the look follows in the frame update.
    void Selected() override { pressed = true; }
    void Unselected() override { pressed = false; }
    void Update(float dt) override;

    bool _IsSelected() const { return pressed || forceSelected || extraSelected; }
    void _CheckSelectedChange();

    engine::Vec2 restPos = engine::Vec2(FLT_MAX, FLT_MAX);
    engine::Vec2 pressedPos;
    Mode mode = NONE;
    engine::Node* moveNode = nullptr;
    engine::Vec2 moveOffset;
    uint8_t unselectedOpacity = 0;
    uint8_t selectedOpacity = 0;
    bool shownSelected = false;
    bool forceSelected = false;
    bool pressed = false;
    bool extraSelected = false;
    std::vector<std::function<void()>> onSelected;
    std::vector<std::function<void()>> onUnselected;

private:
    void _TakeRestPosition();
};
