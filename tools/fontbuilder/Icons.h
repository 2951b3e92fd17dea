#pragma once
// The icon glyphs the game's texts place with their tags, and the reference icon whose advance
// sizes popups. Each is a white shape in a square, tinted by the label colour.
#include <cstdint>
#include <vector>

#include "tools/fontbuilder/Raster.h"

namespace fontbuilder {

enum IconCode : uint32_t {
    ICON_REFERENCE = 0x0080,
    ICON_CLOUD_UPLOAD = 0x0082,
    ICON_HINT = 0x0089,
    ICON_ACHIEVEMENT = 0x008A,
    ICON_OK = 0x20CB,
    ICON_NOT_OK = 0x20CC,
    ICON_LEADERBOARD = 0x20D0,
    ICON_TWO_BRIDGES = 0x20D1,
    ICON_THREE_BRIDGES = 0x20D2,
    ICON_DIAGONAL = 0x20D3,
    ICON_NO_DIAGONAL = 0x20D4,
};

// Every icon code point, ascending.
const std::vector<uint32_t>& AllIcons();
bool IsIcon(uint32_t codePoint);
// The icon drawn in the unit square; false for a code point that is not an icon.
bool IconShape(uint32_t codePoint, Shape& out);

}  // namespace fontbuilder
