/*
 * Puts a bridge's two ends in a fixed order and derives its direction, length and angle from their
 * positions.
 */
#include "game/model/Bridge.h"

#include <utility>

#include "engine/base/Log.h"
#include "framework/core/kvMath.h"
#include "game/model/Grid.h"

void Bridge::Init(Island& a, Island& b, int count_) {
    count = count_;
    island1 = &a;
    island2 = &b;
    // Ends (3, 0) and (1, 2) have keys 3 and 201, so (3, 0) becomes island1 in whichever order
    // they are passed.
    if (Key(b.pos) < Key(a.pos)) std::swap(island1, island2);
}

XY Bridge::GetDirection(const Grid& grid, const Island& from) const {
    const Island* other = GetOther(from);
    if (!other) return XY::Zero;
    return grid.GetConfig().AlignedDirection(from.pos, other->pos);
}

float Bridge::GetLengthAndAngle(float& angle) const {
    if (count < 1 || !island1 || !island2) {
        // A count below 1 is only logged; with both ends present the geometry is still computed.
        engine::Log("Bridge", "invalid bridge");
        if (!island1 || !island2) {
            angle = 0;
            return 0;
        }
    }
    const engine::Vec2 v = island2->pos.ToVector2() - island1->pos.ToVector2();
    engine::Vec2 n = v.Normalized();
    n.y = -n.y;
    angle = kvMath::ComputeAngleWithVector100(n);
    return v.Length();
}
