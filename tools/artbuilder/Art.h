#pragma once
// The game's images as vector drawings: every sprite frame of the sheets, the tiling textures,
// the maker's logo and the title images. Each drawing is made in design units (one unit is one
// screen pixel at the reference size) and rendered at a density: 1 for the base set, and for the
// images that the screens measure and scale as a whole, 2 in the "hd/" set.
#include <functional>
#include <string>
#include <vector>

#include "tools/artbuilder/Canvas.h"

namespace artbuilder {

enum class EArtKind {
    FRAME,    // sprite frame of the sheets "1_%d.plist"
    TILING,   // texture repeated in both directions: its opposite edges continue each other
    TEXTURE,  // a texture of its own
};

struct ArtImage {
    std::string name;  // frame name, or file name under the resource folder
    EArtKind kind;
    int width, height;  // design units
    bool trim;          // frames only: stored trimmed to their opaque box
    bool scalable;      // drawn at density 2 in the "hd/" set; otherwise the same picture there
    bool tintable;      // drawn in greys for the game to tint (shown tinted on the contact sheet)
    std::function<void(cairo_t*)> draw;
};

// The typeface for titles, the logo and the digits of the tutorial pictures (Debian's
// fonts-dejavu-core). False when it cannot be read.
bool SetTypeface(const std::string& ttfPath, std::string& error);

const std::vector<ArtImage>& AllArt();
// The program's icon, drawn on APP_ICON_SIZE × APP_ICON_SIZE design units.
constexpr int APP_ICON_SIZE = 512;
// The sizes written under icons/hicolor (the desktop's menus and the page's manifest use them).
constexpr int APP_ICON_SIZES[] = {16, 22, 24, 32, 48, 64, 128, 192, 256, 512};
void DrawAppIcon(cairo_t* cr);
Picture Render(const ArtImage& image, double density);

}  // namespace artbuilder
