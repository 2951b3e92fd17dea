#pragma once
// Straight-alpha RGBA pictures drawn with Cairo, their PNG bytes, and the small pixel helpers the
// sheet packer and the tests share. Everything here is deterministic: the same drawing gives the
// same bytes on every run.
#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

namespace artbuilder {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // row by row, top row first, straight (not premultiplied) alpha

    Picture() = default;
    Picture(int w, int h) : width(w), height(h), rgba(size_t(w) * size_t(h) * 4, 0) {}
    Rgba At(int x, int y) const {
        const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    void Set(int x, int y, Rgba c) {
        uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = c.a;
    }
};

// A Cairo surface of width × height pixels whose drawing space is scaled by `density`, so one
// drawing serves every resolution. Antialiasing is Cairo's default gray coverage.
class Canvas {
public:
    Canvas(int width, int height, double density);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* Cr() const { return _cr; }
    Picture ToPicture();

private:
    cairo_surface_t* _surface;
    cairo_t* _cr;
};

// PNG bytes with fixed settings (RGBA, compression 9, no time or text chunks).
bool EncodePng(const Picture& picture, std::vector<uint8_t>& out);
bool DecodePng(const std::vector<uint8_t>& bytes, Picture& out);

// Smallest rectangle holding every pixel whose alpha is not 0; (0, 0, 0, 0) for an empty picture.
struct Box {
    int x = 0, y = 0, w = 0, h = 0;
};
Box OpaqueBox(const Picture& picture);
Picture Crop(const Picture& picture, const Box& box);
void Blit(Picture& into, const Picture& from, int x, int y);
// Source-over blend of `from` onto `into` at (x, y), `from` multiplied by `tint` first.
void Composite(Picture& into, const Picture& from, int x, int y, Rgba tint = {255, 255, 255, 255});

}  // namespace artbuilder
