#include "engine/render/AnimationCache.h"

#include "engine/actions/ActionInterval.h"

namespace engine {

AnimationCache& AnimationCache::Get() {
    static AnimationCache cache;
    return cache;
}

AnimationCache::~AnimationCache() { RemoveAll(); }

void AnimationCache::AddAnimation(Animation* animation, const std::string& name) {
    if (!animation) return;
    animation->Retain();
    auto it = _animations.find(name);
    if (it != _animations.end()) it->second->Release();
    _animations[name] = animation;
}

Animation* AnimationCache::GetAnimation(const std::string& name) const {
    auto it = _animations.find(name);
    return it == _animations.end() ? nullptr : it->second;
}

void AnimationCache::RemoveAnimation(const std::string& name) {
    auto it = _animations.find(name);
    if (it == _animations.end()) return;
    it->second->Release();
    _animations.erase(it);
}

void AnimationCache::RemoveAll() {
    for (auto& entry : _animations) entry.second->Release();
    _animations.clear();
}

}  // namespace engine
