// Bitmap-font descriptions from arbitrary bytes: bad lines are logged and skipped, unusable
// files give no font, and nothing crashes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/render/BMFont.h"
#include "engine/base/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (engine::SetLogToStderr(false), true);
    (void)quiet;
    std::string text(reinterpret_cast<const char*>(data), size);
    if (engine::BMFont* font = engine::BMFont::Parse(text, "fonts/fuzz.fnt")) {
        for (const auto& entry : font->GetChars()) font->GetKerning(entry.first, entry.first + 1);
        font->Release();
    }
    return 0;
}
