/*
 * Converts the player's bridges between a grid, a list of pairs and a short hex text. Encode and
 * Decode both walk the cells in index order and skip water, so the text carries no positions and
 * fits only a grid with the same islands. Decode rebuilds the bridges on a scratch copy through
 * SetCount and returns them as a list, leaving the given grid as it was.
 */
#include "game/model/PlayerBoard.h"

#include <algorithm>

namespace PlayerBoard {

namespace {

int DigitsPerIsland(const LevelConfig& config) { return config.nbDirections == 8 ? 2 : 1; }

// Accepts only the lowercase digits that Encode writes; anything else, uppercase included, gives
// -1.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::vector<PlayerBridge> Capture(const Grid& grid) {
    std::vector<PlayerBridge> out;
    for (int i = 0; i < grid.GetNbCells(); ++i) {
        const Island* island = grid.GetIsland(i);
        for (const Bridge& bridge : island->currentBridges) {
            // Taking a bridge only from its island1 yields it once, even when both ends list it.
            if (bridge.island1 == island && bridge.island2 != nullptr && bridge.count > 0)
                out.push_back(PlayerBridge{bridge.island1->pos, bridge.island2->pos, bridge.count});
        }
    }
    return out;
}

std::string Encode(const Grid& grid) {
    const LevelConfig& config = grid.GetConfig();
    // Only the forward half is written; a bridge leaving the other way is covered by the island at
    // its far end.
    const int forward = config.nbDirections / 2;
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < grid.GetNbCells(); ++i) {
        const Island* island = grid.GetIsland(i);
        if (!island->IsIsland()) continue;
        unsigned bits = 0;
        for (int d = 0; d < forward; ++d) {
            const Bridge* bridge = island->GetBridgeInDirection(grid, config.DirFromIndex(d), true);
            // Two bits hold 0 to 3, so the clamp keeps a count from spilling into the next
            // direction's bits.
            const int count = bridge != nullptr ? std::min(3, std::max(0, int(bridge->count))) : 0;
            // A count of 2 in direction 0 and 1 in direction 1 gives 2 + (1 << 2) = 6, the digit
            // '6'.
            bits |= unsigned(count) << (2 * d);
        }
        // The high digit goes first, matching the shift by four in Decode.
        for (int k = DigitsPerIsland(config) - 1; k >= 0; --k) text += kHex[(bits >> (4 * k)) & 15];
    }
    return text;
}

bool Decode(const Grid& grid, const std::string& text, std::vector<PlayerBridge>& out, std::string& why) {
    out.clear();
    const LevelConfig& config = grid.GetConfig();
    const int per = DigitsPerIsland(config), forward = config.nbDirections / 2;
    int islands = 0;
    for (int i = 0; i < grid.GetNbCells(); ++i) islands += grid.GetIsland(i)->IsIsland();
    // This exact length is what lets the loop below read text[at++] without a bounds check.
    if (int(text.size()) != islands * per) {
        why = "it holds " + std::to_string(text.size()) + " digits for " + std::to_string(islands) + " islands";
        return false;
    }
    // Laid on a copy as they are read, so that crossings are tested against the bridges before.
    Grid trial(grid);
    trial.ClearBridges(false);
    size_t at = 0;
    for (int i = 0; i < grid.GetNbCells(); ++i) {
        const Island* island = grid.GetIsland(i);
        if (!island->IsIsland()) continue;
        unsigned bits = 0;
        for (int k = 0; k < per; ++k) {
            const int v = HexValue(text[at++]);
            if (v < 0) {
                why = "it holds a character that is not a digit";
                return false;
            }
            bits = (bits << 4) | unsigned(v);
        }
        if (bits >> (2 * forward)) {
            why = "it names a direction the level does not have";
            return false;
        }
        for (int d = 0; d < forward; ++d) {
            const int count = int((bits >> (2 * d)) & 3);
            if (count == 0) continue;
            Island* from = trial.GetIsland(island->pos);
            Island* to = trial.FindFirstExistingIslandInDirection(island->pos, config.DirFromIndex(d));
            // Two bits can say 3 on a level whose limit is 2, so the count is checked as well as
            // the target island.
            if (count > config.maxBridges || to == nullptr) {
                why = "a bridge of island " + std::to_string(island->pos.x) + "," + std::to_string(island->pos.y) +
                      " does not fit the level";
                return false;
            }
            const int possibility = trial.GetConnectionPossibility(from, to, true);
            if (possibility != CONNECTION_OK && possibility != CONNECTION_TWO_ONES) {
                why = "two of its bridges cross";
                return false;
            }
            // Laid only after the test above, so the next bridges are tested against this one. A
            // later failure leaves the earlier pairs in out, so callers should use out only on
            // true.
            SetCount(trial, from->pos, to->pos, count);
            out.push_back(PlayerBridge{from->pos, to->pos, count});
        }
    }
    return true;
}

void SetCount(Grid& grid, const XY& a, const XY& b, int count) {
    Island* from = grid.GetIsland(a);
    Island* to = grid.GetIsland(b);
    if (from == nullptr || to == nullptr || from == to) return;
    // Counts 0 to maxBridges make maxBridges + 1 states, so this many cycles can pass through each
    // of them. The bound also ends the loop when the asked count is never reached.
    for (int guard = 0; guard <= grid.GetConfig().maxBridges; ++guard) {
        const Bridge* bridge = from->GetBridgeWithGivenIsland(*to, true);
        if ((bridge != nullptr ? bridge->count : 0) == count) break;
        grid.CyclePair(from, to);
    }
}

}  // namespace PlayerBoard
