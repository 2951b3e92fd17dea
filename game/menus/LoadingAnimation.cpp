/*
 * Shows load progress as a logo that fills up over a faint copy of itself. Both sprites hang under
 * one layout node, which joins the scene in FadeIn and leaves it in FadeOut. The sprites are made
 * by the first Update that finds the logo texture in the cache. Until then updates draw nothing,
 * so calls may safely come before any content is loaded.
 */
#include "game/menus/LoadingAnimation.h"

#include <algorithm>

#include "engine/actions/ActionInterval.h"
#include "engine/platform/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "engine/render/TextureCache.h"
#include "framework/core/kvGame.h"
#include "framework/ui/kvUILayout.h"

LoadingAnimation::LoadingAnimation() : _node(kvUILayoutableNode::create("loading_anim")) {}

LoadingAnimation::~LoadingAnimation() {
    if (_node) _node->RemoveFromParent();
}

void LoadingAnimation::FadeIn() {
    // Resets the bar before the node is attached, so a reused animation does not show the last
    // load's fill.
    Update(0);
    if (_node->GetParent() == nullptr && kvGame::Get != nullptr && kvGame::Get->GetScene() != nullptr) {
        kvGame::Get->GetScene()->AddChild(_node.Get());
    }
}

void LoadingAnimation::Update(float progress) {
    if (_bar == nullptr) {
        // Looked up only: the logo is the first content loaded, and the picture waits for it.
        if (engine::TextureCache::Get().GetTextureForKey(LOGO) == nullptr) return;
        _Build();
        if (_bar == nullptr) return;
    }
    // Progress runs from 0 to 1 and the bar takes percent: 0.25 gives 25, and 1.2 is held at 100.
    _bar->SetPercentage(std::clamp(progress, 0.0f, 1.0f) * 100.0f);
    _bar->SetVisible(true);
    _bar->SetOpacity(255);
    // Undoes what FadeOut left behind: a fade still running would pull the base's opacity back to
    // 0.
    _base->StopAllActions();
    _base->SetOpacity(static_cast<uint8_t>(BASE_OPACITY));
}

void LoadingAnimation::FadeOut() {
    if (_base != nullptr) {
        _base->StopAllActions();
        _base->RunAction(engine::FadeTo::Create(0.1f, 0));
    }
    if (_bar != nullptr) _bar->SetVisible(false);
    _node->RemoveFromParent();
}

void LoadingAnimation::_Build() {
    engine::Texture2D* logo = engine::TextureCache::Get().GetTextureForKey(LOGO);
    _base = engine::Sprite::CreateWithTexture(logo);
    engine::Sprite* fill = engine::Sprite::CreateWithTexture(logo);
    _bar = engine::ProgressTimer::Create(fill);
    // Both pointers are set or both are null. Update tests _bar alone before using _base, and a
    // null pair makes the next Update try again.
    if (_base == nullptr || _bar == nullptr) {
        _base = nullptr;
        _bar = nullptr;
        return;
    }
    _bar->SetType(engine::ProgressTimer::EType::BAR);
    _bar->SetMidpoint(engine::Vec2(0, 0.5f));
    _bar->SetBarChangeRate(engine::Vec2(1, 0));
    _node->AddChild(_base, 0);
    _node->AddChild(_bar, 1);
    // Centred; landscape: 8% of the safe height (at most the whole width); portrait: at most 30%
    // of the safe width.
    _node->AddLayouts(kvUILayout::create("onscreen", {0.5f, 0.5f}, {0.5f, 0.5f}, {-1, 0.08f}, {1, -1}),
                      kvUILayout::create("onscreen", {0.5f, 0.5f}, {0.5f, 0.5f}, {-1, 1}, {0.3f, -1}));
}
