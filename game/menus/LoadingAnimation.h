#pragma once
// The loading screen: the maker's logo filling in full colour from left to right over a faint copy
// of itself as the contents load. Built once the logo texture is in the cache, reused for every
// game-mode switch.
#include "engine/base/RefPtr.h"
#include "framework/core/kvLoadingAnimation.h"

class kvUILayoutableNode;

namespace engine {
class ProgressTimer;
class Sprite;
}  // namespace engine

class LoadingAnimation : public kvLoadingAnimation {
public:
    static constexpr const char* LOGO = "kelvara.png";
    static constexpr float BASE_OPACITY = 80;

    LoadingAnimation();
    ~LoadingAnimation() override;
    LoadingAnimation(const LoadingAnimation&) = delete;
    LoadingAnimation& operator=(const LoadingAnimation&) = delete;

    void FadeIn() override;
    void Update(float progress) override;
    void FadeOut() override;

    kvUILayoutableNode* GetNode() const { return _node.Get(); }
    engine::Sprite* GetBase() const { return _base; }
    engine::ProgressTimer* GetBar() const { return _bar; }

private:
    void _Build();

    engine::RefPtr<kvUILayoutableNode> _node;
    engine::Sprite* _base = nullptr;
    engine::ProgressTimer* _bar = nullptr;
};
