// The hint solver: one local deduction from the player's position, shown as a hint or applied by
// the tutorial's demonstration.
#include <algorithm>
#include <climits>

#include "engine/base/Log.h"
#include "game/model/Grid.h"

namespace {

const char* const kTag = "Grid";
// Sizes the per-island arrays and is the stride of _workPairs; the direction count is clamped to
// it before either is indexed.
const int kMaxDirections = 8;

int ClampToInt(long long v) { return v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : static_cast<int>(v)); }

// The counts of the island's first player bridge in each direction of the table.
long long FirstCountsByDirection(const Grid& grid, const Island& island) {
    const LevelConfig& config = grid.GetConfig();
    long long sum = 0;
    if (config.nbDirections == 4 || config.nbDirections == 8) {
        // One pass over the list; a bridge off the table's directions is never the one found.
        unsigned seen = 0;
        for (const Bridge& b : island.currentBridges) {
            const XY d = b.GetDirection(grid, island);
            if (d == XY::Zero) continue;
            // With components from -1 to 1 the bit lies in 0..8: (1, 0) gives 7 and (-1, -1) gives
            // 0.
            const unsigned bit = 1u << ((d.x + 1) * 3 + (d.y + 1));
            // A second bridge in the same direction is skipped, so this pass gives the same sum as
            // the GetBridgeInDirection lookups below, which find one bridge per direction.
            if (seen & bit) continue;
            seen |= bit;
            sum += b.count;
        }
        return sum;
    }
    for (int l = 0; l < config.nbDirections; ++l) {
        const Bridge* b = island.GetBridgeInDirection(grid, config.DirFromIndex(l), true);
        if (b) sum += b->count;
    }
    return sum;
}

// A bridge found by the scan but not laid yet, since a later island may still replace it.
struct Pending {
    XY from;
    XY to;
    int n;
};

}  // namespace

// Init resets this grid first, so a finished cell keeps the value Init leaves and just the
// non-zero remainders are written. The returned total counts each missing bridge at both of its
// ends: 2 means that one bridge is left to lay.
int Grid::CopyRemoveBridgesUpdateValues(const Grid& source) {
    Init(source._config);
    long long total = 0;
    const int cells = std::min(GetNbCells(), source.GetNbCells());
    for (int i = 0; i < cells; ++i) {
        const Island& s = source._islands[i];
        long long rem = s.value;
        if (!s.currentBridges.empty()) rem -= FirstCountsByDirection(source, s);
        if (rem != 0) _islands[i].value = ClampToInt(rem);
        total += rem;
    }
    return ClampToInt(total);
}

// Scans the islands in index order for one whose remaining need forces bridges. A full island,
// whose open directions can hold exactly what it needs, ends the scan; a plus-one island, which
// forces one bridge in some directions, is kept while the scan looks for something better. False
// with solved false means that no island gave a deduction.
bool Grid::ResolveOneStep(bool& solved, std::vector<XY>* cells) {
    if (!_scratch) _scratch = std::make_unique<Grid>();
    Grid& scratch = *_scratch;
    const int total = scratch.CopyRemoveBridgesUpdateValues(*this);
    if (cells) cells->clear();
    if (total == 0) {
        solved = true;
        return false;
    }
    const int maxBridges = _config.maxBridges;
    const int nbDirs = std::min(std::max(_config.nbDirections, 0), kMaxDirections);
    bool fullFound = false, plusOneFound = false;
    Pending pending[kMaxDirections];
    int nbPending = 0;
    const int nbCells = GetNbCells();
    // The crossing test of every candidate runs against the player's bridges, gathered once.
    _CollectPlayerSegments(_workSegments);
    // The test of a pair is the same from either end: the far island meets it again in the
    // opposite direction, so each answer is kept for the rest of the call.
    const bool tableDirections = nbDirs == 4 || nbDirs == 8;
    // -1 marks a pair not tested yet. The answers hold for the whole call because no bridge is
    // laid before the scan ends.
    _workPairs.assign(static_cast<size_t>(nbCells) * kMaxDirections, -1);
    for (int i = 0; i < nbCells && !fullFound; ++i) {
        Island& S = scratch._islands[i];
        const int rem = S.value;
        // A negative remainder (a wrong player bridge) would lay negative bridges: no deduction.
        if (rem <= 0) continue;
        const Island& real = _islands[i];
        const Island* candidate[kMaxDirections] = {};
        int capacity[kMaxDirections] = {};
        int k = 0;
        long long sum = 0;
        for (int l = 0; l < nbDirs; ++l) {
            const XY d = _config.DirFromIndex(l);
            // A bridge never crosses an island: only the first island of the real grid can be the
            // neighbour, and only while it still needs bridges.
            const Island* first = FindFirstExistingIslandInDirection(S.pos, d);
            if (!first) continue;
            // The search returns a pointer into this grid's own array, so its offset is the cell
            // index and finds the same cell in the scratch grid.
            const Island& N = scratch._islands[static_cast<size_t>(first - _islands.data())];
            if (N.value <= 0) continue;
            const int n = static_cast<int>(first - _islands.data());
            signed char& known = _workPairs[static_cast<size_t>(i) * kMaxDirections + l];
            int g = known;
            if (g < 0) {
                g = _ConnectionPossibility(S, N, _workSegments, tableDirections);
                if (tableDirections) {
                    // The opposite direction sits half a table further on: with 8 directions, slot
                    // 1 pairs with slot 5 and slot 6 with slot 2.
                    _workPairs[static_cast<size_t>(n) * kMaxDirections + (l + nbDirs / 2) % nbDirs] =
                        static_cast<signed char>(g);
                }
            }
            bool accept = g == CONNECTION_OK;
            // Joining two islands that each need one bridge finishes both. That is accepted when
            // it is the last bridge of the puzzle, or when some island reachable from them is
            // still unfinished.
            if (g == CONNECTION_TWO_ONES) accept = total == 2 || !_IsFullyBridged(S.pos, N.pos);
            if (!accept) continue;
            const Bridge* existing = real.GetBridgeInDirection(*this, d, true);
            const int m = maxBridges - (existing ? existing->count : 0);
            if (m <= 0) continue;
            candidate[l] = &N;
            // The tightest of three limits: this island's need, the neighbour's need and the room
            // left on the pair. Needs of 3 and 2 with one bridge already laid out of two give 1.
            capacity[l] = std::min(std::min(rem, N.value), m);
            ++k;
            sum += capacity[l];
        }
        // With needs and capacities 4 = 2 + 2, every direction must be filled. A single open
        // direction counts as full too, whatever its capacity.
        const bool full = k == 1 || sum == rem;
        // One spare place: need 3 against 2 + 2 cannot leave a direction empty. The second test
        // uses the limit alone: with a limit of 3, two directions and need 4, one direction takes
        // 3 at most, so the other gets at least 1. It may replace an earlier plus-one step, which
        // the first test may not.
        const bool plusOne = !full && ((sum == static_cast<long long>(rem) + 1 && !plusOneFound) ||
                                       static_cast<long long>(rem) == static_cast<long long>(maxBridges) * (k - 1) + 1);
        if (!full && !plusOne) continue;
        // This island replaces any step found earlier in the scan.
        nbPending = 0;
        if (cells) {
            cells->clear();
            cells->push_back(S.pos);
        }
        bool added = false;
        for (int l = 0; l < nbDirs; ++l) {
            // In a plus-one step a direction of capacity 1 may stay empty: need 3 against 2 + 1 +
            // 1 forces just the direction that holds 2.
            if (!candidate[l] || (!full && capacity[l] < 2)) continue;
            if (cells) {
                cells->push_back(candidate[l]->pos);
            } else {
                pending[nbPending++] = Pending{S.pos, candidate[l]->pos, full ? capacity[l] : 1};
            }
            added = true;
        }
        if (!added) continue;
        if (full) {
            fullFound = true;
        } else {
            plusOneFound = true;
        }
    }
    solved = false;
    if (!fullFound && !plusOneFound) return false;
    if (!cells) {
        // Laid after the scan, because the remainders and the collected segments describe the
        // player's bridges as they were at its start.
        for (int p = 0; p < nbPending; ++p) _AddConnectionToBridgeNoUpdate(pending[p].from, pending[p].to, pending[p].n);
    }
    return true;
}

bool Grid::FindHint(bool& solved, HintStep& step, EHintRules rules) {
    step = HintStep();
    if (rules == HINT_RULES_CLASSIC) {
        const bool found = ResolveOneStep(solved, &step.cells);
        if (found) step.rule = HINT_RULE_CLASSIC;
        return found;
    }
    // Created on first use and then kept, so the solver can reuse its graph between hints on the
    // same puzzle.
    if (!_hintSolver) _hintSolver = std::make_unique<HintSolver>();
    return _hintSolver->FindStep(*this, solved, step);
}

// A classic step carries cells but no moves, so applying one changes nothing.
void Grid::ApplyHint(const HintStep& step) {
    for (const HintMove& move : step.moves) _AddConnectionToBridgeNoUpdate(move.from, move.to, move.count);
}

// Tells whether one more bridge between a and b would leave a finished group with no way out. Both
// ends may miss one bridge at most, and everything reached over the player's bridges must be
// finished. The group is shared by both walks, so neither end is judged as a neighbour of the
// other.
bool Grid::_IsFullyBridged(const XY& a, const XY& b) {
    Island* A = GetIsland(a);
    Island* B = GetIsland(b);
    if (!A || !B) return false;
    if (static_cast<long long>(Island::ComputeValue(A->currentBridges)) + 1 < A->value) return false;
    if (static_cast<long long>(Island::ComputeValue(B->currentBridges)) + 1 < B->value) return false;
    std::vector<Island*>& group = _workIslands;
    group.clear();
    group.push_back(A);
    group.push_back(B);
    return _AllNeighborsAreSolved(group, A) && _AllNeighborsAreSolved(group, B);
}

// Depth-first walk over the player's bridges. The group doubles as the visited set, which ends the
// recursion on loops, and the first unfinished island stops the walk with false.
bool Grid::_AllNeighborsAreSolved(std::vector<Island*>& group, Island* island) {
    if (!island) return true;
    for (const Bridge& bridge : island->currentBridges) {
        Island* other = bridge.GetOther(*island);
        if (!other || std::find(group.begin(), group.end(), other) != group.end()) continue;
        group.push_back(other);
        if (Island::ComputeValue(other->currentBridges) < other->value) return false;
        if (!_AllNeighborsAreSolved(group, other)) return false;
    }
    return true;
}

// Each bridge is held as one record in the list of either end, so both have to change together. A
// count above the limit is logged but stays as it is.
void Grid::_AddConnectionToBridgeNoUpdate(const XY& a, const XY& b, int n) {
    Island* A = GetIsland(a);
    Island* B = GetIsland(b);
    if (!A || !B || A == B) return;
    Bridge* onA = A->GetBridgeWithGivenIsland(*B, true);
    if (!onA) {
        const Bridge bridge(*A, *B, n);
        A->currentBridges.push_back(bridge);
        B->currentBridges.push_back(bridge);
        return;
    }
    onA->count += n;
    if (onA->count > _config.maxBridges) engine::Log(kTag, "invalid bridge, too big!");
    Bridge* onB = B->GetBridgeWithGivenIsland(*A, true);
    if (!onB) {
        // The copy is taken after onA was raised, so n must not be added to it again.
        B->currentBridges.push_back(*onA);  // keep both copies equal
        return;
    }
    onB->count += n;
    if (onB->count > _config.maxBridges) engine::Log(kTag, "invalid bridge, too big!");
}
