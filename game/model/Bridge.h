#pragma once
// One or more parallel bridges between two islands. Each island keeps its own copy.
#include "game/model/XY.h"

class Grid;
class Island;

class Bridge {
public:
    int32_t count = 0;
    // island1 has the smaller key x + 100 * y: the renderer draws each bridge from it.
    Island* island1 = nullptr;
    Island* island2 = nullptr;

    Bridge() = default;
    Bridge(Island& a, Island& b, int count_) { Init(a, b, count_); }
    void Init(Island& a, Island& b, int count_);

    static int Key(const XY& cell) { return cell.x + 100 * cell.y; }

    // The end that is not `from` (island1 when neither end is `from`).
    Island* GetOther(const Island& from) const { return island1 == &from ? island2 : island1; }
    // Direction from `from` to the other end, (0, 0) when they are not aligned in the grid's variant.
    XY GetDirection(const Grid& grid, const Island& from) const;
    // Distance between the ends in cells; angle (0..2pi, y pointing up) through the reference.
    float GetLengthAndAngle(float& angle) const;
};
