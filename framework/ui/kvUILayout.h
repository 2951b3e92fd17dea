#pragma once
// Layouts: where a node's chosen point (its pivot) goes and how large the node becomes, in
// fractions of the screen's safe area, one set per orientation. A layoutable node measures its
// content once, then places, scales and fades itself from the layout current for the present
// orientation whenever it enters the scene, a layout is added or chosen, or the screen changes
// (a desktop window resize counts as a rotation).
#include <string>
#include <unordered_map>

#include "engine/base/RefPtr.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/base/Types.h"
#include "framework/core/kvResolutionChangeListener.h"
#include "framework/ui/kvButtonLayerSelector.h"
#include "framework/ui/kvLabel.h"

namespace engine {
class ActionInterval;
class SpriteFrame;
class Texture2D;
}  // namespace engine

enum kvOrientation : int32_t { KVORIENTATION_BOTH = 0, KVORIENTATION_LANDSCAPE = 1, KVORIENTATION_PORTRAIT = 2 };

class kvUILayout : public engine::Ref {
public:
    // Position-type flags; the conversions run in a fixed order (see _ComputeLayout).
    enum : int32_t {
        POS_X_IN_HEIGHT_UNITS = 0x001,        // x in safe-area heights
        POS_Y_IN_WIDTH_UNITS = 0x002,         // y in safe-area widths
        POS_Y_NODE_HEIGHTS_FROM_TOP = 0x004,  // y in node heights from the top edge
        POS_Y_NODE_HEIGHTS = 0x008,           // y in node heights from the bottom
        POS_X_NODE_WIDTHS = 0x010,            // x in node widths
        POS_X_POINTS = 0x020,                 // x in screen units from the left
        POS_X_POINTS_FROM_RIGHT = 0x040,      // x in screen units from the right (not with 0x020)
        POS_Y_POINTS_FROM_TOP = 0x080,        // y in screen units from the top
        POS_Y_POINTS = 0x100,                 // y in screen units from the bottom (not with 0x080)
        POS_KEEP_X = 0x200,                   // the node's x stays
        POS_KEEP_Y = 0x400,                   // the node's y stays
    };

    kvUILayout() = default;
    // Autoreleased.
    static kvUILayout* create(const std::string& name, const engine::Vec2& pos = engine::Vec2(0.5f, 0.5f),
                              const engine::Vec2& pivot = engine::Vec2(0.5f, 0.5f),
                              const engine::Size& idealSize = engine::Size(-1, -1),
                              const engine::Size& maxSize = engine::Size(-1, -1), int32_t posType = 0,
                              uint8_t alpha = 255);
    // Autoreleased copy; an empty name keeps this one's. A layout belongs to one node and one
    // orientation: clone it rather than share it.
    kvUILayout* Clone(const std::string& newName = "") const;
    engine::Vec2 CenteredPivot() const { return pivot - engine::Vec2(0.5f, 0.5f); }
    // Swaps width and height of both sizes (a portrait layout from a landscape one).
    kvUILayout* InvertSizesXY();
    void Log() const;

    std::string name;
    int32_t posType = 0;
    engine::Vec2 pos = engine::Vec2(0.5f, 0.5f);
    // Point of the measured box, in fractions of its size from the bottom-left, put on `pos`.
    engine::Vec2 pivot = engine::Vec2(0.5f, 0.5f);
    // Viewport units; a dimension <= 0 follows from the other and the node's aspect.
    engine::Size idealSize = engine::Size(-1, -1);
    // Bound of the derived dimension; <= 0 means none.
    engine::Size maxSize = engine::Size(-1, -1);
    uint8_t alpha = 255;
};

class kvUILayoutable : public kvResolutionChangeListener {
public:
    // What Tween does around the move.
    enum TweenParam { TWEEN_NOTHING = 0, TWEEN_SHOW_AT_START = 1, TWEEN_HIDE_AT_END = 2, TWEEN_REMOVE_AT_END = 3 };
    static constexpr int TWEEN_ACTION_TAG = 104;

    kvUILayoutable() = default;
    void OnResolutionChange() override;
    ~kvUILayoutable() override;
    virtual engine::Node* GetNode() = 0;
    // Applies the current layout now; false when there is none, the node is not in a running
    // scene, or the layout cannot be computed (logged).
    virtual bool _ApplyLayout();

    // Stores `layout` for landscape (1), portrait (2) or both (0) under its name ("-" when empty);
    // it becomes current when there is none or the current one has that name. Then applies.
    void AddLayout(kvUILayout* layout, int orientation);
    void AddLayouts(kvUILayout* landscape, kvUILayout* portrait);
    void RemoveLayouts();
    // Makes `layout` current for the orientation(s) without storing it, then applies.
    void SetLayout(kvUILayout* layout, int orientation);
    // Makes the layouts of that name current (null where missing; "no layout %s" when missing in
    // both); returns the one for the present orientation. Applies nothing.
    kvUILayout* SetLayout(const std::string& name);
    void _SetLayoutH(kvUILayout* layout);
    void _SetLayoutV(kvUILayout* layout);
    kvUILayout* _FindLayoutByName(const std::string& name, int orientation) const;
    kvUILayout* _GetCurrentLayout() const;
    // Measures again, then applies.
    void ReLayout();
    // Measures again but keeps only the new width and/or height.
    void UpdateBounds(bool width, bool height);
    // Position, scale and opacity for `layout`; false when the node's measure or the screen does
    // not allow it ("layout %s skipped: node has no size"), the outputs are then untouched.
    bool _ComputeLayout(const kvUILayout* layout, engine::Vec2& position, engine::Vec2& scale, uint8_t& alpha);
    // Stops the node's actions and sets the results (scale y snapped to x within 0.0001). A
    // layout tween cut short this way still has its end effect: shown, hidden or removed.
    void _ApplyLayoutedPositionScaleAlpha(const engine::Vec2& position, const engine::Vec2& scale, uint8_t alpha);
    // The move to the named layout, which becomes current (tagged 104); null with "No layout for
    // tween %s" when the present orientation has none.
    engine::ActionInterval* TweenAction(const std::string& name, float duration, int tweenType, float delay);
    // Runs that move on the node, replacing a layout tween still running.
    void Tween(const std::string& name, float duration, int tweenType, float delay = 0.0f, int param = TWEEN_NOTHING);
    // Places the node at `t` between two named layouts of the present orientation.
    void ApplyInterpolatedLayout(float t, const std::string& from, const std::string& to);
    // Stacks the children (kvUIPosition values).
    void AlignVertically(float spacing, int position, int childAlignment);
    void AlignHorizontally(float spacing);
    // The node's box in its parent's space at its present position and scale.
    engine::Rect ComputeLayoutedBBox();
    void _InitNode();

    engine::Vec2 relCenter;
    engine::Size baseSize;
    // 0 while not measured.
    float aspect = 0.0f;
    bool relayoutOnResolutionChange = true;
    engine::RefPtr<kvUILayout> layoutH;
    engine::RefPtr<kvUILayout> layoutV;
    std::unordered_map<std::string, engine::RefPtr<kvUILayout>> layoutsH;
    std::unordered_map<std::string, engine::RefPtr<kvUILayout>> layoutsV;

protected:
    // For the node classes: a layout waiting for the node to enter the scene applies then.
    void _OnEnterScene() { _ApplyLayout(); }

private:
    static void _Store(std::unordered_map<std::string, engine::RefPtr<kvUILayout>>& map, const std::string& key,
                       kvUILayout* layout);
    void _RunTweenEnd(int param);
    // The end effect (a TweenParam) of the layout tween running now, 0 when none.
    int _pendingTweenEnd = TWEEN_NOTHING;
};

class kvUILayoutableNode : public engine::Node, public kvUILayoutable {
public:
    static kvUILayoutableNode* create(const std::string& name = "");
    engine::Node* GetNode() override { return this; }
    void OnEnter() override;
};

class kvUILayoutableSprite : public engine::Sprite, public kvUILayoutable {
public:
    static kvUILayoutableSprite* create(const std::string& file);
    static kvUILayoutableSprite* createWithTexture(engine::Texture2D* texture);
    static kvUILayoutableSprite* createWithSpriteFrameName(const std::string& name);
    static kvUILayoutableSprite* createWithSpriteFrame(engine::SpriteFrame* frame);
    engine::Node* GetNode() override { return this; }
    void OnEnter() override;
};

// Applied only by AddLayout, SetLayout, ReLayout and resolution changes, not on entering.
class kvUILayoutableScale9Sprite : public engine::Scale9Sprite, public kvUILayoutable {
public:
    static kvUILayoutableScale9Sprite* createWithSpriteFrame(engine::SpriteFrame* frame, const engine::Rect& capInsets);
    static kvUILayoutableScale9Sprite* createWithSpriteFrameName(const std::string& name,
                                                                 const engine::Rect& capInsets);
    // Swaps the frame and keeps the content size, so a stretched panel keeps its size.
    void setSpriteFrame(engine::SpriteFrame* frame);
    engine::Node* GetNode() override { return this; }
};

// Tag 100: its own empty box never counts in a measure, only its items. It takes part in the
// button layers: it reacts only while its layer is the current one, and starts in the state the
// current layer gives it (disabled while a popup above its layer is up).
class kvUILayoutableMenu : public engine::Menu, public kvUILayoutable, public kvButtonLayerListener {
public:
    static kvUILayoutableMenu* create(const std::string& name = "");
    // Disabling also returns a pressed item to its normal look and ends the press.
    void SetEnable(bool enabled) override { SetEnabled(enabled); }
    engine::Node* GetNode() override { return this; }
    void OnEnter() override;
};

class kvUILayoutableLabel : public kvLabel, public kvUILayoutable {
public:
    // Keeps the vertical alignment; the text goes through kvLabel::setString (colour tags work).
    static kvUILayoutableLabel* createWithBMFont(const std::string& fontFile, const std::string& text,
                                                 engine::ETextHAlignment hAlignment = engine::ETextHAlignment::LEFT,
                                                 int maxLineWidth = 0,
                                                 const engine::Vec2& imageOffset = engine::Vec2::ZERO);
    engine::Node* GetNode() override { return this; }
    void OnEnter() override;
};

namespace kvUILayoutHelpers {
// Width of each of `count` items when the gaps before, between and after them are `spacing`
// item widths each.
float ItemWidthDependingOnParentSizeForAlignmentWithSpacing(float parentSize, float spacing, int count);
// Centre of item `index` (from 0) along the parent; `otherSize` takes no part.
float ComputePositionOfAlignedItemsWithSpacing(float parentSize, float otherSize, float spacing, int count, int index);
}  // namespace kvUILayoutHelpers
