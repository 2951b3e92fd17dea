/*
 * Helpers shared by the menu pages: they make sprites, labels and nodes, derive a pack's colour
 * and title, and measure and clip node trees. The pack helpers read the global pack list, where a
 * pack's menu order decides both its colour and its number. BoxIn gathers the transforms from a
 * node up to a chosen ancestor, then walks the visible children to join their boxes. ScrollWindow
 * cuts its children's drawing to a rectangle it asks for on each visit.
 */
#include "game/menus/MenuPage.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Sprite.h"
#include "framework/core/kvLoc.h"
#include "framework/ui/kvLabel.h"
#include "framework/ui/kvUILayout.h"
#include "game/GlobalsCommon.h"
#include "game/Sounds.h"
#include "game/progress/Packs.h"

namespace MenuPage {

engine::Size Visible() { return engine::Director::Get().GetVisibleSize(); }

engine::Sprite* FrameSprite(const char* name) {
    if (!engine::SpriteFrameCache::Get().HasSpriteFrame(name)) {
        KV_LOG(TAG, "missing image %s", name);
        return engine::Sprite::Create();
    }
    return engine::Sprite::CreateWithSpriteFrameName(name);
}

kvLabel* Label(const std::string& text, float scale, const engine::Vec2& anchor, const engine::Vec2& position,
               engine::ETextHAlignment alignment) {
    kvLabel* label = kvLabel::create(text, alignment);
    // Callers must be ready for null, which is passed on here.
    if (label == nullptr) return nullptr;
    label->SetScale(scale);
    label->SetAnchorPoint(anchor);
    label->SetPosition(position);
    label->SetCascadeOpacityEnabled(true);
    return label;
}

engine::Node* PlainNode(const std::string& name, int tag) {
    engine::Node* node = engine::Node::Create();
    node->SetName(name);
    node->SetTag(tag);
    node->SetCascadeOpacityEnabled(true);
    return node;
}

void AddOnscreenLayout(kvUILayoutable* node, const engine::Vec2& pos, const engine::Vec2& pivot,
                       const engine::Size& ideal, const engine::Size& max) {
    node->AddLayout(kvUILayout::create("onscreen", pos, pivot, ideal, max), KVORIENTATION_BOTH);
}

engine::Color3B TowardsWhite(const engine::Color3B& c, float t) {
    // t must stay within 0 and 1, or the result can leave the byte's range. 0 keeps the colour and
    // 1 gives white; 100 with t 0.5 becomes 177.5, rounded to 178.
    auto mix = [t](uint8_t v) { return uint8_t(std::lround(float(v) + (255.0f - float(v)) * t)); };
    return engine::Color3B(mix(c.r), mix(c.g), mix(c.b));
}

engine::Color3B PackColor(Pack& pack) {
    // The menu runs from easy to hard, so its position picks the difficulty colour.
    const int last = int(Packs::_packs.size()) - 1;
    // Maps menu order 0 to last onto 1 to 10: with ten packs, order 3 gives 1 + 9 * 3 / 9 = 4.
    // With one pack or none, the fixed 1 avoids a division by zero.
    const float difficulty = last > 0 ? 1.0f + 9.0f * float(pack.menuOrder) / float(last) : 1.0f;
    return GlobalsCommon::GetColorFromDifficulty(difficulty);
}

std::string PackTitle(Pack& pack) {
    // A variant can hold three series of one title (Classic's Discovery packs): each is numbered by
    // its place among them in the menu, the first one bare, so that no two rows read alike.
    int series = 1;
    for (const std::unique_ptr<Pack>& other : Packs::_packs) {
        // Only packs with the same name, bridge limit and direction count are numbered together.
        // Menu orders 2, 7 and 9 give a bare title, then 2, then 3, wherever the packs stand in
        // the list.
        if (other && other.get() != &pack && other->nameKey == pack.nameKey && other->menuOrder < pack.menuOrder &&
            other->config.maxBridges == pack.config.maxBridges && other->config.nbDirections == pack.config.nbDirections) {
            ++series;
        }
    }
    std::string name = pack.GenerateFullName();
    if (series > 1) name += " " + std::to_string(series);
    return name;
}

float PackTextSize() {
    const std::string code = kvLoc::GetLanguageAsString(kvLoc::Get != nullptr ? kvLoc::Get->GetLanguage() : 0);
    if (code == "ru") return 0.406f;
    if (code == "ja") return 0.377f;
    return 0.435f;
}

void PlayTapSound() {
    if (Sounds::Get != nullptr) Sounds::Get->Play(SOUND_BTN_ADVANCE);
}

namespace {

// An empty rectangle adds nothing; otherwise a default one at the origin would stretch the result
// to 0,0. Joining (10, 10, 20, 20) with (40, 0, 10, 10) gives (10, 0, 40, 30).
engine::Rect Union(const engine::Rect& a, const engine::Rect& b) {
    if (a.size.width <= 0 || a.size.height <= 0) return b;
    if (b.size.width <= 0 || b.size.height <= 0) return a;
    const float x0 = std::min(a.GetMinX(), b.GetMinX()), y0 = std::min(a.GetMinY(), b.GetMinY());
    return engine::Rect(x0, y0, std::max(a.GetMaxX(), b.GetMaxX()) - x0, std::max(a.GetMaxY(), b.GetMaxY()) - y0);
}

// Here toSpace maps the node's own coordinates to the target space, and each child's transform is
// appended on the way down. Hidden children are skipped with all below them, but the starting
// node's own visibility is not tested.
engine::Rect BoxThrough(engine::Node* node, const engine::AffineTransform& toSpace) {
    const engine::Size size = node->GetContentSize();
    engine::Rect box;
    if (size.width > 0 && size.height > 0) box = toSpace.ApplyRect(engine::Rect(0, 0, size.width, size.height));
    for (engine::Node* child : node->GetChildren()) {
        if (child->IsVisible()) box = Union(box, BoxThrough(child, toSpace.Concat(child->GetNodeToParentTransform())));
    }
    return box;
}

}  // namespace

// The space's own transform is left out, so the box is in its local coordinates. If space is null
// or not an ancestor, the climb ends at the root and the root's transform counts too.
engine::Rect BoxIn(engine::Node* node, engine::Node* space) {
    std::vector<engine::Node*> chain;
    for (engine::Node* n = node; n != nullptr && n != space; n = n->GetParent()) chain.push_back(n);
    engine::AffineTransform t = engine::AffineTransform::IDENTITY;
    // The chain was gathered from the node upwards, so it is read backwards to apply the outermost
    // transform first, the order BoxThrough continues in.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) t = t.Concat((*it)->GetNodeToParentTransform());
    return BoxThrough(node, t);
}

ScrollWindow* ScrollWindow::Create(std::function<engine::Rect()> area) {
    ScrollWindow* window = engine::Create<ScrollWindow>();
    window->SetName(NAME);
    window->SetCascadeOpacityEnabled(true);
    window->area = std::move(area);
    return window;
}

// The area is in the window's own coordinates and is converted with the same transform the
// children are drawn under. The hidden case returns before the push, which keeps pushes and pops
// paired.
void ScrollWindow::Visit(engine::Renderer& renderer, const engine::AffineTransform& parentToWorld) {
    if (!IsVisible()) return;
    renderer.PushScissor(parentToWorld.Concat(GetNodeToParentTransform()).ApplyRect(area ? area() : engine::Rect()));
    engine::Node::Visit(renderer, parentToWorld);
    renderer.PopScissor();
}

// Finds the rectangle Visit clips to without a renderer's parent transform, by using the node's
// full path to the world.
engine::Rect ScrollWindow::WorldArea() const {
    return GetNodeToWorldTransform().ApplyRect(area ? area() : engine::Rect());
}

}  // namespace MenuPage
