/*
 * Connects the game's tags and text keys to the localization. The tags turn into colour tags or
 * single glyphs when texts are read, while the lookup runs each time the model asks for a name.
 */
#include "game/GameTexts.h"

#include <cstdio>
#include <string>

#include "framework/core/kvLoc.h"
#include "game/model/LevelConfig.h"

namespace {

// Two hex digits per channel, for values 0 to 255: (100, 255, 100) gives "<color=#64ff64>".
std::string ColorTag(int r, int g, int b) {
    char tag[32];
    std::snprintf(tag, sizeof(tag), "<color=#%02x%02x%02x>", r, g, b);
    return tag;
}

struct IconTag {
    const char* tag;
    unsigned codepoint;
};

// Glyphs drawn into the game's fonts at these code points.
const IconTag kIcons[] = {
    {"<iconhint>", 0x0089},    {"<iconok>", 0x20CB},       {"<iconnok>", 0x20CC},
    {"<gpgupload>", 0x0082},   {"<iconach>", 0x008A},      {"<iconlead>", 0x20D0},
    {"<twobridges>", 0x20D1},  {"<threebridges>", 0x20D2}, {"<diag>", 0x20D3},
    {"<nodiag>", 0x20D4},
};

}  // namespace

namespace GameTexts {

void AddLocReplacements(kvLoc& loc) {
    // Each closing tag becomes the same "</color>", so the label sees only one kind of colour tag.
    loc.AddReplacement("<hint>", "<color=#19aeff>", false);
    loc.AddReplacement("</hint>", "</color>", false);
    loc.AddReplacement("<role>", "<color=#0aab9c>", false);
    loc.AddReplacement("</role>", "</color>", false);
    loc.AddReplacement("<helper>", ColorTag(100, 255, 100), false);
    loc.AddReplacement("<error>", ColorTag(255, 150, 150), false);
    loc.AddReplacement("</error>", "</color>", false);
    loc.AddReplacement("</act>", "</color>", false);
    loc.AddReplacement("</helper>", "</color>", false);
    // Icons are wrapped in white so that they keep their own colours inside a tinted label.
    for (const IconTag& icon : kIcons) {
        // The glyph travels as UTF-8 text: 0x20D1 becomes the three bytes E2 83 91.
        loc.AddReplacement(icon.tag, kvLoc::HexCodePointToUTF8(icon.codepoint), true);
    }
}

void InstallTextLookup() {
    // kvLoc::Get is read at each lookup, not at installation, so this may run before the
    // localization exists.
    LevelConfig::SetTextLookup([](const std::string& key) {
        return kvLoc::Get != nullptr ? std::string(kvLoc::Get->GetText(key)) : key;
    });
}

std::string FormatInts(const std::string& text, std::initializer_list<int> values) {
    return kvLoc::FormatInts(text, values);
}

}  // namespace GameTexts
