#pragma once
// The player's bridges of a level in a compact text form, so an unfinished board can be kept when
// the player leaves it: one hex digit per island in scan order for 4 directions (two for 8), two
// bits per forward direction holding the count of the bridge leaving that way.
#include <string>
#include <vector>

#include "game/model/Grid.h"

struct PlayerBridge {
    XY a, b;  // a has the smaller key
    int count = 0;
    bool operator==(const PlayerBridge& o) const { return a == o.a && b == o.b && count == o.count; }
};

namespace PlayerBoard {

// Every player pair once, from its end with the smaller key, in scan order.
std::vector<PlayerBridge> Capture(const Grid& grid);
std::string Encode(const Grid& grid);
// The bridges a text lays on `grid`'s level; false with `why` when it does not fit that level
// (length, digits, a count over the limit, no island that way, crossing bridges).
bool Decode(const Grid& grid, const std::string& text, std::vector<PlayerBridge>& out, std::string& why);
// Sets each pair's player count (cycling, the only way counts change); pairs not listed keep theirs.
void SetCount(Grid& grid, const XY& a, const XY& b, int count);

}  // namespace PlayerBoard
