#pragma once
// The few images the engine showcase needs, drawn in code (straight-alpha RGBA8, top row first).
#include <cstdint>
#include <vector>

namespace engine {
namespace showcase {

struct Pixels {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
};

// Two-colour checker of 2 x 2 cells, each `cell` pixels: tiles seamlessly when wrapped.
Pixels Checker(int cell, uint8_t r0, uint8_t g0, uint8_t b0, uint8_t r1, uint8_t g1, uint8_t b1);
// A white square with a one-pixel soft edge, for tinting.
Pixels WhiteSquare(int size);
// A rounded panel: dark border `border` pixels wide around a lighter inside (nine-slice source).
Pixels Panel(int size, int border, uint8_t shade);
// A horizontal bar with a lighter top half, for the progress bar.
Pixels Bar(int width, int height, uint8_t r, uint8_t g, uint8_t b);

}  // namespace showcase
}  // namespace engine
