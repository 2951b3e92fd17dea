#include "engine/platform/FreshStart.h"

#include "engine/base/Ref.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/AnimationCache.h"
#include "engine/render/BMFont.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

namespace engine {

void FreshStart() {
    TextureCache& textures = TextureCache::Get();
    textures.WaitForAsyncDecodes();
    textures.UnbindAllImagesAsync();
    // Runs the main-thread queue, so the finished decodes land in the cache before it is emptied.
    Director::Get().Reset();
    // Users before what they use: animations hold frames, frames and fonts hold textures.
    AnimationCache::Get().RemoveAll();
    SpriteFrameCache::Get().RemoveSpriteFrames();
    BMFontCache::Get().RemoveAll();
    textures.RemoveAllTextures();
    textures.SetScheduler(nullptr);
    AudioEngine::End();
    AutoreleasePool::Get().Drain();
    FileUtils::Get().Reset();
}

}  // namespace engine
