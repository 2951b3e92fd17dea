#include "game/menus/MenuPage.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Sprite.h"
#include "framework/core/kvLoc.h"
#include "framework/ui/kvLabel.h"
#include "framework/ui/kvUILayout.h"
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
    auto mix = [t](uint8_t v) { return uint8_t(std::lround(float(v) + (255.0f - float(v)) * t)); };
    return engine::Color3B(mix(c.r), mix(c.g), mix(c.b));
}

engine::Color3B PackColor(Pack& pack) { return pack.GetLevelColor(0); }

std::string PackTitle(Pack& pack) {
    std::string name = pack.GenerateFullName();
    if (pack.id >= 8) name += " 2";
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

}  // namespace MenuPage
