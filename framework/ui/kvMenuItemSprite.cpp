/*
 * Polls the button's state once per frame and changes its look only when that state differs from
 * the one shown. Touches and code merely set flags; Update compares them through
 * _CheckSelectedChange, which switches the engine's images, applies the MOVE or OPACITY effect and
 * runs the callbacks. A moved node's rest position is captured at the first press, with FLT_MAX
 * marking it as not yet taken.
 */
#include "framework/ui/kvMenuItemSprite.h"

#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"

namespace {
const char* const TAG = "kvMenuItemSprite";
// A fraction of the normal image's height, negative to move down: a 100 high button lowers its
// label by 7.4.
constexpr float MOVE_MODE_OFFSET_Y = -0.074f;
}  // namespace

kvMenuItemSprite* kvMenuItemSprite::create(engine::Node* normal, engine::Node* selected, Callback callback) {
    kvMenuItemSprite* item = new kvMenuItemSprite();
    if (!item->initWithNormalSprite(normal, selected, std::move(callback))) {
        item->Release();
        return nullptr;
    }
    item->Autorelease();
    return item;
}

bool kvMenuItemSprite::initWithNormalSprite(engine::Node* normal, engine::Node* selected, Callback callback) {
    if (!InitWithNormalSprite(normal, selected, nullptr, std::move(callback))) {
        return false;
    }
    // Without the scheduled update a press would be recorded but never shown.
    ScheduleUpdate();
    return true;
}

void kvMenuItemSprite::SetMoveMode(engine::Node* node) { SetMode(MOVE, engine::Vec2(0, MOVE_MODE_OFFSET_Y), node); }

void kvMenuItemSprite::SetMode(Mode newMode, const engine::Vec2& offset, engine::Node* node) {
    mode = newMode;
    moveOffset = offset;
    // Held as a plain pointer, so the node has to stay alive while this item uses it.
    moveNode = node != nullptr ? node : GetChildByTag(MOVE_NODE_TAG);
    if (mode == MOVE) {
        // Forgets the captured position, so that the next press takes it from the node now in use.
        restPos = engine::Vec2(FLT_MAX, FLT_MAX);
        if (moveNode == nullptr) {
            KV_LOG(TAG, "special node required when using MOVE");
        }
    }
}

// Sets up the opacity variant; the values take effect at the next change of look, not at once.
void kvMenuItemSprite::SetMode(Mode newMode, uint8_t unselected, uint8_t selected) {
    mode = newMode;
    unselectedOpacity = unselected;
    selectedOpacity = selected;
}

void kvMenuItemSprite::_TakeRestPosition() {
    // Captures only once, at the first press rather than in SetMode, so a node positioned after
    // SetMode still rests where it was placed. FLT_MAX in x alone serves as the marker.
    if (restPos.x != FLT_MAX || moveNode == nullptr) {
        return;
    }
    restPos = moveNode->GetPosition();
    engine::Size size = GetNormalImage() != nullptr ? GetNormalImage()->GetContentSize() : engine::Size();
    // The offset is a fraction of the image size: at height 50, an offset of -0.074 and a rest
    // position of y 25 give 21.3.
    pressedPos = engine::Vec2(restPos.x + size.width * moveOffset.x, restPos.y + size.height * moveOffset.y);
}

void kvMenuItemSprite::ApplyMoveMode() {
    if (moveNode == nullptr) {
        return;
    }
    // Must precede the move: it computes pressedPos and saves the place to return to.
    _TakeRestPosition();
    moveNode->SetPosition(pressedPos);
}

void kvMenuItemSprite::Update(float dt) {
    (void)dt;
    _CheckSelectedChange();
}

void kvMenuItemSprite::_CheckSelectedChange() {
    const bool selected = _IsSelected();
    if (selected == shownSelected) {
        return;
    }
    // Updated before the callbacks run, so a nested check from one of them does not apply the same
    // look again.
    shownSelected = selected;
    // The callbacks may remove this item from its menu.
    engine::RefPtr<kvMenuItemSprite> keep(this);
    if (selected) {
        // The base version is named explicitly, because this class's own Selected only sets the
        // pressed flag.
        engine::MenuItemSprite::Selected();
        if (mode == OPACITY && GetNormalImage() != nullptr) {
            GetNormalImage()->SetOpacity(selectedOpacity);
        }
        if (mode == MOVE && moveNode != nullptr) {
            _TakeRestPosition();
            moveNode->SetPosition(pressedPos);
        }
        // Iterates over a copy, so a callback may add or remove entries in onSelected without
        // disturbing the loop.
        std::vector<std::function<void()>> callbacks = onSelected;
        for (auto& callback : callbacks) {
            if (callback) {
                callback();
            }
        }
    } else {
        engine::MenuItemSprite::Unselected();
        if (mode == OPACITY && GetNormalImage() != nullptr) {
            GetNormalImage()->SetOpacity(unselectedOpacity);
        }
        // With no rest position captured there is nowhere to return to, and the node stays put.
        if (mode == MOVE && moveNode != nullptr && restPos.x != FLT_MAX) {
            moveNode->SetPosition(restPos);
        }
        std::vector<std::function<void()>> callbacks = onUnselected;
        for (auto& callback : callbacks) {
            if (callback) {
                callback();
            }
        }
    }
}
