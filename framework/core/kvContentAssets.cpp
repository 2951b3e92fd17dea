// Contents backed by the engine's texture, sprite-frame and animation caches.
#include <cstdio>
#include <vector>

#include "engine/actions/ActionInterval.h"
#include "engine/render/AnimationCache.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "framework/core/kvContent.h"
#include "framework/core/kvGame.h"
#include "framework/core/kvGenerics.h"

kvContentTexture2D::kvContentTexture2D(const std::string& name, bool permanent, float loadDuration)
    : kvAsyncContent(name, permanent, loadDuration) {}

// Only starts the load: the state stays in progress until the callback, or LoadUpdate, finds the
// picture there.
void kvContentTexture2D::Load() {
    _loadTime = 0.0f;
    std::string path = _pathFunction ? _pathFunction() : _name;
    _state = STATE_IN_PROGRESS;
    std::weak_ptr<int> token = _Token();
    // A missing file completes too (the cache logs it), so the loader is never held by it.
    engine::TextureCache::Get().AddImageAsync(path, [this, token](engine::Texture2D*) {
        // The token is tested first because an expired one means that `this` is gone and _state
        // must not be read. The state test keeps a late completion from marking an unloaded
        // content as loaded.
        if (!token.expired() && _state == STATE_IN_PROGRESS) {
            _state = STATE_LOADED;
        }
    });
}

void kvContentTexture2D::LoadUpdate(float dt) {
    kvContent::LoadUpdate(dt);
    // A second way to complete: a texture cached under _name ends the wait without the callback.
    if (_state == STATE_IN_PROGRESS && engine::TextureCache::Get().GetTextureForKey(_name) != nullptr) {
        _state = STATE_LOADED;
    }
}

kvContentSpriteFrame::kvContentSpriteFrame(const std::string& plistName, bool permanent, float loadDuration)
    : kvAsyncContent(plistName, permanent, loadDuration) {}

namespace {

const char* const kTag = "kvContent";

// Keeps the final slash, so a file name can be appended directly: "a/b/c.png" gives "a/b/". A path
// without a slash, or an empty one, gives an empty string.
std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

void kvContentSpriteFrame::Load() {
    _loadTime = 0.0f;
    _state = STATE_IN_PROGRESS;
    // A sheet's description and its picture always come from one folder: the "hd/" frames over
    // the base picture (or the reverse) draw every sprite from the wrong place.
    engine::FileUtils& files = engine::FileUtils::Get();
    std::string plist = _name;
    std::string texturePath = kvGenerics::Replace(_name, ".plist", ".png");
    const std::string foundPlist = files.FullPathForFilename(_name);
    const std::string foundPicture = files.FullPathForFilename(texturePath);
    // A picture that was not found has an empty folder, so it also counts as a mismatch. When the
    // description itself is missing, the check is skipped and the plain names are used.
    if (!foundPlist.empty() && FolderOf(foundPlist) != FolderOf(foundPicture)) {
        std::string pair;
        std::vector<std::string> folders;
        // Candidates keep the order of the search paths, with the resource root last, so the first
        // folder holding both files wins. If "hd/" has only the description and the root has both,
        // the pair comes from the root.
        for (const std::string& path : files.GetSearchPaths()) {
            folders.push_back(files.IsAbsolutePath(path) ? path : files.GetResourceRoot() + path);
        }
        folders.push_back(files.GetResourceRoot());
        for (const std::string& folder : folders) {
            if (!files.FullPathForFilename(folder + _name).empty() && !files.FullPathForFilename(folder + texturePath).empty()) {
                pair = folder;
                break;
            }
        }
        if (pair.empty()) {
            engine::LogLevelled(engine::LogLevel::Warning, kTag, "sprite sheet %s: %s has no picture %s beside it",
                                _name.c_str(), foundPlist.c_str(), texturePath.c_str());
            // Counted as loaded although no frames were added, so that a loader waiting on this
            // content can go on.
            _state = STATE_LOADED;
            return;
        }
        engine::LogLevelled(engine::LogLevel::Warning, kTag,
                            "sprite sheet %s: %s and %s are from different folders; using the pair in %s", _name.c_str(),
                            foundPlist.c_str(), foundPicture.empty() ? texturePath.c_str() : foundPicture.c_str(),
                            pair.c_str());
        plist = pair + _name;
        texturePath = pair + texturePath;
    }
    std::weak_ptr<int> token = _Token();
    engine::TextureCache::Get().AddImageAsync(texturePath, [this, token, plist](engine::Texture2D* texture) {
        if (token.expired() || _state != STATE_IN_PROGRESS) {
            return;
        }
        // Frames are added only once their texture has arrived. Without a texture the content
        // still completes, but adds no frames.
        if (texture != nullptr) {
            engine::SpriteFrameCache::Get().AddSpriteFramesWithFile(plist, texture);
        }
        _state = STATE_LOADED;
    });
}

kvContentAnimation::kvContentAnimation(const std::string& name, float speed, bool fullPrefix, bool pingPong,
                                       bool permanent)
    : kvContent(name, permanent, 0.0f), _speed(speed), _fullPrefix(fullPrefix), _pingPong(pingPong) {}

kvContentAnimation::~kvContentAnimation() = default;

// Folders are dropped, so "fx/stars" is cached as "stars". Contents whose names end in the same
// part therefore share one cache name.
std::string kvContentAnimation::GetAnimationName() const {
    std::vector<std::string> parts;
    kvGenerics::SplitWithDelim(_name, '/', parts);
    return parts.empty() ? _name : parts.back();
}

std::string kvContentAnimation::_FrameName(int index) const {
    // Sized from the name, so no name is too long for it.
    std::vector<char> text(2 * _name.size() + 32);
    // For the name "stars" and index 7 this gives "stars/stars_0007.png", or "stars_0007.png" with
    // _fullPrefix; with _threeDigits the number is 007.
    const char* format = _fullPrefix ? (_threeDigits ? "%s_%03d.png" : "%s_%04d.png")
                                     : (_threeDigits ? "%s/%s_%03d.png" : "%s/%s_%04d.png");
    if (_fullPrefix) {
        std::snprintf(text.data(), text.size(), format, _name.c_str(), index);
    } else {
        std::snprintf(text.data(), text.size(), format, _name.c_str(), _name.c_str(), index);
    }
    return text.data();
}

engine::SpriteFrame* kvContentAnimation::_FindFrame(int index) const {
    return engine::SpriteFrameCache::Get().GetSpriteFrameByName(_FrameName(index));
}

// Collects frames from the sprite-frame cache until a number is missing, so the sheets holding
// them must be loaded first. Frames 0, 1 and 3 give an animation of two frames, as the search ends
// at 2.
void kvContentAnimation::Load() {
    _loadTime = 0.0f;
    std::vector<engine::SpriteFrame*> frames;
    int index = 0;
    int step = 1;
    while (true) {
        engine::SpriteFrame* frame = _FindFrame(index);
        if (frame == nullptr && index == 0) {
            if (_threeDigits) {
                break;
            }
            // Frame 0 is tried once more with three digits. The flag is what ends the loop when
            // that fails too.
            _threeDigits = true;
            continue;
        }
        if (frame != nullptr) {
            frames.push_back(frame);
            index += step;
            continue;
        }
        // Index 1 is reached only right after frame 0, so the step is chosen once. With frames 0,
        // 2, 4 the step becomes 2; with 0, 4, 8 both 1 and 2 are missing and it becomes 4.
        if (index == 1) {
            // The animation may use every second (or fourth) frame number.
            index = 2;
            step = 2;
            if (_FindFrame(2) != nullptr) {
                continue;
            }
            if (_FindFrame(4) == nullptr && !kvGame::_googleplay_instant) {
                KV_LOG("kvContent", "only one frame? invalid");
            }
            index = 4;
            step = 4;
            continue;
        }
        break;
    }
    if (frames.empty()) {
        KV_LOG("kvContent", "no frames for this anim");
    }
    // Adds the inner frames in reverse: 0 1 2 3 becomes 0 1 2 3 2 1. The end frames are not
    // repeated, so a looping animation does not hold them twice. Fewer than three frames have no
    // inner frame to add, and count - 2 would wrap below two.
    if (_pingPong && frames.size() >= 3) {
        const size_t count = frames.size();
        for (size_t i = count - 2; i >= 1; --i) {
            frames.push_back(frames[i]);
        }
    }
    _step = step;
    // A larger step lengthens each frame's delay to make up for the skipped numbers: step 2 at
    // speed 1 gives 2/60 s. A speed of zero or less gives no delay instead of a division by zero.
    float delay = _speed > 0.0f ? static_cast<float>(step) / (_speed * 60.0f) : 0.0f;
    _animation = engine::RefPtr<engine::Animation>::Adopt(new engine::Animation(frames, delay));
    engine::AnimationCache::Get().AddAnimation(_animation.Get(), GetAnimationName());
    _state = STATE_LOADED;
}

// Only the cache entry is removed. _animation keeps its reference, so GetAnimation still returns
// the last one built until another Load replaces it or the content is destroyed.
void kvContentAnimation::Unload() {
    engine::AnimationCache::Get().RemoveAnimation(GetAnimationName());
    kvContent::Unload();
}
