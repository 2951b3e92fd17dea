/*
 * Turns a layout (position, ideal and maximum size, pivot, alpha and flags) into a node's
 * position, scale and opacity. _InitNode measures the node, and _ComputeLayout combines that
 * measure with the safe area without changing the node; the result is then applied at once,
 * tweened to, or blended with a second layout. A node has one current layout for landscape and one
 * for portrait, and the screen's orientation decides which is used. Layouts can be added early,
 * because _ApplyLayout does nothing until the node is running. The end effect of a running tween
 * is remembered in _pendingTweenEnd, so a relayout that cuts the tween short still delivers it.
 */
#include "framework/ui/kvUILayout.h"

#include <cmath>
#include <vector>

#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "framework/core/kvGraphics.h"
#include "framework/ui/kvTween.h"

namespace {

constexpr const char* TAG = "kvUILayout";
// Scales this close are made equal, so uniformly scaled nodes stay exactly uniform.
constexpr float SCALE_SNAP = 0.0001f;

bool Finite(const engine::Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Without kvGraphics the landscape layouts are used.
bool IsLandscape() { return kvGraphics::Get == nullptr || kvGraphics::Get->_orientation == KVORIENTATION_LANDSCAPE; }

float DivideOrZero(float value, float by) { return by != 0 ? value / by : 0.0f; }

}  // namespace

// ---- kvUILayout ----

kvUILayout* kvUILayout::create(const std::string& name, const engine::Vec2& pos, const engine::Vec2& pivot,
                               const engine::Size& idealSize, const engine::Size& maxSize, int32_t posType,
                               uint8_t alpha) {
    kvUILayout* layout = engine::Create<kvUILayout>();
    layout->name = name;
    layout->pos = pos;
    layout->pivot = pivot;
    layout->idealSize = idealSize;
    layout->maxSize = maxSize;
    layout->posType = posType;
    layout->alpha = alpha;
    return layout;
}

// The copy is a separate object, so changing it leaves this layout as it is. An empty newName
// keeps the current name.
kvUILayout* kvUILayout::Clone(const std::string& newName) const {
    return create(newName.empty() ? name : newName, pos, pivot, idealSize, maxSize, posType, alpha);
}

// Changes this layout in place and returns it for chaining. Position and pivot are not swapped.
// Call it on a clone when the same layout also serves the other orientation.
kvUILayout* kvUILayout::InvertSizesXY() {
    std::swap(idealSize.width, idealSize.height);
    std::swap(maxSize.width, maxSize.height);
    return this;
}

void kvUILayout::Log() const {
    KV_LOG(TAG, "Name: %s", name.c_str());
    KV_LOG(TAG, "PosType: %d", posType);
    KV_LOG(TAG, "Pos: %.1f %.1f", pos.x, pos.y);
    KV_LOG(TAG, "Piv: %.1f %.1f", pivot.x, pivot.y);
    KV_LOG(TAG, "IdealSize: %.1f %.1f", idealSize.width, idealSize.height);
    KV_LOG(TAG, "MaxSize: %.1f %.1f", maxSize.width, maxSize.height);
    KV_LOG(TAG, "Alpha: %d", alpha);
}

// ---- kvUILayoutable ----

kvUILayoutable::~kvUILayoutable() { RemoveLayouts(); }

void kvUILayoutable::OnResolutionChange() {
    if (relayoutOnResolutionChange) {
        _ApplyLayout();
    }
}

void kvUILayoutable::_Store(std::unordered_map<std::string, engine::RefPtr<kvUILayout>>& map,
                            const std::string& key, kvUILayout* layout) {
    // The map holds a reference of its own, so a layout stays available by name while another one
    // is current. Storing under an existing key replaces the earlier layout.
    map[key].Reset(layout);
}

void kvUILayoutable::AddLayout(kvUILayout* layout, int orientation) {
    if (layout == nullptr) {
        KV_LOG(TAG, "null layout");
        return;
    }
    // Unnamed layouts share the key "-", so a second unnamed one replaces the first, and a lookup
    // must ask for "-" and not for an empty name.
    const std::string key = layout->name.empty() ? "-" : layout->name;
    auto keyOf = [](const kvUILayout* l) { return l->name.empty() ? std::string("-") : l->name; };
    if (orientation == KVORIENTATION_BOTH || orientation == KVORIENTATION_LANDSCAPE) {
        // The first layout added for an orientation becomes the current one. A later one takes
        // over only if it has the same name; otherwise it just waits in the map for SetLayout or a
        // tween.
        if (layoutH == nullptr || keyOf(layoutH.Get()) == key) {
            _SetLayoutH(layout);
        }
        _Store(layoutsH, key, layout);
    }
    if (orientation == KVORIENTATION_BOTH || orientation == KVORIENTATION_PORTRAIT) {
        if (layoutV == nullptr || keyOf(layoutV.Get()) == key) {
            _SetLayoutV(layout);
        }
        _Store(layoutsV, key, layout);
    }
    _ApplyLayout();
}

void kvUILayoutable::AddLayouts(kvUILayout* landscape, kvUILayout* portrait) {
    if (landscape == portrait) {
        KV_LOG(TAG, "both layouts are identical, did you forget a ->Clone?");
    }
    AddLayout(landscape, KVORIENTATION_LANDSCAPE);
    AddLayout(portrait, KVORIENTATION_PORTRAIT);
}

// Drops the current layouts and the stored ones, but leaves the node where it was last placed.
void kvUILayoutable::RemoveLayouts() {
    _SetLayoutH(nullptr);
    _SetLayoutV(nullptr);
    layoutsH.clear();
    layoutsV.clear();
}

// Makes the layout current without storing it, so it cannot be found by name later. Null leaves
// the orientation without a layout, and applying then does nothing.
void kvUILayoutable::SetLayout(kvUILayout* layout, int orientation) {
    if (orientation == KVORIENTATION_BOTH || orientation == KVORIENTATION_LANDSCAPE) {
        _SetLayoutH(layout);
    }
    if (orientation == KVORIENTATION_BOTH || orientation == KVORIENTATION_PORTRAIT) {
        _SetLayoutV(layout);
    }
    _ApplyLayout();
}

// Switches both orientations but does not move the node: TweenAction relies on this to animate
// from the present place. An orientation that lacks the name is left with no current layout, and
// the result is null if that is the orientation in use.
kvUILayout* kvUILayoutable::SetLayout(const std::string& name) {
    kvUILayout* h = _FindLayoutByName(name, KVORIENTATION_LANDSCAPE);
    kvUILayout* v = _FindLayoutByName(name, KVORIENTATION_PORTRAIT);
    if (h == nullptr && v == nullptr) {
        KV_LOG(TAG, "no layout %s", name.c_str());
    }
    _SetLayoutH(h);
    _SetLayoutV(v);
    return _GetCurrentLayout();
}

void kvUILayoutable::_SetLayoutH(kvUILayout* layout) { layoutH.Reset(layout); }

void kvUILayoutable::_SetLayoutV(kvUILayout* layout) { layoutV.Reset(layout); }

kvUILayout* kvUILayoutable::_FindLayoutByName(const std::string& name, int orientation) const {
    const auto& map = orientation == KVORIENTATION_LANDSCAPE ? layoutsH : layoutsV;
    auto it = map.find(name);
    return it != map.end() ? it->second.Get() : nullptr;
}

kvUILayout* kvUILayoutable::_GetCurrentLayout() const { return IsLandscape() ? layoutH.Get() : layoutV.Get(); }

// Measures the node at scale 1. relCenter is the middle of the box as a fraction of its size, seen
// from the node's own origin: a box from 0 to 100 gives 0.5, and one from -50 to 50 gives 0.
void kvUILayoutable::_InitNode() {
    engine::Node* node = GetNode();
    if (node->GetParent() == nullptr) {
        KV_LOG(TAG, "node needs a parent, you must do addChild before");
    }
    const engine::Rect box = kvGraphics::ComputeIdentityBoundingBox(node, true);
    baseSize = box.size;
    const float w = box.size.width;
    const float h = box.size.height;
    // Zero sizes would turn into infinities in every later division: such a node counts as not
    // measured (aspect 0) and is measured again at the next apply.
    relCenter = engine::Vec2(DivideOrZero(box.GetMidX(), w), DivideOrZero(box.GetMidY(), h));
    aspect = DivideOrZero(w, h);
    if (aspect == 0.0f || !std::isfinite(aspect)) {
        aspect = 0.0f;
        KV_LOG(TAG, "couldn't init node properly");
    }
}

// Needed after the node's content has changed size, because _ApplyLayout measures only while
// aspect is 0 and would otherwise go on using the old box.
void kvUILayoutable::ReLayout() {
    _InitNode();
    _ApplyLayout();
}

// Measures again but takes over only the chosen axes. If a node grows from 100x20 to 150x30,
// UpdateBounds(true, false) keeps the height of 20 and sets aspect to 7.5. The layout is not
// applied here.
void kvUILayoutable::UpdateBounds(bool width, bool height) {
    const engine::Size oldSize = baseSize;
    const engine::Vec2 oldCenter = relCenter;
    _InitNode();
    if (!width) {
        baseSize.width = oldSize.width;
        relCenter.x = oldCenter.x;
    }
    if (!height) {
        baseSize.height = oldSize.height;
        relCenter.y = oldCenter.y;
    }
    aspect = DivideOrZero(baseSize.width, baseSize.height);
}

// Works out where the layout would put the node, without moving it. Sizes and positions are
// fractions of the safe area, with y growing upwards. On false the three outputs are left
// unwritten, so callers must not use them.
bool kvUILayoutable::_ComputeLayout(const kvUILayout* L, engine::Vec2& outPosition, engine::Vec2& outScale,
                                    uint8_t& outAlpha) {
    engine::Node* node = GetNode();
    const kvGraphics* g = kvGraphics::Get;
    if (L == nullptr || g == nullptr) {
        return false;
    }
    auto skip = [&]() {
        KV_LOG(TAG, "layout %s skipped: node has no size", L->name.c_str());
        return false;
    };
    const float ratio = g->_safeRatio;
    const engine::Size safe = g->_safeSize;
    engine::Vec2 position = node->GetPosition();

    float w = L->idealSize.width;
    float h = L->idealSize.height;
    // With both ideal sizes given the node is stretched to them, and neither its aspect nor the
    // maximum size is used.
    if (w > 0 && h > 0) {
        if (L->maxSize.width != -1 || L->maxSize.height != -1) {
            KV_LOG(TAG, "can't have max with 2 ideals, no sense");
        }
    } else if (w > 0) {
        if (aspect == 0.0f) return skip();
        // The height follows from the node's proportions; ratio converts a fraction of the width
        // into one of the height. With a safe area of 900x600 (ratio 1.5), a node of aspect 3 and
        // w 0.6, h is 0.3: 540 by 180 pixels.
        h = w / aspect * ratio;
        // The cap shrinks both sides to keep the proportions: with a maximum height of 0.2, the
        // 0.6 by 0.3 above becomes 0.4 by 0.2. A maximum of 0 or less sets no limit.
        if (L->maxSize.height > 0 && h > L->maxSize.height) {
            w = w * L->maxSize.height / h;
            h = L->maxSize.height;
        }
    } else if (h > 0) {
        if (aspect == 0.0f) return skip();
        // The same conversion the other way round: h 0.3 with aspect 3 and ratio 1.5 gives w 0.6.
        w = h * aspect / ratio;
        if (L->maxSize.width > 0 && w > L->maxSize.width) {
            h = h * L->maxSize.width / w;
            w = L->maxSize.width;
        }
    } else {
        KV_LOG(TAG, "Ideal size is compulsory");
    }

    engine::Size pixels;
    engine::Vec2 scale;
    // When neither ideal size is positive, two zeros are taken literally and scale the node to
    // nothing, while a negative one selects the branch that keeps the node's present scale.
    if (w >= 0 && h >= 0) {
        pixels = g->ViewportToScreen(engine::Size(w, h));
        if (baseSize.width == 0 || baseSize.height == 0) {
            // No scale can give an empty node a size, so only a request for zero can be met.
            if (pixels.width != 0 || pixels.height != 0) return skip();
            scale = engine::Vec2(0, 0);  // a zero size asked of an empty node
        } else {
            scale = engine::Vec2(pixels.width / baseSize.width, pixels.height / baseSize.height);
        }
    } else {
        scale = engine::Vec2(node->GetScaleX(), node->GetScaleY());
        // The pixel size is still needed below, for the pivot and for positions counted in node
        // sizes.
        pixels = engine::Size(baseSize.width * scale.x, baseSize.height * scale.y);
    }

    float x = L->pos.x;
    float y = L->pos.y;
    const int flags = L->posType;
    // Counts in widths of the node itself: x 1.5 for a node 200 pixels wide in a safe area of 1000
    // becomes 0.3.
    if (flags & kvUILayout::POS_X_NODE_WIDTHS) x = x * DivideOrZero(pixels.width, safe.width);
    // Counts in node heights from the top edge, with negative values going down: -0.5 for a node
    // 60 pixels tall in a safe area of 600 gives 0.95, which with a pivot of 0.5 makes the node
    // touch the top.
    if (flags & kvUILayout::POS_Y_NODE_HEIGHTS_FROM_TOP) y = 1 + y * DivideOrZero(pixels.height, safe.height);
    if (flags & kvUILayout::POS_Y_NODE_HEIGHTS) y = y * DivideOrZero(pixels.height, safe.height);
    // Lets a horizontal distance match a vertical one on screen: 0.3 of the height is 0.2 of the
    // width at ratio 1.5. The next line does the reverse, turning a y of 0.2 into 0.3.
    if (flags & kvUILayout::POS_X_IN_HEIGHT_UNITS) x = DivideOrZero(x, ratio);
    if (flags & kvUILayout::POS_Y_IN_WIDTH_UNITS) y = y * ratio;

    if (pixels.width == 0 && pixels.height == 0) {
        KV_LOG(TAG, "should not happen, we now support layouts without scale");
        // A node without size has no extent for the pivot to shift, so the converted point is its
        // position.
        position = g->ViewportToScreen(engine::Vec2(x, y));
        if (!Finite(position) || !Finite(scale)) return skip();
        outPosition = position;
        outScale = scale;
        outAlpha = L->alpha;
        return true;
    }

    // Points are turned into fractions here so that one conversion to the screen serves every kind
    // of position: 30 points in a safe width of 600 become 0.05. Counting from the right starts at
    // the last pixel, so 0 gives 599/600.
    if (flags & kvUILayout::POS_X_POINTS) {
        x = DivideOrZero(x, safe.width);
    } else if (flags & kvUILayout::POS_X_POINTS_FROM_RIGHT) {
        x = DivideOrZero(safe.width - 1 - x, safe.width);
    }
    if (flags & kvUILayout::POS_Y_POINTS_FROM_TOP) {
        y = DivideOrZero(safe.height - 1 - y, safe.height);
    } else if (flags & kvUILayout::POS_Y_POINTS) {
        y = DivideOrZero(y, safe.height);
    }
    const engine::Vec2 target = g->ViewportToScreen(engine::Vec2(x, y));
    if (!(flags & kvUILayout::POS_KEEP_X)) {
        // The relCenter term puts the middle of the box on the target, and the pivot term then
        // moves the chosen edge there. For target 300, width 200 and relCenter 0, pivot 0 gives
        // 400 (left edge at 300), pivot 0.5 gives 300 and pivot 1 gives 200 (right edge at 300).
        position.x = target.x - pixels.width * relCenter.x - pixels.width * (L->pivot.x - 0.5f);
    }
    if (!(flags & kvUILayout::POS_KEEP_Y)) {
        position.y = target.y - pixels.height * relCenter.y - pixels.height * (L->pivot.y - 0.5f);
    }
    // Checked before the outputs are written, so that no infinity or NaN reaches the node.
    if (!Finite(position) || !Finite(scale)) return skip();
    outPosition = position;
    outScale = scale;
    outAlpha = L->alpha;
    return true;
}

void kvUILayoutable::_RunTweenEnd(int param) {
    engine::Node* node = GetNode();
    switch (param) {
        case TWEEN_SHOW_AT_START:
            // Matters when a tween is cut short before its Show action has had a step to run.
            node->SetVisible(true);
            break;
        case TWEEN_HIDE_AT_END:
            node->SetVisible(false);
            break;
        case TWEEN_REMOVE_AT_END:
            if (node->GetParent() != nullptr) {
                // The caller may still be inside this node (a resize broadcast): the pool, not
                // the parent, drops the last reference, after the frame.
                node->Retain();
                node->Autorelease();
                node->RemoveFromParentAndCleanup(true);
            }
            break;
        default:
            break;
    }
}

void kvUILayoutable::_ApplyLayoutedPositionScaleAlpha(const engine::Vec2& position, const engine::Vec2& scale,
                                                      uint8_t alpha) {
    engine::Node* node = GetNode();
    // Taken and cleared before the actions are stopped, because the callback that would have
    // delivered it is stopped with them. It runs last, once the node is in its final place, as it
    // may remove the node from its parent.
    const int cutShort = _pendingTweenEnd;
    _pendingTweenEnd = TWEEN_NOTHING;
    node->StopAllActions();
    node->SetPosition(position);
    const float sx = scale.x;
    // When the two scales differ by less than the threshold, y takes the value of x: 0.50004 and
    // 0.5 both become 0.50004.
    const float sy = std::fabs(scale.x - scale.y) < SCALE_SNAP ? scale.x : scale.y;
    node->SetScaleX(sx);
    node->SetScaleY(sy);
    node->SetOpacity(alpha);
    _RunTweenEnd(cutShort);
}

// Returns false, leaving the node as it is, when there is no layout for this orientation, the node
// is not running or the layout cannot be computed.
bool kvUILayoutable::_ApplyLayout() {
    engine::Node* node = GetNode();
    kvUILayout* layout = _GetCurrentLayout();
    if (layout == nullptr || !node->IsRunning()) {
        return false;
    }
    // Measuring is put off until here, when the node is running, and repeated at each call until
    // it yields a usable aspect.
    if (aspect == 0.0f) {
        _InitNode();
    }
    engine::Vec2 position, scale;
    uint8_t alpha = 255;
    if (!_ComputeLayout(layout, position, scale, alpha)) {
        return false;
    }
    _ApplyLayoutedPositionScaleAlpha(position, scale, alpha);
    return true;
}

// Builds the move without running it, but already makes the named layout current, so a resolution
// change during the tween puts the node at its destination. The target is computed now and nothing
// is measured here, so the node must have been measured before. Gives null for a name without a
// layout in this orientation, a layout that cannot be computed or an unknown easing.
engine::ActionInterval* kvUILayoutable::TweenAction(const std::string& name, float duration, int tweenType,
                                                    float delay) {
    kvUILayout* layout = SetLayout(name);
    if (layout == nullptr) {
        KV_LOG(TAG, "No layout for tween %s", name.c_str());
        return nullptr;
    }
    engine::Vec2 position, scale;
    uint8_t alpha = 255;
    if (!_ComputeLayout(layout, position, scale, alpha)) {
        return nullptr;
    }
    engine::FiniteTimeAction* resize = std::fabs(scale.x - scale.y) < SCALE_SNAP
                                           ? engine::ScaleTo::Create(duration, scale.x)
                                           : engine::ScaleTo::Create(duration, scale.x, scale.y);
    // Position, scale and opacity run side by side, so one easing curve covers all three.
    engine::ActionInterval* move = engine::Spawn::Create(engine::MoveTo::Create(duration, position), resize,
                                                         engine::FadeTo::Create(duration, alpha));
    engine::ActionInterval* eased = kvTween::Tween(move, tweenType);
    if (eased == nullptr) {
        return nullptr;
    }
    engine::ActionInterval* result = eased;
    if (delay > 0) {
        // The delay stays outside the easing, so it lasts its full time and the curve spans only
        // the move.
        result = engine::Sequence::Create(engine::DelayTime::Create(delay), eased);
    }
    result->SetTag(TWEEN_ACTION_TAG);
    return result;
}

// Runs the move to the named layout, with an optional effect at its start or end. If the move
// cannot be built, the previous tween has already been stopped and its end effect dropped.
void kvUILayoutable::Tween(const std::string& name, float duration, int tweenType, float delay, int param) {
    engine::Node* node = GetNode();
    // The new move replaces the old one, end effect included.
    node->StopAllActionsByTag(TWEEN_ACTION_TAG);
    _pendingTweenEnd = TWEEN_NOTHING;
    engine::ActionInterval* move = TweenAction(name, duration, tweenType, delay);
    if (move == nullptr) {
        return;
    }
    std::vector<engine::FiniteTimeAction*> steps;
    if (param == TWEEN_SHOW_AT_START) {
        // Placed ahead of the move, delay included, so the node is visible while it waits.
        steps.push_back(engine::Show::Create());
    }
    steps.push_back(move);
    steps.push_back(engine::CallFunc::Create([this, param]() {
        // Cleared before the effect runs, so that a later relayout does not deliver it a second
        // time.
        _pendingTweenEnd = TWEEN_NOTHING;
        if (param == TWEEN_HIDE_AT_END || param == TWEEN_REMOVE_AT_END) {
            _RunTweenEnd(param);
        }
    }));
    engine::Sequence* all = engine::Sequence::Create(steps);
    // The node runs only this outer sequence, so it needs the tag itself for the next Tween to
    // find and stop it.
    all->SetTag(TWEEN_ACTION_TAG);
    // Recorded only once the move exists. From here until the callback runs,
    // _ApplyLayoutedPositionScaleAlpha can deliver the effect early.
    _pendingTweenEnd = param;
    node->RunAction(all);
}

// Places the node between two stored layouts: t 0 gives `from`, 1 gives `to`. The current layout
// is not changed, so the next relayout moves the node back to that one. Nothing happens if either
// layout is missing for the present orientation.
void kvUILayoutable::ApplyInterpolatedLayout(float t, const std::string& from, const std::string& to) {
    const int orientation = IsLandscape() ? KVORIENTATION_LANDSCAPE : KVORIENTATION_PORTRAIT;
    kvUILayout* a = _FindLayoutByName(from, orientation);
    kvUILayout* b = _FindLayoutByName(to, orientation);
    if (a == nullptr || b == nullptr) {
        KV_LOG(TAG, "No layout for tween %s", (a == nullptr ? from : to).c_str());
        return;
    }
    engine::Vec2 pa, sa, pb, sb;
    uint8_t aa = 255, ab = 255;
    if (!_ComputeLayout(a, pa, sa, aa) || !_ComputeLayout(b, pb, sb, ab)) {
        return;
    }
    const engine::Vec2 position = pa * (1 - t) + pb * t;
    const engine::Vec2 scale = sa * (1 - t) + sb * t;
    // Fractions are cut off: from 255 to 0 at t 0.25 gives 191. Keep t between 0 and 1, as it is
    // not clamped and the result must fit in a byte.
    const uint8_t alpha = static_cast<uint8_t>(static_cast<int>(aa * (1 - t) + ab * t));
    _pendingTweenEnd = TWEEN_NOTHING;  // the caller now drives the node by hand
    _ApplyLayoutedPositionScaleAlpha(position, scale, alpha);
}

// Lines the children up in their order, centred on x 0, leaving their y alone. Widths of 100 and
// 50 with spacing 10 total 160, so the row starts at -80 and the children go to -30 and 55. Each x
// is the middle of a child, which suits children anchored at their centre.
void kvUILayoutable::AlignHorizontally(float spacing) {
    const auto& children = GetNode()->GetChildren();
    float total = 0;
    for (size_t i = 0; i < children.size(); ++i) {
        total += children[i]->GetContentSize().width * children[i]->GetScaleX() + (i > 0 ? spacing : 0);
    }
    float x = -total / 2;
    for (engine::Node* child : children) {
        const float width = child->GetContentSize().width * child->GetScaleX();
        child->SetPositionX(x + width / 2);
        x += width + spacing;
    }
}

void kvUILayoutable::AlignVertically(float spacing, int position, int childAlignment) {
    const auto& children = GetNode()->GetChildren();
    float total = 0;
    for (size_t i = 0; i < children.size(); ++i) {
        total += children[i]->GetContentSize().height * children[i]->GetScaleY() + (i > 0 ? spacing : 0);
    }
    // y is the top edge of the stack and moves down from child to child. MIDDLE centres the stack
    // on 0, BOTTOM makes it end at 0, and any other value hangs it below 0. Heights of 40 and 20
    // with spacing 10 total 70, so MIDDLE starts at 35.
    float y = position == KVUI_MIDDLE ? total / 2 : position == KVUI_BOTTOM ? total : 0;
    for (engine::Node* child : children) {
        const float height = child->GetContentSize().height * child->GetScaleY();
        // Chooses which point of its slot a child is placed at, so it should match the child's
        // vertical anchor. In the example above, KVUI_MIDDLE puts the children at 15 and -25. The
        // x is reset to 0 in every case.
        switch (childAlignment) {
            case KVUI_TOP: child->SetPosition(0, y); break;
            case KVUI_MIDDLE: child->SetPosition(0, y - height / 2); break;
            case KVUI_BOTTOM: child->SetPosition(0, y - height); break;
            default: child->SetPosition(0, 0); break;
        }
        y -= height + spacing;
    }
}

// Rebuilds the box from the last measure and the node's present position and scale, so during a
// tween it follows the motion. It undoes the relCenter step of _ComputeLayout: position 400, width
// 200 and relCenter 0 give a left edge of 300.
engine::Rect kvUILayoutable::ComputeLayoutedBBox() {
    engine::Node* node = GetNode();
    const engine::Size size(baseSize.width * node->GetScaleX(), baseSize.height * node->GetScaleY());
    const engine::Vec2& p = node->GetPosition();
    return engine::Rect(p.x + size.width * (relCenter.x - 0.5f), p.y + size.height * (relCenter.y - 0.5f), size.width,
                        size.height);
}

// ---- layoutable nodes ----

kvUILayoutableNode* kvUILayoutableNode::create(const std::string& name) {
    kvUILayoutableNode* node = engine::Create<kvUILayoutableNode>();
    node->SetName(name);
    return node;
}

void kvUILayoutableNode::OnEnter() {
    // The base class goes first because _ApplyLayout refuses a node that is not yet running. The
    // other OnEnter overrides keep the same order.
    engine::Node::OnEnter();
    _OnEnterScene();
}

kvUILayoutableSprite* kvUILayoutableSprite::create(const std::string& file) {
    engine::Texture2D* texture = engine::TextureCache::Get().AddImage(file);
    return texture != nullptr ? createWithTexture(texture) : nullptr;
}

kvUILayoutableSprite* kvUILayoutableSprite::createWithTexture(engine::Texture2D* texture) {
    if (texture == nullptr) return nullptr;
    kvUILayoutableSprite* sprite = new kvUILayoutableSprite();
    const engine::Size size = texture->GetContentSize();
    if (!sprite->InitWithTexture(texture, engine::Rect(0, 0, size.width, size.height), false)) {
        // A new object starts with one reference, so a failed init must release it here. On
        // success that reference goes to the autorelease pool, and the caller must retain the
        // sprite or add it to a parent.
        sprite->Release();
        return nullptr;
    }
    sprite->Autorelease();
    return sprite;
}

kvUILayoutableSprite* kvUILayoutableSprite::createWithSpriteFrameName(const std::string& name) {
    engine::SpriteFrame* frame = engine::SpriteFrameCache::Get().GetSpriteFrameByName(name);
    if (frame == nullptr) {
        KV_LOG(TAG, "sprite frame not found: %s", name.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(frame);
}

kvUILayoutableSprite* kvUILayoutableSprite::createWithSpriteFrame(engine::SpriteFrame* frame) {
    if (frame == nullptr) return nullptr;
    kvUILayoutableSprite* sprite = new kvUILayoutableSprite();
    if (!sprite->InitWithSpriteFrame(frame)) {
        sprite->Release();
        return nullptr;
    }
    sprite->Autorelease();
    return sprite;
}

void kvUILayoutableSprite::OnEnter() {
    engine::Sprite::OnEnter();
    _OnEnterScene();
}

kvUILayoutableScale9Sprite* kvUILayoutableScale9Sprite::createWithSpriteFrame(engine::SpriteFrame* frame,
                                                                               const engine::Rect& capInsets) {
    if (frame == nullptr) return nullptr;
    kvUILayoutableScale9Sprite* sprite = engine::Create<kvUILayoutableScale9Sprite>();
    sprite->SetCapInsets(capInsets);
    // The base setter is called because setSpriteFrame would put back the content size the sprite
    // had before it got a frame.
    sprite->Scale9Sprite::SetSpriteFrame(frame);
    return sprite;
}

kvUILayoutableScale9Sprite* kvUILayoutableScale9Sprite::createWithSpriteFrameName(const std::string& name,
                                                                                   const engine::Rect& capInsets) {
    engine::SpriteFrame* frame = engine::SpriteFrameCache::Get().GetSpriteFrameByName(name);
    if (frame == nullptr) {
        KV_LOG(TAG, "sprite frame not found: %s", name.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(frame, capInsets);
}

// Swaps the picture but keeps the stretched size, so a change of frame does not disturb the node's
// measured box.
void kvUILayoutableScale9Sprite::setSpriteFrame(engine::SpriteFrame* frame) {
    const engine::Size size = GetContentSize();
    Scale9Sprite::SetSpriteFrame(frame);
    SetContentSize(size);
}

kvUILayoutableMenu* kvUILayoutableMenu::create(const std::string& name) {
    kvUILayoutableMenu* menu = engine::Create<kvUILayoutableMenu>();
    menu->SetName(name);
    // The menu's own content size is set to 0 below, so its extent has to come from its children.
    menu->SetTag(kvGraphics::BBOX_TAG_CHILDREN_ONLY);
    menu->SetAnchorPoint(engine::Vec2(0.5f, 0.5f));
    menu->SetContentSize(engine::Size(0, 0));
    menu->SetPosition(0, 0);
    // Only now is SetEnable the menu's own: a menu made while a popup is up must not wait for the
    // next layer change to stop taking touches through that popup.
    if (kvButtonLayerSelector::Get != nullptr) {
        kvButtonLayerSelector::Get->_UpdateListener(menu);
    }
    return menu;
}

void kvUILayoutableMenu::OnEnter() {
    engine::Menu::OnEnter();
    _OnEnterScene();
}

kvUILayoutableLabel* kvUILayoutableLabel::createWithBMFont(const std::string& fontFile, const std::string& text,
                                                           engine::ETextHAlignment hAlignment, int maxLineWidth,
                                                           const engine::Vec2& imageOffset) {
    kvUILayoutableLabel* label = new kvUILayoutableLabel();
    // The font comes first, as a label without one is of no use: on failure it is released and
    // null is returned.
    if (!label->SetBMFontFilePath(fontFile, imageOffset)) {
        label->Release();
        return nullptr;
    }
    label->Autorelease();
    label->SetHorizontalAlignment(hAlignment);
    label->SetMaxLineWidth(static_cast<float>(maxLineWidth));
    label->setString(text);
    return label;
}

void kvUILayoutableLabel::OnEnter() {
    kvLabel::OnEnter();
    _OnEnterScene();
}

// ---- helpers ----

float kvUILayoutHelpers::ItemWidthDependingOnParentSizeForAlignmentWithSpacing(float parentSize, float spacing,
                                                                             int count) {
    // Solves for the item width at which `count` items and `count` + 1 gaps fill the parent, each
    // gap being `spacing` times an item's width. A parent of 100 with spacing 0.25 and 3 items
    // gives 25: 3 * 25 plus 4 * 6.25.
    return DivideOrZero(parentSize, (count + 1) * spacing + count);
}

float kvUILayoutHelpers::ComputePositionOfAlignedItemsWithSpacing(float parentSize, float otherSize, float spacing,
                                                                 int count, int index) {
    (void)otherSize;
    const float width = ItemWidthDependingOnParentSizeForAlignmentWithSpacing(parentSize, spacing, count);
    // Gives the centre of the item, measured from the parent's starting edge, with `index` counted
    // from 0. In the same example, items 0 and 1 are at 18.75 and 50.
    return ((spacing + 1) * index + 0.5f + spacing) * width;
}
