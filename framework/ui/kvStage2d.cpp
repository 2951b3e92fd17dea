/*
 * Collects stateless helpers for nodes: placing and hit-testing them, measuring boxes, cutting a
 * sprite frame into horizontal bands, building looping actions and logging a node tree. Many of
 * them accept a null node and then do nothing or return an empty result. The larger helpers build
 * on the smaller ones: the blink action is a loop action of two fades, the band sprite wraps the
 * band frame, and the hierarchy log prints one line of node information per level of recursion.
 */
#include "framework/ui/kvStage2d.h"

#include <iomanip>
#include <sstream>
#include <string>

#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "framework/core/kvGraphics.h"
#include "framework/ui/kvTween.h"
#include "framework/ui/kvUILayout.h"

engine::Node* kvStage2d::Node(const std::string& name) {
    engine::Node* node = engine::Node::Create();
    node->SetName(name);
    return node;
}

// Resets position and scale only; rotation and anchor point stay as they are.
void kvStage2d::SetIdentity(engine::Node* node) {
    if (node == nullptr) return;
    node->SetPosition(engine::Vec2::ZERO);
    node->SetScale(1.0f);
}

engine::Rect kvStage2d::GetWorldBoundingBox(engine::Node* node, engine::SpriteFrame* frame) {
    if (node == nullptr) {
        return engine::Rect();
    }
    if (frame == nullptr) {
        return kvGraphics::GetWorldBoundingBox(node);
    }
    const engine::Size& content = node->GetContentSize();
    const engine::Size& size = frame->GetOriginalSize();
    // The frame's offset is measured from the centre of the content. For content of 100 x 50, an
    // offset of (10, 0) and a frame of 40 x 20, the centre is (60, 25) and the box starts at (40,
    // 15).
    const engine::Vec2 centre(content.width * 0.5f + frame->GetOffset().x, content.height * 0.5f + frame->GetOffset().y);
    engine::Rect box = node->GetNodeToParentTransform().ApplyRect(
        engine::Rect(centre.x - size.width * 0.5f, centre.y - size.height * 0.5f, size.width, size.height));
    // The box is in the parent's space up to here; without a parent that space is taken as the
    // world.
    if (node->GetParent() != nullptr) {
        box = node->GetParent()->GetNodeToWorldTransform().ApplyRect(box);
    }
    return box;
}

void kvStage2d::ComputeBoundingBoxRecursively(engine::Node* node, engine::Rect& rect, bool world) {
    kvGraphics::ComputeBoundingBoxRecursively(node, rect, world);
}

void kvStage2d::SafeRemoveFromParent(engine::Node* node) {
    // Removes the node only while its parent is running; under a parent that is not on stage the
    // node stays attached.
    if (node != nullptr && node->GetParent() != nullptr && node->GetParent()->IsRunning()) {
        node->RemoveFromParent();
    }
}

void kvStage2d::PlaceAtCenter(engine::Node* parent, engine::Node* child) {
    PlaceRelative(parent, child, engine::Vec2(0.5f, 0.5f));
}

void kvStage2d::PlaceRelative(engine::Node* parent, engine::Node* child, const engine::Vec2& fraction) {
    if (parent == nullptr || child == nullptr) return;
    const engine::Size& size = parent->GetContentSize();
    child->SetPosition(size.width * fraction.x, size.height * fraction.y);
    // A child that already has a parent is not moved to this one. Its position is still computed
    // from the size of `parent`, so the result is only meaningful if both share the same
    // coordinates.
    if (child->GetParent() == nullptr) {
        parent->AddChild(child);
    }
}

// Looks at direct children only and returns the first match in child order, so where children
// overlap the earlier one is found. The point is in world coordinates and is converted into each
// child's own space, which takes the child's position, scale and rotation into account.
engine::Node* kvStage2d::FindChildrenContainingPoint(engine::Node* node, const engine::Vec2& point, bool taggedOnly) {
    if (node == nullptr) return nullptr;
    for (engine::Node* child : node->GetChildren()) {
        if (taggedOnly && child->GetTag() == engine::Node::INVALID_TAG) {
            continue;
        }
        const engine::Size& size = child->GetContentSize();
        if (engine::Rect(0, 0, size.width, size.height).ContainsPoint(child->ConvertToNodeSpace(point))) {
            return child;
        }
    }
    return nullptr;
}

bool kvStage2d::IsPointInNode(const engine::Vec2& point, engine::Node* node, float scaleX, float scaleY) {
    if (node == nullptr) return false;
    const engine::Vec2 p = node->ConvertToNodeSpace(point);
    const engine::Size& size = node->GetContentSize();
    // Half of the growth goes to each side, so the area stays centred: at width 100 a scaleX of
    // 1.5 gives 25 and accepts x from -25 up to, but not including, 125. A factor below 1 shrinks
    // the area, 0.5 leaving 25 to 75.
    const float growX = (scaleX - 1.0f) * 0.5f * size.width;
    const float growY = (scaleY - 1.0f) * 0.5f * size.height;
    return p.x >= -growX && p.x < size.width + growX && p.y >= -growY && p.y < size.height + growY;
}

// Cuts one horizontal band out of the frame: 0 above the centre rectangle, 1 level with it, 2
// below it. For a 40 high image whose centre starts at 12 and is 16 high, the bands cover rows 0
// to 12, 12 to 28 and 28 to 40. `insets` receives the stretchable area relative to the band, and
// is left untouched when null is returned.
engine::SpriteFrame* kvStage2d::_GenSubSpriteFrame(engine::SpriteFrame* frame, const engine::Rect& centerRect,
                                                   int part, engine::Rect& insets) {
    if (frame == nullptr) return nullptr;
    const engine::Rect& rect = frame->GetRect();
    float top = 0;  // first row of the band, from the top of the image
    float height = 0;
    switch (part) {
        case 0:
            top = 0;
            height = centerRect.origin.y;
            // Zero height at the band's lower edge, so the band offers no rows for vertical
            // stretching; only the middle columns stretch.
            insets = engine::Rect(centerRect.origin.x, centerRect.origin.y, centerRect.size.width, 0);
            break;
        case 1:
            top = centerRect.origin.y;
            height = centerRect.size.height;
            // The stretchable area spans the whole height of this band, as it was the vertical
            // centre of the image.
            insets = engine::Rect(centerRect.origin.x, 0, centerRect.size.width, centerRect.size.height);
            break;
        case 2:
            top = centerRect.origin.y + centerRect.size.height;
            height = rect.size.height - top;
            insets = engine::Rect(centerRect.origin.x, 0, centerRect.size.width, 0);
            break;
        default:
            KV_LOG("kvStage2d", "unknown kvUIPostion in getsubspriteframe");
            return nullptr;
    }
    engine::SpriteFrame* band = frame->Clone();  // autoreleased
    if (frame->IsRotated()) {
        // Stored turned a quarter clockwise: the image's rows are the texture's columns, the
        // top row rightmost.
        band->SetRect(engine::Rect(rect.origin.x + rect.size.height - top - height, rect.origin.y, rect.size.width,
                                   height));
    } else {
        band->SetRect(engine::Rect(rect.origin.x, rect.origin.y + top, rect.size.width, height));
    }
    // The clone still carries the offset and original size of the whole image; the band has to
    // stand as an image of its own.
    band->SetOffset(engine::Vec2::ZERO);
    band->SetOriginalSize(engine::Size(rect.size.width, height));
    return band;
}

engine::Scale9Sprite* kvStage2d::GenSubScale9Sprite(engine::SpriteFrame* frame, const engine::Rect& centerRect,
                                                    int part) {
    engine::Rect insets;
    engine::SpriteFrame* band = _GenSubSpriteFrame(frame, centerRect, part, insets);
    if (band == nullptr) return nullptr;
    return engine::Scale9Sprite::CreateWithSpriteFrame(band, insets);
}

// Gives the whole subtree the same absolute opacity; differences between the children are lost.
void kvStage2d::SetOpacityRecursive(engine::Node* node, uint8_t opacity) {
    if (node == nullptr) return;
    node->SetOpacity(opacity);
    for (engine::Node* child : node->GetChildren()) {
        SetOpacityRecursive(child, opacity);
    }
}

// Null both for a null node and for a node that is not layoutable, so callers have to check the
// result.
kvUILayoutable* kvStage2d::ConvertToLayoutable(engine::Node* node) { return dynamic_cast<kvUILayoutable*>(node); }

// Each round begins with the hidden phase, so the node disappears as soon as the action starts.
engine::Action* kvStage2d::CreateInstantBlinkAction(float hiddenTime, float shownTime) {
    return engine::RepeatForever::Create(engine::Sequence::Create(engine::Hide::Create(),
                                                                  engine::DelayTime::Create(hiddenTime),
                                                                  engine::Show::Create(),
                                                                  engine::DelayTime::Create(shownTime)));
}

engine::Action* kvStage2d::CreateLoopAction(engine::FiniteTimeAction* first, engine::FiniteTimeAction* second,
                                            float wait1, float wait2, int type, int repeat) {
    auto ease = [type](engine::FiniteTimeAction* action) -> engine::FiniteTimeAction* {
        // Easing needs an action with a duration; an instant action fails the cast and goes into
        // the sequence as it is.
        auto* interval = dynamic_cast<engine::ActionInterval*>(action);
        return interval != nullptr ? kvTween::Tween(interval, type) : action;
    };
    engine::Sequence* round = engine::Sequence::Create(ease(first), engine::DelayTime::Create(wait1), ease(second),
                                                       engine::DelayTime::Create(wait2));
    if (repeat == -1) {
        return engine::RepeatForever::Create(round);
    }
    // Only -1 means endless. Other negative counts become 0, since the cast to unsigned would turn
    // them into huge numbers.
    return engine::Repeat::Create(round, repeat > 0 ? static_cast<unsigned>(repeat) : 0u);
}

engine::Action* kvStage2d::CreateBlinkAction(int type, float duration1, float duration2, float wait1, float wait2,
                                             uint8_t opacity1, uint8_t opacity2, int repeat) {
    // The opacities are crossed on purpose: the first fade goes to opacity2 and the second back to
    // opacity1. The node should start at opacity1, because the first fade begins at whatever
    // opacity it has.
    return CreateLoopAction(engine::FadeTo::Create(duration1, opacity2), engine::FadeTo::Create(duration2, opacity1),
                            wait1, wait2, type, repeat);
}

void kvStage2d::LogRect(const std::string& text, const engine::Rect& rect) {
    KV_LOG("kvStage2d", "%s: %.1f %.1f %.1f %.1f", text.c_str(), rect.origin.x, rect.origin.y, rect.size.width,
           rect.size.height);
}

namespace {

std::string Num(float value, int decimals) {
    std::ostringstream out;
    // Fixed notation keeps the number of decimals constant, so 2 with one decimal prints as "2.0".
    out << std::fixed << std::setprecision(decimals) << value;
    return out.str();
}

}  // namespace

std::string kvStage2d::GenerateNodeInfosShort(engine::Node* node) {
    if (node == nullptr) return "(null)";
    const engine::Vec2& p = node->GetPosition();
    return node->GetName() + " tag:" + std::to_string(node->GetTag()) + " pos:" + Num(p.x, 1) + "," + Num(p.y, 1);
}

std::string kvStage2d::GenerateNodeInfos(engine::Node* node) {
    if (node == nullptr) return "(null)";
    const engine::Size& s = node->GetContentSize();
    const engine::Vec2& a = node->GetAnchorPoint();
    return GenerateNodeInfosShort(node) + " size:" + Num(s.width, 1) + "x" + Num(s.height, 1) + " anchor:" +
           Num(a.x, 2) + "," + Num(a.y, 2) + " scale:" + Num(node->GetScaleX(), 2) + "," + Num(node->GetScaleY(), 2) +
           " rot:" + Num(node->GetRotation(), 1) + " op:" + std::to_string(node->GetOpacity()) +
           (node->IsVisible() ? "" : " hidden");
}

// Counts the ancestors: 0 for a root as well as for null, 2 for a grandchild of the root.
int kvStage2d::NodeDepth(engine::Node* node) {
    int depth = 0;
    for (engine::Node* p = node != nullptr ? node->GetParent() : nullptr; p != nullptr; p = p->GetParent()) ++depth;
    return depth;
}

// `depth` only sets the indentation, two spaces per level, and need not match NodeDepth. It must
// not be negative, since it becomes a string length. A parent is printed before its children.
void kvStage2d::LogHierarchy(engine::Node* node, int depth) {
    if (node == nullptr) return;
    KV_LOG("kvStage2d", "%s%s", std::string(depth * 2, ' ').c_str(), GenerateNodeInfos(node).c_str());
    for (engine::Node* child : node->GetChildren()) {
        LogHierarchy(child, depth + 1);
    }
}
