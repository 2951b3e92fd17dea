/*
 * Draws small images pixel by pixel: one helper allocates a transparent buffer, another writes
 * single pixels, and the public functions decide each pixel's colour and alpha from its
 * coordinates.
 */
#include "samples/showcase/ShowcaseImages.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace showcase {

namespace {
Pixels Blank(int w, int h) {
    Pixels p;
    p.width = w;
    p.height = h;
    p.rgba.assign(size_t(w) * size_t(h) * 4, 0);
    return p;
}
// Needs x and y inside the image, which the callers' loops ensure.
void Put(Pixels& p, int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    uint8_t* q = &p.rgba[(size_t(y) * size_t(p.width) + size_t(x)) * 4];
    q[0] = r; q[1] = g; q[2] = b; q[3] = a;
}
}  // namespace

Pixels Checker(int cell, uint8_t r0, uint8_t g0, uint8_t b0, uint8_t r1, uint8_t g1, uint8_t b1) {
    Pixels p = Blank(cell * 2, cell * 2);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            // With 16-pixel cells, pixel (20, 5) is in cell (1, 0); the odd sum gives it the
            // second colour.
            bool first = ((x / cell) + (y / cell)) % 2 == 0;
            if (first) Put(p, x, y, r0, g0, b0, 255);
            else Put(p, x, y, r1, g1, b1, 255);
        }
    return p;
}

Pixels WhiteSquare(int size) {
    Pixels p = Blank(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            bool edge = x == 0 || y == 0 || x == size - 1 || y == size - 1;
            Put(p, x, y, 255, 255, 255, edge ? 128 : 255);
        }
    return p;
}

Pixels Panel(int size, int border, uint8_t shade) {
    Pixels p = Blank(size, size);
    float radius = float(border) * 1.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Distance outside the rounded rectangle's inner corner circle.
            float cx = std::clamp(float(x) + 0.5f, radius, float(size) - radius);
            // Clamping pulls the pixel centre to the nearest point of the inner rectangle, so d is
            // 0 inside it and one formula covers edges and corners.
            float cy = std::clamp(float(y) + 0.5f, radius, float(size) - radius);
            float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy);
            // Skipped pixels keep the transparent black of the blank buffer.
            if (d > radius) continue;
            // Fades over the last pixel. For size 48 and border 6 the radius is 9: pixel (24, 0)
            // has d = 8.5, so alpha is 0.5, stored as 127.
            float alpha = std::clamp(radius - d, 0.0f, 1.0f);
            bool rim = d > radius - float(border) || x < border / 2 || y < border / 2;
            uint8_t v = rim ? uint8_t(shade / 3) : shade;
            Put(p, x, y, v, v, uint8_t(std::min(255, v + 20)), uint8_t(alpha * 255));
        }
    return p;
}

Pixels Bar(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    Pixels p = Blank(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            bool top = y < height / 2;
            // The cap stops a bright channel from wrapping: 250 + 40 becomes 255, not 34.
            Put(p, x, y, uint8_t(top ? std::min(255, r + 40) : r), uint8_t(top ? std::min(255, g + 40) : g),
                uint8_t(top ? std::min(255, b + 40) : b), 255);
        }
    return p;
}

}  // namespace showcase
}  // namespace engine
