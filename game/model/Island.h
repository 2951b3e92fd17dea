#pragma once
// One cell of the grid; an island when value > 0, water otherwise.
#include <vector>

#include "game/model/Bridge.h"

class Island {
public:
    XY pos;
    int32_t value = 0;         // the solution's total: never changes after loading
    int32_t currentValue = 0;  // the player's total, as of the last CycleCurrentConnection
    std::vector<Bridge> solvedBridges;
    std::vector<Bridge> currentBridges;

    Island() = default;
    void Init(XY pos_) { pos = pos_; }
    bool IsIsland() const { return value > 0; }

    // Appends a copy and returns the list's new total.
    static int _AddConnection(std::vector<Bridge>& list, const Bridge& bridge);
    // Sum of counts, kept within the int range whatever the counts are.
    static int ComputeValue(const std::vector<Bridge>& list);

    // The player's tap on (this, other), this side only: adds a bridge, thickens it, or removes it
    // once it holds maxBridges. Returns the new count (0 when removed).
    int CycleCurrentConnection(Island* other, int maxBridges);

    // First bridge of the chosen list going in `direction` / ending at `other`; null when none.
    Bridge* GetBridgeInDirection(const Grid& grid, XY direction, bool current);
    const Bridge* GetBridgeInDirection(const Grid& grid, XY direction, bool current) const;
    Bridge* GetBridgeWithGivenIsland(const Island& other, bool current);
    const Bridge* GetBridgeWithGivenIsland(const Island& other, bool current) const;

    std::vector<Bridge>& Bridges(bool current) { return current ? currentBridges : solvedBridges; }
    const std::vector<Bridge>& Bridges(bool current) const { return current ? currentBridges : solvedBridges; }
};
