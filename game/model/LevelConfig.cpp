/*
 * Turns a level's direction count into unit steps and tells whether two cells lie on one of those
 * lines. DirFromIndex reads the table for 4 or 8 directions, IsGridAligned tries its entries in
 * turn and also counts the steps, and AlignedDirection works from the signs of the differences.
 * The naming half picks a text key from the rules and passes it through one lookup shared by all
 * configs.
 */
#include "game/model/LevelConfig.h"

#include <cstdlib>

#include "engine/base/Log.h"

namespace {

const XY kDirs4[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
// PlayerBoard places each bridge count in its text by index in these tables, so reordering them
// changes what a stored text means.
const XY kDirs8[8] = {{1, 0}, {0, 1}, {1, 1}, {-1, 1}, {-1, 0}, {0, -1}, {-1, -1}, {1, -1}};

LevelConfig::TextLookup& Lookup() {
    static LevelConfig::TextLookup lookup;
    return lookup;
}

}  // namespace

XY LevelConfig::DirFromIndex(int index) const {
    if (nbDirections == 4 && index >= 0 && index < 4) return kDirs4[index];
    if (nbDirections == 8 && index >= 0 && index < 8) return kDirs8[index];
    engine::Log("LevelConfig", "invalid index getdirfromindex");
    return XY::Zero;
}

bool LevelConfig::IsGridAligned(const XY& from, const XY& to, XY& outDirection, int& outSteps) const {
    if (nbDirections < 1) return false;
    // 64-bit so that far-apart cells cannot overflow the difference.
    const long long dx = static_cast<long long>(to.x) - from.x;
    const long long dy = static_cast<long long>(to.y) - from.y;
    for (int i = 0; i < nbDirections; ++i) {
        const XY u = DirFromIndex(i);
        bool match;
        if (u.x == 0 && u.y == 0) {
            match = false;
        } else if (u.y == 0) {
            match = dx != 0 && (dx > 0 ? 1 : -1) == u.x && dy == 0;
        } else if (u.x == 0) {
            match = dy != 0 && (dy > 0 ? 1 : -1) == u.y && dx == 0;
        } else {
            // The test dx != 0 also rules out dy == 0, as both lengths are equal; without it the
            // same cell would match (-1, -1).
            match = std::llabs(dx) == std::llabs(dy) && dx != 0 && (dx > 0 ? 1 : -1) == u.x &&
                    (dy > 0 ? 1 : -1) == u.y;
        }
        if (match) {
            outDirection = u;
            outSteps = static_cast<int>(u.x != 0 ? std::llabs(dx) : std::llabs(dy));
            return true;
        }
    }
    return false;
}

XY LevelConfig::AlignedDirection(const XY& from, const XY& to) const {
    if (nbDirections != 4 && nbDirections != 8) {
        XY dir;
        int steps = 0;
        return IsGridAligned(from, to, dir, steps) ? dir : XY::Zero;
    }
    const long long dx = static_cast<long long>(to.x) - from.x;
    const long long dy = static_cast<long long>(to.y) - from.y;
    // The signs give the step: (2, 5) to (2, 1) has differences 0 and -4, hence (0, -1).
    const XY dir((dx > 0) - (dx < 0), (dy > 0) - (dy < 0));
    if (dx == 0 || dy == 0) return dir;  // axis, or (0, 0) for the same cell
    if (nbDirections == 8 && std::llabs(dx) == std::llabs(dy)) return dir;
    return XY::Zero;
}

const char* LevelConfig::GetNameKey() const {
    const bool three = maxBridges == 3;
    const bool eight = nbDirections == 8;
    if (three) return eight ? "Extreme" : "MoreBridges";
    return eight ? "MoreDirections" : "Classic";
}

std::string LevelConfig::GetName() const {
    const char* key = GetNameKey();
    const TextLookup& lookup = Lookup();
    // Calling an empty std::function throws, hence the test.
    return lookup ? lookup(key) : std::string(key);
}

void LevelConfig::SetTextLookup(TextLookup lookup) { Lookup() = std::move(lookup); }
