// Arbitrary bytes as a text table, read for English and French with the game's tag
// replacements: no crash, no overflow, every stored text reachable by its id.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "engine/base/Log.h"
#include "framework/core/kvLoc.h"
#include "game/GameTexts.h"

namespace {

// Exposes the reader's _Load on text held in memory, so that no file is needed.
class FuzzTextParser : public kvTextCSVParser {
public:
    FuzzTextParser() : kvTextCSVParser(false) {}
    int Parse(int language, const std::string& text, std::map<std::string, std::string>& texts) {
        // _Load reads with these three members, so they are set first; _texts borrows the caller's
        // map and is cleared afterwards so that no pointer outlives the call. _language is
        // returned because loading may change it.
        _language = language;
        _column = kvLoc::GetLanguageColumn(language);
        _texts = &texts;
        _Load(text);
        _texts = nullptr;
        return _language;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (engine::SetLogToStderr(false), true);
    (void)quiet;
    // Built once per process; the replacements go in before any table is read.
    static kvLoc* loc = [] {
        kvLoc* l = new kvLoc();
        GameTexts::AddLocReplacements(*l);
        l->SetLanguage(kvLoc::LANGUAGE_ENGLISH);
        return l;
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (int language : {kvLoc::LANGUAGE_ENGLISH, kvLoc::LANGUAGE_FRENCH}) {
        // Entries left by the other language or an earlier input would otherwise be checked as if
        // this pass had stored them.
        loc->_texts.clear();
        FuzzTextParser parser;
        int used = parser.Parse(language, text, loc->_texts);
        if (used != language && used != kvLoc::LANGUAGE_ENGLISH) __builtin_trap();
        for (const auto& entry : loc->_texts) {
            if (entry.first.empty() || loc->GetText(entry.first) != entry.second.c_str()) __builtin_trap();
        }
    }
    loc->ParseLoc(text);
    // Builds the code point with the lowest byte first: 41 00 00 00 in hex gives 0x41. Values past
    // the Unicode range occur too.
    if (size >= 4) {
        kvLoc::HexCodePointToUTF8(uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 |
                                  uint32_t(data[3]) << 24);
    }
    return 0;
}
