#pragma once
// A tiny vector rasteriser for the icon glyphs: a shape is an ordered list of filled primitives in
// a unit square (x right, y down), each one adding to or cutting from what came before, rendered
// to an 8-bit coverage bitmap by supersampling.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fontbuilder {

struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> alpha;  // row by row, top row first

    uint8_t At(int x, int y) const { return alpha[static_cast<size_t>(y) * width + x]; }
};

struct Point {
    double x, y;
};

class Shape {
public:
    enum class Op { ADD, CUT };

    Shape& Circle(double cx, double cy, double r, Op op = Op::ADD);
    // Circle with a hole; only the ring itself is touched.
    Shape& Ring(double cx, double cy, double outer, double inner, Op op = Op::ADD);
    // A thick segment with round ends (radius r).
    Shape& Capsule(double x0, double y0, double x1, double y1, double r, Op op = Op::ADD);
    // Box from (x0, y0) to (x1, y1) with corner radius r.
    Shape& RoundRect(double x0, double y0, double x1, double y1, double r, Op op = Op::ADD);
    // Any simple polygon (even-odd rule).
    Shape& Polygon(std::vector<Point> points, Op op = Op::ADD);

    bool Contains(double x, double y) const;
    // Renders the unit square into size × size pixels with samples × samples points per pixel.
    Bitmap Render(int size, int samples = 16) const;

private:
    enum class Kind { CIRCLE, RING, CAPSULE, ROUNDRECT, POLYGON };
    struct Primitive {
        Kind kind;
        Op op;
        double a[6];
        std::vector<Point> points;
    };
    static bool _Hit(const Primitive& p, double x, double y);
    std::vector<Primitive> _primitives;
};

}  // namespace fontbuilder
