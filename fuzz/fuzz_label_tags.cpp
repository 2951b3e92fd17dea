// Arbitrary text through the rich label's colour-tag conversion: no crash, no read past the text,
// and the tag-free result is valid UTF-8 no longer than the input allows.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/Label.h"
#include "engine/base/Log.h"
#include "framework/ui/kvLabel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (engine::SetLogToStderr(false), true);
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    kvLabel::LetterColors colors;
    const std::string plain = kvLabel::ConvertColors(text, colors, engine::Color3B(1, 2, 3));
    std::vector<uint32_t> codes;
    if (!engine::DecodeUtf8(plain, codes)) __builtin_trap();
    // Each invalid byte may grow to the three bytes of U+FFFD; tags only ever shrink the text.
    if (plain.size() > 3 * size) __builtin_trap();
    return 0;
}
