/*
 * Maps names to animations in one process-wide table.
 */
#include "engine/render/AnimationCache.h"

#include "engine/actions/ActionInterval.h"

namespace engine {

AnimationCache& AnimationCache::Get() {
    static AnimationCache cache;
    return cache;
}

AnimationCache::~AnimationCache() { RemoveAll(); }

void AnimationCache::AddAnimation(Animation* animation, const std::string& name) {
    // Null leaves an existing entry under this name in place.
    if (!animation) return;
    _animations[name].Reset(animation);
}

// The pointer is borrowed; retain it to keep it past a removal or replacement of its entry.
Animation* AnimationCache::GetAnimation(const std::string& name) const {
    auto it = _animations.find(name);
    return it == _animations.end() ? nullptr : it->second.Get();
}

void AnimationCache::RemoveAnimation(const std::string& name) {
    auto it = _animations.find(name);
    if (it == _animations.end()) return;
    _animations.erase(it);
}

void AnimationCache::RemoveAll() { _animations.clear(); }

}  // namespace engine
