// Contents backed by the engine's texture and sprite-frame caches.
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "framework/core/kvContent.h"
#include "framework/core/kvGenerics.h"

kvContentTexture2D::kvContentTexture2D(const std::string& name, bool permanent, float loadDuration)
    : kvAsyncContent(name, permanent, loadDuration) {}

void kvContentTexture2D::Load() {
    _loadTime = 0.0f;
    std::string path = _pathFunction ? _pathFunction() : _name;
    _state = STATE_IN_PROGRESS;
    std::weak_ptr<int> token = _Token();
    // A missing file completes too (the cache logs it), so the loader is never held by it.
    engine::TextureCache::Get().AddImageAsync(path, [this, token](engine::Texture2D*) {
        if (!token.expired() && _state == STATE_IN_PROGRESS) {
            _state = STATE_LOADED;
        }
    });
}

void kvContentTexture2D::LoadUpdate(float dt) {
    kvContent::LoadUpdate(dt);
    if (_state == STATE_IN_PROGRESS && engine::TextureCache::Get().GetTextureForKey(_name) != nullptr) {
        _state = STATE_LOADED;
    }
}

kvContentSpriteFrame::kvContentSpriteFrame(const std::string& plistName, bool permanent, float loadDuration)
    : kvAsyncContent(plistName, permanent, loadDuration) {}

void kvContentSpriteFrame::Load() {
    _loadTime = 0.0f;
    _state = STATE_IN_PROGRESS;
    std::string texturePath = kvGenerics::Replace(_name, ".plist", ".png");
    std::weak_ptr<int> token = _Token();
    engine::TextureCache::Get().AddImageAsync(texturePath, [this, token](engine::Texture2D* texture) {
        if (token.expired() || _state != STATE_IN_PROGRESS) {
            return;
        }
        if (texture != nullptr) {
            engine::SpriteFrameCache::Get().AddSpriteFramesWithFile(_name, texture);
        }
        _state = STATE_LOADED;
    });
}
