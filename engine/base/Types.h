/*
 * Small structs with public fields, whose comparisons are exact, field by field, with no tolerance
 * for float rounding. Rect is built from Vec2 and Size; AffineTransform maps points and, by way of
 * Rect::Enclosing, whole rectangles. The named constants are declared inside their struct and
 * defined after it, since a struct is still incomplete within its own body.
 */
#pragma once
// Plain value types shared by every engine module: points, sizes, rectangles, colours, transforms.
#include <cmath>
#include <cstdint>

namespace engine {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    Vec2 operator-() const { return {-x, -y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(const Vec2& o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(const Vec2& o) { x -= o.x; y -= o.y; return *this; }
    Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Vec2& o) const { return !(*this == o); }
    float Length() const { return std::sqrt(x * x + y * y); }
    float LengthSquared() const { return x * x + y * y; }
    float Dot(const Vec2& o) const { return x * o.x + y * o.y; }
    // Positive when o lies counterclockwise of this vector with y pointing up: (1, 0) with (0, 1)
    // gives 1, the reverse -1. Zero means parallel.
    float Cross(const Vec2& o) const { return x * o.y - y * o.x; }
    float Distance(const Vec2& o) const { return (*this - o).Length(); }
    // A zero vector has no direction and comes back as zero instead of dividing by zero; (3, 4)
    // has length 5 and gives (0.6, 0.8).
    Vec2 Normalized() const { float l = Length(); return l > 0 ? Vec2(x / l, y / l) : Vec2(); }
    static const Vec2 ZERO;
    static const Vec2 ANCHOR_MIDDLE;
};
inline constexpr Vec2 Vec2::ZERO{0, 0};
inline constexpr Vec2 Vec2::ANCHOR_MIDDLE{0.5f, 0.5f};

struct Size {
    float width = 0, height = 0;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    bool operator!=(const Size& o) const { return !(*this == o); }
    Size operator*(float s) const { return {width * s, height * s}; }
    static const Size ZERO;
};
inline constexpr Size Size::ZERO{0, 0};

struct Rect {
    Vec2 origin;
    Size size;
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}
    float GetMinX() const { return origin.x; }
    float GetMaxX() const { return origin.x + size.width; }
    float GetMidX() const { return origin.x + size.width * 0.5f; }
    float GetMinY() const { return origin.y; }
    float GetMaxY() const { return origin.y + size.height; }
    float GetMidY() const { return origin.y + size.height * 0.5f; }
    // Bounds inclusive, as touch tests expect a finger on the edge to count.
    bool ContainsPoint(const Vec2& p) const {
        // A rectangle of zero size still contains its origin; one with a negative width or height
        // contains nothing.
        return p.x >= GetMinX() && p.x <= GetMaxX() && p.y >= GetMinY() && p.y <= GetMaxY();
    }
    bool IntersectsRect(const Rect& r) const {
        // Looks for a gap on either axis and negates the answer, so rectangles that only touch
        // count as overlapping: one ending at x = 10 meets one starting at 10.
        return !(GetMaxX() < r.GetMinX() || r.GetMaxX() < GetMinX() || GetMaxY() < r.GetMinY() ||
                 r.GetMaxY() < GetMinY());
    }
    bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
    bool operator!=(const Rect& o) const { return !(*this == o); }
    // The smallest rectangle holding the four corners of a transformed or drawn quad.
    static Rect Enclosing(const Vec2 (&corners)[4]);
    static const Rect ZERO;
};
inline constexpr Rect Rect::ZERO{0, 0, 0, 0};

struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr Color3B() = default;
    constexpr Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
    bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Color3B& o) const { return !(*this == o); }
    static const Color3B WHITE, BLACK, RED, GREEN, BLUE;
};
inline constexpr Color3B Color3B::WHITE{255, 255, 255};
inline constexpr Color3B Color3B::BLACK{0, 0, 0};
inline constexpr Color3B Color3B::RED{255, 0, 0};
inline constexpr Color3B Color3B::GREEN{0, 255, 0};
inline constexpr Color3B Color3B::BLUE{0, 0, 255};

struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr Color4B() = default;
    constexpr Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr Color4B(Color3B c, uint8_t a_) : r(c.r), g(c.g), b(c.b), a(a_) {}
    bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color4B& o) const { return !(*this == o); }
};

struct Color4F {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color4F() = default;
    constexpr Color4F(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    // Not explicit, so a Color4B can be passed where a Color4F is expected. Bytes 0 to 255 map to
    // 0 to 1: 51 becomes 0.2.
    constexpr Color4F(Color4B c) : r(c.r / 255.f), g(c.g / 255.f), b(c.b / 255.f), a(c.a / 255.f) {}
    bool operator==(const Color4F& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vec2 Apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // this applied after `inner`: (this ∘ inner)(p) = this(inner(p)).
    AffineTransform Concat(const AffineTransform& inner) const {
        // The order matters: a move by (10, 0) around a scale by 2 takes (1, 1) to (2, 2), then to
        // (12, 2); the scale around the move gives (22, 2).
        AffineTransform r;
        r.a = a * inner.a + c * inner.b;
        r.b = b * inner.a + d * inner.b;
        r.c = a * inner.c + c * inner.d;
        r.d = b * inner.c + d * inner.d;
        r.tx = a * inner.tx + c * inner.ty + tx;
        r.ty = b * inner.tx + d * inner.ty + ty;
        return r;
    }
    AffineTransform Inverse() const {
        float det = a * d - b * c;
        // A transform that flattens the plane has no inverse and yields the identity; a caller
        // that must tell the two apart has to check the determinant itself.
        if (det == 0) return AffineTransform{};
        float inv = 1.0f / det;
        AffineTransform r;
        r.a = d * inv;
        r.b = -b * inv;
        r.c = -c * inv;
        r.d = a * inv;
        // Takes the offset back through the inverted matrix: for scale 2 and tx 10, det is 4 and
        // this gives (0 - 20) * 0.25 = -5, so 12 maps to 6 - 5 = 1.
        r.tx = (c * ty - d * tx) * inv;
        r.ty = (b * tx - a * ty) * inv;
        return r;
    }
    Rect ApplyRect(const Rect& r) const;
    static const AffineTransform IDENTITY;
};
inline constexpr AffineTransform AffineTransform::IDENTITY{};

inline Rect Rect::Enclosing(const Vec2 (&corners)[4]) {
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& q : corners) {
        // fmin and fmax return the other argument when one is NaN, so a NaN coordinate is left out
        // as long as another corner has a number.
        minX = std::fmin(minX, q.x);
        maxX = std::fmax(maxX, q.x);
        minY = std::fmin(minY, q.y);
        maxY = std::fmax(maxY, q.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

// Maps all four corners, since a rotation can make any of them an extreme. A quarter turn (a 0, b
// 1, c -1, d 0) takes the rectangle (0, 0, 4, 2) to (-2, 0, 2, 4); at angles in between the result
// is larger than the turned rectangle.
inline Rect AffineTransform::ApplyRect(const Rect& r) const {
    const Vec2 p[4] = {Apply({r.GetMinX(), r.GetMinY()}), Apply({r.GetMaxX(), r.GetMinY()}),
                       Apply({r.GetMinX(), r.GetMaxY()}), Apply({r.GetMaxX(), r.GetMaxY()})};
    return Rect::Enclosing(p);
}

}  // namespace engine
