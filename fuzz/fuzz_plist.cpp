// Sprite-sheet descriptions from arbitrary bytes: the reader and the frame registration must log
// and give up, never crash or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/internal/PlistParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static engine::Texture2D* texture = [] {
        engine::SetLogToStderr(false);
        return new engine::Texture2D(std::vector<uint8_t>(4, 255), 1, 1);
    }();
    engine::PlistValue root;
    if (engine::PlistParser::Parse(reinterpret_cast<const char*>(data), size, root, "fuzz.plist") && root.IsDict()) {
        engine::SpriteFrameCache::Get().AddSpriteFramesWithDictionary(root, texture, "fuzz.plist");
        engine::SpriteFrameCache::Get().RemoveSpriteFrames();
    }
    return 0;
}
