#pragma once
// Frame animations by name.
#include <map>
#include <string>

#include "engine/base/RefPtr.h"

namespace engine {

class Animation;

class AnimationCache {
public:
    static AnimationCache& Get();
    // Retains the animation; a second one under the same name replaces the first.
    void AddAnimation(Animation* animation, const std::string& name);
    // Null when there is none (callers probe names).
    Animation* GetAnimation(const std::string& name) const;
    void RemoveAnimation(const std::string& name);
    void RemoveAll();
    size_t GetCount() const { return _animations.size(); }
    ~AnimationCache();

private:
    AnimationCache() = default;
    std::map<std::string, RefPtr<Animation>> _animations;
};

}  // namespace engine
