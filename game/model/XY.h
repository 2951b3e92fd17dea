#pragma once
// A grid cell (column, row) or a step between cells.
#include <cstdint>

#include "engine/base/Types.h"

struct XY {
    int32_t x = 0;
    int32_t y = 0;

    constexpr XY() = default;
    constexpr XY(int32_t x_, int32_t y_) : x(x_), y(y_) {}

    constexpr XY operator+(const XY& o) const { return {x + o.x, y + o.y}; }
    constexpr XY operator-(const XY& o) const { return {x - o.x, y - o.y}; }
    XY& operator+=(const XY& o) { x += o.x; y += o.y; return *this; }
    constexpr bool operator==(const XY& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const XY& o) const { return !(*this == o); }

    // Each component becomes its sign, turning a displacement into a direction.
    XY* Normalize() {
        x = (x > 0) - (x < 0);
        y = (y > 0) - (y < 0);
        return this;
    }
    engine::Vec2 ToVector2() const { return {static_cast<float>(x), static_cast<float>(y)}; }

    static const XY Zero;
};
inline constexpr XY XY::Zero{0, 0};
