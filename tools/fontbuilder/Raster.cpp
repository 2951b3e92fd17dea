/*
 * Stores a shape as a list of primitives and turns it into pixels by testing points against that
 * list. The adding methods only append and return the shape, so calls can be chained. Render asks
 * Contains about a grid of points in each pixel, and Contains replays the list in order through
 * _Hit.
 */
#include "tools/fontbuilder/Raster.h"

#include <algorithm>
#include <cmath>

namespace fontbuilder {

Shape& Shape::Circle(double cx, double cy, double r, Op op) {
    // The meaning of the six numbers depends on the kind: _Hit reads them back by position, so a
    // change of order here must be made there too.
    _primitives.push_back({Kind::CIRCLE, op, {cx, cy, r, 0, 0, 0}, {}});
    return *this;
}

Shape& Shape::Ring(double cx, double cy, double outer, double inner, Op op) {
    _primitives.push_back({Kind::RING, op, {cx, cy, outer, inner, 0, 0}, {}});
    return *this;
}

Shape& Shape::Capsule(double x0, double y0, double x1, double y1, double r, Op op) {
    _primitives.push_back({Kind::CAPSULE, op, {x0, y0, x1, y1, r, 0}, {}});
    return *this;
}

Shape& Shape::RoundRect(double x0, double y0, double x1, double y1, double r, Op op) {
    // Sorting the corners lets callers pass them in either order; the bounds test in _Hit needs
    // the smaller one first.
    _primitives.push_back({Kind::ROUNDRECT, op, {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1),
                                                 std::max(y0, y1), r, 0},
                           {}});
    return *this;
}

Shape& Shape::Polygon(std::vector<Point> points, Op op) {
    _primitives.push_back({Kind::POLYGON, op, {0, 0, 0, 0, 0, 0}, std::move(points)});
    return *this;
}

bool Shape::_Hit(const Primitive& p, double x, double y) {
    const double* a = p.a;
    switch (p.kind) {
        case Kind::CIRCLE: {
            double dx = x - a[0], dy = y - a[1];
            return dx * dx + dy * dy <= a[2] * a[2];
        }
        case Kind::RING: {
            double d2 = (x - a[0]) * (x - a[0]) + (y - a[1]) * (y - a[1]);
            return d2 <= a[2] * a[2] && d2 >= a[3] * a[3];
        }
        case Kind::CAPSULE: {
            double vx = a[2] - a[0], vy = a[3] - a[1];
            double len2 = vx * vx + vy * vy;
            // Position of the nearest point on the segment, clamped to its ends, which is what
            // makes them round. A segment of zero length takes t = 0 and becomes a plain disc
            // instead of dividing by zero.
            double t = len2 > 0 ? std::clamp(((x - a[0]) * vx + (y - a[1]) * vy) / len2, 0.0, 1.0) : 0.0;
            double dx = x - (a[0] + t * vx), dy = y - (a[1] + t * vy);
            return dx * dx + dy * dy <= a[4] * a[4];
        }
        case Kind::ROUNDRECT: {
            if (x < a[0] || x > a[2] || y < a[1] || y > a[3]) return false;
            // Caps the radius at half the shorter side so opposite corners cannot overlap. With
            // radius 0, dx and dy are both 0 for any point within the bounds, so the whole box
            // counts.
            double r = std::min({a[4], (a[2] - a[0]) * 0.5, (a[3] - a[1]) * 0.5});
            double dx = std::max(std::max(a[0] + r - x, x - (a[2] - r)), 0.0);
            double dy = std::max(std::max(a[1] + r - y, y - (a[3] - r)), 0.0);
            return dx * dx + dy * dy <= r * r;
        }
        case Kind::POLYGON: {
            bool inside = false;
            const auto& pts = p.points;
            for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
                // Counts the edges crossed by a ray going right from the point. The uneven
                // comparison counts a shared vertex once, skips horizontal edges and so keeps the
                // divisor from being zero.
                if ((pts[i].y > y) != (pts[j].y > y) &&
                    x < (pts[j].x - pts[i].x) * (y - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x)
                    inside = !inside;
            }
            return inside;
        }
    }
    return false;
}

bool Shape::Contains(double x, double y) const {
    bool inside = false;
    for (const Primitive& p : _primitives) {
        // Skips a primitive that cannot change the answer: an addition when the point is already
        // inside, a cut when it is outside. The last one that hits decides.
        if (p.op == Op::ADD ? inside : !inside) continue;
        if (_Hit(p, x, y)) inside = p.op == Op::ADD;
    }
    return inside;
}

Bitmap Shape::Render(int size, int samples) const {
    Bitmap bm;
    if (size <= 0 || samples <= 0) return bm;
    bm.width = bm.height = size;
    bm.alpha.assign(static_cast<size_t>(size) * size, 0);
    const int total = samples * samples;
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            // Samples sit at the centres of sub-cells, so none falls on the pixel's own border.
            int hits = 0;
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx)
                    if (Contains((px + (sx + 0.5) / samples) / size, (py + (sy + 0.5) / samples) / size)) ++hits;
            // Rounds to the nearest level. With 16 samples a side, 128 hits of 256 give (32640 +
            // 128) / 256 = 128, and all 256 give 255.
            bm.alpha[static_cast<size_t>(py) * size + px] = static_cast<uint8_t>((hits * 255 + total / 2) / total);
        }
    return bm;
}

}  // namespace fontbuilder
