/*
 * Keeps an island's two bridge lists, the solution's and the player's, and finds bridges in them
 * by direction or by the island at the other end. CycleCurrentConnection edits the player's list
 * and then recounts currentValue from the whole of it. The lookups return pointers into the
 * vectors, so these must not be kept across a later add or removal.
 */
#include "game/model/Island.h"

#include <climits>

#include "engine/base/Log.h"
#include "game/model/Grid.h"

// The total is only returned: a caller that wants it kept must store it.
int Island::_AddConnection(std::vector<Bridge>& list, const Bridge& bridge) {
    list.push_back(bridge);
    return ComputeValue(list);
}

int Island::ComputeValue(const std::vector<Bridge>& list) {
    // Level files are input: counts are summed wide so that a damaged file cannot overflow.
    long long sum = 0;
    for (const Bridge& b : list) sum += b.count;
    if (sum > INT_MAX) return INT_MAX;
    if (sum < INT_MIN) return INT_MIN;
    return static_cast<int>(sum);
}

// With maxBridges at 2, successive calls for one pair return 1, 2, then 0; a refused request
// returns 0 too.
int Island::CycleCurrentConnection(Island* other, int maxBridges) {
    if (!other || other == this) {
        // A bridge from an island to itself would corrupt both totals: refuse it.
        engine::Log("Island", "invalid connection request");
        return 0;
    }
    int result = 0;
    auto it = currentBridges.begin();
    for (; it != currentBridges.end(); ++it) {
        if (it->island1 == other || it->island2 == other) break;
    }
    if (it == currentBridges.end()) {
        currentBridges.emplace_back(*this, *other, 1);
        result = 1;
    } else if (it->count < maxBridges) {
        result = ++it->count;
    } else {
        currentBridges.erase(it);
    }
    currentValue = ComputeValue(currentBridges);
    return result;
}

const Bridge* Island::GetBridgeInDirection(const Grid& grid, XY direction, bool current) const {
    for (const Bridge& b : Bridges(current)) {
        if (b.GetDirection(grid, *this) == direction) return &b;
    }
    return nullptr;
}

Bridge* Island::GetBridgeInDirection(const Grid& grid, XY direction, bool current) {
    // Dropping const is valid here because this overload runs on a non-const island.
    return const_cast<Bridge*>(static_cast<const Island*>(this)->GetBridgeInDirection(grid, direction, current));
}

const Bridge* Island::GetBridgeWithGivenIsland(const Island& other, bool current) const {
    for (const Bridge& b : Bridges(current)) {
        // Islands are compared by address, so a copy of an island finds nothing.
        if (b.GetOther(*this) == &other) return &b;
    }
    return nullptr;
}

Bridge* Island::GetBridgeWithGivenIsland(const Island& other, bool current) {
    return const_cast<Bridge*>(static_cast<const Island*>(this)->GetBridgeWithGivenIsland(other, current));
}
