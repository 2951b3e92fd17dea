#pragma once
// Packs named pictures into sprite sheets and writes them as property lists of format 2, the one
// the engine's sprite-frame cache reads with "frame", "offset", "sourceSize" and "rotated" keys.
// Frames may be trimmed to their opaque box; the untrimmed size and the offset of the trimmed
// box's centre (y up) keep them drawing exactly where the whole picture would.
#include <string>
#include <vector>

#include "tools/artbuilder/Canvas.h"

namespace artbuilder {

struct SheetInput {
    std::string name;
    Picture picture;
    bool trim = false;
};

struct PlacedFrame {
    std::string name;
    Box rect;        // in the sheet, top-left origin
    Box source;      // trimmed box within the untrimmed picture
    int sourceWidth = 0, sourceHeight = 0;
};

struct Sheet {
    std::string textureFile;  // e.g. "1_0.png", relative to the property list's folder
    Picture page;
    std::vector<PlacedFrame> frames;  // in name order
};

// Skyline packing, tallest frames first (ties by width, then name), `padding` transparent pixels
// around each frame, each page at most maxSide × maxSide: of the widths within 5 % of the smallest
// page, the one whose picture compresses best. Frames that do not fit go to the next page ("%s_%d").
// False with `error` set when one frame alone is larger than a page.
bool PackSheets(std::vector<SheetInput> inputs, const std::string& prefix, int maxSide, int padding,
                std::vector<Sheet>& sheets, std::string& error);

std::string PlistText(const Sheet& sheet);

}  // namespace artbuilder
