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
Picture Render(const ArtImage& image, double density);

}  // namespace artbuilder
