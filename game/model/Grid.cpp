/*
 * Holds one Island record per cell, water included, in a single vector indexed x + y * width. Each
 * bridge is stored at both of its ends and points straight into that vector, so a copy must
 * redirect the pointers and a resize must drop the bridges. Every island has two bridge lists, the
 * level's solution and the player's current state; Init empties both and ManualInit fills the
 * first. The queries further down compare the two lists, test new lines for crossings, or follow
 * the player's bridges from island to island.
 */
#include "game/model/Grid.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace {

const char* const kTag = "Grid";
// Keys x + 100 * y order a bridge's ends; they stay unique only below 100 columns.
const int kMaxSide = 100;

// The ends may come in either order, and boxes that merely touch count as overlapping.
bool BoxesOverlap(const XY& a1, const XY& a2, const XY& b1, const XY& b2) {
    return std::max(a1.x, a2.x) >= std::min(b1.x, b2.x) && std::max(b1.x, b2.x) >= std::min(a1.x, a2.x) &&
           std::max(a1.y, a2.y) >= std::min(b1.y, b2.y) && std::max(b1.y, b2.y) >= std::min(a1.y, a2.y);
}

}  // namespace

Grid::Grid() = default;

Grid::~Grid() { Term(); }

Grid::Grid(const Grid& other) { _CopyFrom(other); }

Grid& Grid::operator=(const Grid& other) {
    if (this != &other) _CopyFrom(other);
    return *this;
}

// Moving a vector keeps its buffer, so the bridges' pointers stay valid.
Grid::Grid(Grid&& other) noexcept
    : _islands(std::move(other._islands)), _config(other._config), _width(other._width), _height(other._height) {
    // The emptied grid must also lose its size, or IsInside would accept cells that it no longer
    // has.
    other.Term();
}

Grid& Grid::operator=(Grid&& other) noexcept {
    if (this != &other) {
        _islands = std::move(other._islands);
        _config = other._config;
        _width = other._width;
        _height = other._height;
        other.Term();
    }
    return *this;
}

void Grid::_CopyFrom(const Grid& other) {
    _islands = other._islands;
    _config = other._config;
    _width = other._width;
    _height = other._height;
    const Island* base = other._islands.data();
    Island* mine = _islands.data();
    // Turns a pointer into the other grid's records into the same index here: its record 5 becomes
    // our record 5. Without this the copy's bridges would lead into the other grid, and dangle
    // once that is gone.
    auto remap = [&](Island* p) -> Island* { return p ? mine + (p - base) : nullptr; };
    for (Island& island : _islands) {
        for (Bridge& b : island.solvedBridges) b.island1 = remap(b.island1), b.island2 = remap(b.island2);
        for (Bridge& b : island.currentBridges) b.island1 = remap(b.island1), b.island2 = remap(b.island2);
    }
}

void Grid::Term() {
    _islands.clear();
    _islands.shrink_to_fit();
    _config = LevelConfig();
    _width = 0;
    _height = 0;
}

void Grid::Init(const LevelConfig& config) {
    _config = config;
    int width = config.size.x, height = config.size.y;
    if (width > kMaxSide || height > kMaxSide) {
        engine::Log(kTag, "invalid grid size %d,%d", width, height);
        // One oversized side empties the whole grid. A size of zero or less does the same just
        // below, but without a log line.
        width = height = 0;
    }
    if (width <= 0 || height <= 0) width = height = 0;
    const size_t cells = static_cast<size_t>(width) * static_cast<size_t>(height);
    // A grid of the same size keeps its records (and their lists' storage): the solver's scratch
    // grid is rebuilt for every step.
    if (_islands.size() != cells) {
        _islands.clear();
        _islands.resize(cells);
    }
    _width = width;
    _height = height;
    for (size_t i = 0; i < cells; ++i) {
        Island& island = _islands[i];
        // At width 6, index 14 becomes cell (2, 2).
        island.pos = XY(static_cast<int>(i % width), static_cast<int>(i / width));
        island.value = 0;
        island.currentValue = 0;
        island.solvedBridges.clear();
        island.currentBridges.clear();
    }
}

// Each bridge takes five integers: x and y of one end, x and y of the other, then the count.
void Grid::ManualInit(const LevelConfig& config, const int* values, int nbBridges) {
    Init(config);
    if (!values) return;
    for (int i = 0; i < nbBridges; ++i) {
        const int* v = values + 5 * i;
        _AddBridgeSolved(XY(v[0], v[1]), XY(v[2], v[3]), v[4]);
    }
}

void Grid::ManualInit(const LevelConfig& config, const std::vector<int>& values) {
    // Values left over after the last full group of five are ignored: 12 values give 2 bridges.
    ManualInit(config, values.data(), static_cast<int>(values.size() / 5));
}

// A count above the maximum is logged but still laid.
void Grid::_AddBridgeSolved(XY a, XY b, int n) {
    if (n > _config.maxBridges) engine::Log(kTag, "invalid bridge");
    Island* A = GetIsland(a);
    Island* B = GetIsland(b);
    if (n > _config.maxBridges) engine::Log(kTag, "invalid bridge");
    // A bridge with an end outside the grid cannot be laid: the lookup has logged it, the rest of
    // the level still loads.
    if (!A || !B) return;
    // Bridge sorts its ends, so the copies stored at A and B agree on which one is island1.
    Bridge bridge(*A, *B, n);
    A->value = Island::_AddConnection(A->solvedBridges, bridge);
    B->value = Island::_AddConnection(B->solvedBridges, bridge);
}

bool Grid::IsInside(const XY& cell) const {
    return cell.x >= 0 && cell.x < _width && cell.y >= 0 && cell.y < _height;
}

// Unlike the lookup by cell, an index out of range gives null without a log line.
Island* Grid::GetIsland(int index) {
    return index >= 0 && index < GetNbCells() ? &_islands[index] : nullptr;
}

const Island* Grid::GetIsland(int index) const {
    return index >= 0 && index < GetNbCells() ? &_islands[index] : nullptr;
}

const Island* Grid::GetIsland(const XY& cell) const {
    if (!IsInside(cell)) {
        engine::Log(kTag, "invalid GetIsland(%d/%d,%d/%d)", cell.x, _config.size.x, cell.y, _config.size.y);
        return nullptr;
    }
    return &_islands[cell.x + cell.y * _width];
}

Island* Grid::GetIsland(const XY& cell) {
    // The inner cast picks the const overload, without which this would call itself; the outer one
    // removes the const again.
    return const_cast<Island*>(static_cast<const Grid*>(this)->GetIsland(cell));
}

bool Grid::_Crosses(const XY& a, const XY& b, const XY& c, const XY& o) {
    // Cheap rejection first: lines whose bounding boxes are apart cannot cross.
    if (!BoxesOverlap(a, b, c, o)) return false;
    return _CrossesExact(a, b, c, o);
}

bool Grid::_CrossesExact(const XY& a, const XY& b, const XY& c, const XY& o) {
    // Bridges ending at a or b meet the new line at an island, never across it.
    if (c == a || c == b || o == a || o == b) return false;
    // The segment test in integers: on grid cells it gives exactly the answer of the float test
    // (a zero denominator is the parallel case, the bounds stay inclusive).
    const long long rx = b.x - a.x, ry = b.y - a.y, sx = o.x - c.x, sy = o.y - c.y;
    long long denom = rx * sy - ry * sx;
    // Parallel lines never count as crossing here, even when they lie on top of each other.
    if (denom == 0) return false;
    const long long dx = c.x - a.x, dy = c.y - a.y;
    // nu / denom and nt / denom are the positions of the meeting point along the two lines,
    // compared without dividing. For (0, 1)-(2, 1) against (1, 0)-(1, 2), denom is 4 and both are
    // 2: they meet halfway along each, so they cross.
    long long nu = ry * dx - rx * dy, nt = dx * sy - dy * sx;
    // Flipping all three signs keeps the ratios, and the range test below needs a positive denom.
    if (denom < 0) denom = -denom, nu = -nu, nt = -nt;
    return nu >= 0 && nu <= denom && nt >= 0 && nt <= denom;
}

// The first obstacle found is the answer, in the order alignment, crossing, two ones. The current
// flag chooses whether the player's bridges or the solution's can block the line.
int Grid::GetConnectionPossibility(const Island* a, const Island* b, bool current) const {
    if (!a || !b) return CONNECTION_NOT_ALIGNED;
    XY dir;
    int steps = 0;
    if (!_config.IsGridAligned(a->pos, b->pos, dir, steps)) return CONNECTION_NOT_ALIGNED;
    for (const Island& cell : _islands) {
        for (const Bridge& bridge : cell.Bridges(current)) {
            const Island* other = bridge.GetOther(cell);
            if (other && _Crosses(a->pos, b->pos, cell.pos, other->pos)) return CONNECTION_CROSSING;
        }
    }
    if (a->value == 1 && b->value == 1) return CONNECTION_TWO_ONES;
    return CONNECTION_OK;
}

// Lists the player's bridges once, with their bounding boxes, so that _ConnectionPossibility can
// test many pairs without walking all cells each time. The list is a snapshot and must be
// collected again after a bridge changes.
void Grid::_CollectPlayerSegments(std::vector<Segment>& out) const {
    out.clear();
    for (const Island& cell : _islands) {
        for (const Bridge& bridge : cell.currentBridges) {
            const Island* other = bridge.GetOther(cell);
            if (!other) continue;
            // Each bridge is stored at both ends; one copy is enough unless the far end lacks its own.
            if (&cell != bridge.island1 && other->GetBridgeWithGivenIsland(cell, true)) continue;
            out.push_back({cell.pos, other->pos, std::min(cell.pos.x, other->pos.x), std::max(cell.pos.x, other->pos.x),
                           std::min(cell.pos.y, other->pos.y), std::max(cell.pos.y, other->pos.y)});
        }
    }
}

// Follows the same order of checks as GetConnectionPossibility, against a collected list. Pass
// knownAligned only for pairs already found to be aligned, as it skips that test.
int Grid::_ConnectionPossibility(const Island& a, const Island& b, const std::vector<Segment>& segments,
                                 bool knownAligned) const {
    XY dir;
    int steps = 0;
    if (!knownAligned && !_config.IsGridAligned(a.pos, b.pos, dir, steps)) return CONNECTION_NOT_ALIGNED;
    const int minX = std::min(a.pos.x, b.pos.x), maxX = std::max(a.pos.x, b.pos.x);
    const int minY = std::min(a.pos.y, b.pos.y), maxY = std::max(a.pos.y, b.pos.y);
    for (const Segment& s : segments) {
        // The same rejection as BoxesOverlap, on precomputed limits, which is why the exact test
        // can be called directly.
        if (s.maxX < minX || s.minX > maxX || s.maxY < minY || s.minY > maxY) continue;
        if (_CrossesExact(a.pos, b.pos, s.from, s.to)) return CONNECTION_CROSSING;
    }
    if (a.value == 1 && b.value == 1) return CONNECTION_TWO_ONES;
    return CONNECTION_OK;
}

// The start cell itself is not examined. The first step must land inside the grid: from (-2, 0)
// going (1, 0) it reaches x = -1 and the search ends with null.
const Island* Grid::FindFirstExistingIslandInDirection(XY start, XY direction) const {
    if (direction == XY::Zero) return nullptr;  // the walk would never leave the grid
    // Wide steps: a start far outside the grid must not overflow on its way.
    long long x = static_cast<long long>(start.x) + direction.x;
    long long y = static_cast<long long>(start.y) + direction.y;
    while (x >= 0 && x < _width && y >= 0 && y < _height) {
        const Island& island = _islands[static_cast<size_t>(x + y * _width)];
        if (island.value > 0) return &island;
        x += direction.x;
        y += direction.y;
    }
    return nullptr;
}

Island* Grid::FindFirstExistingIslandInDirection(XY start, XY direction) {
    return const_cast<Island*>(static_cast<const Grid*>(this)->FindFirstExistingIslandInDirection(start, direction));
}

// Cycles both ends, because each island keeps its own copy of the bridge. The result is the one
// from a, the one from b goes to otherSide, and a missing end reports 0.
int Grid::CyclePair(Island* a, Island* b, int* otherSide) {
    const int result = a ? a->CycleCurrentConnection(b, _config.maxBridges) : 0;
    const int other = b ? b->CycleCurrentConnection(a, _config.maxBridges) : 0;
    if (otherSide) *otherSide = other;
    return result;
}

// Island numbers stay even when the solution is cleared.
void Grid::ClearBridges(bool alsoSolution) {
    for (Island& island : _islands) {
        island.currentBridges.clear();
        if (alsoSolution) island.solvedBridges.clear();
    }
}

bool Grid::IsCompleted() const {
    // Half of the directions are enough, since a bridge running the other way is met from its far
    // end. This relies on the second half of the indices being the opposites of the first.
    const int forward = _config.nbDirections / 2;
    for (const Island& island : _islands) {
        if (island.value != island.currentValue) return false;
        if (island.solvedBridges.empty() && island.currentBridges.empty()) continue;
        for (int l = 0; l < forward; ++l) {
            const XY d = _config.DirFromIndex(l);
            const Bridge* s = island.GetBridgeInDirection(*this, d, false);
            const Bridge* c = island.GetBridgeInDirection(*this, d, true);
            // True when exactly one of the two exists; past this line there are either both or
            // none.
            if (!s != !c) return false;
            // Only the far ends are compared, not the counts, which are covered by the sum test at
            // the top of the loop.
            if (s && s->GetOther(island) != c->GetOther(island)) return false;
        }
    }
    return true;
}

std::vector<SolutionMove> Grid::GetSolutionMoves() const {
    std::vector<SolutionMove> moves;
    for (const Island& island : _islands) {
        if (!island.IsIsland()) continue;
        // Both ends keep a copy of each bridge: the one with the smaller key speaks for the pair.
        for (const Bridge& bridge : island.solvedBridges) {
            if (bridge.island1 != &island || !bridge.island2) continue;
            moves.push_back({island.pos, bridge.island2->pos, bridge.count});
        }
    }
    return moves;
}

// Finds the first player bridge that the solution lacks or has with fewer lines. Two lines where
// the solution has one are a mistake; one where it has two is merely unfinished. The outputs are
// left untouched when nothing is found.
bool Grid::FindPlayerMistake(XY& outA, XY& outB) const {
    const int forward = _config.nbDirections / 2;
    for (const Island& island : _islands) {
        if (island.currentBridges.empty()) continue;
        for (int l = 0; l < forward; ++l) {
            const XY d = _config.DirFromIndex(l);
            const Bridge* c = island.GetBridgeInDirection(*this, d, true);
            if (!c) continue;
            const Bridge* s = island.GetBridgeInDirection(*this, d, false);
            if (!s || s->count < c->count) {
                if (!c->island1 || !c->island2) continue;
                outA = c->island1->pos;
                outB = c->island2->pos;
                return true;
            }
        }
    }
    return false;
}

// Looks for the smallest group of joined islands that all have their full number and yet are cut
// off from the rest.
bool Grid::FindSmallestIsolatedIsland(std::vector<Island*>& out) {
    out.clear();
    enum : int { NONE, SATISFIED, UNSATISFIED, DONE };
    const int cells = GetNbCells();
    // Scratch vectors kept as members, so repeated calls reuse their storage; two calls on one
    // grid must not overlap.
    std::vector<int>& state = _work1;
    std::vector<int>& group = _work2;
    state.assign(cells, NONE);
    group.clear();
    group.reserve(cells);
    int total = 0;
    for (int i = 0; i < cells; ++i) {
        const Island& island = _islands[i];
        if (island.value <= 0) continue;
        ++total;
        state[i] = island.value == island.currentValue ? SATISFIED : UNSATISFIED;
    }
    const Island* base = _islands.data();
    const int nbDirs = _config.nbDirections;
    // Satisfied islands are taken last first; one whose whole group was seen is marked DONE
    // because taking it again would grow the same group, which never replaces the one kept.
    for (int s = cells - 1; s >= 0; --s) {
        if (state[s] != SATISFIED) continue;
        group.clear();
        group.push_back(s);
        state[s] = DONE;  // doubles as "in the group" while growing
        bool touchesUnsatisfied = false;
        // The group doubles as the queue. It grows inside the loop, so it must be walked by index,
        // not by iterator.
        for (size_t m = 0; m < group.size(); ++m) {
            const Island& member = _islands[group[m]];
            if (member.currentBridges.empty()) continue;
            for (int l = 0; l < nbDirs; ++l) {
                const Bridge* b = member.GetBridgeInDirection(*this, _config.DirFromIndex(l), true);
                if (!b) continue;
                const Island* far = b->GetOther(member);
                if (!far) continue;
                const int idx = static_cast<int>(far - base);
                if (idx < 0 || idx >= cells) continue;
                if (state[idx] == DONE || state[idx] == -UNSATISFIED) continue;
                if (state[idx] == UNSATISFIED) {
                    touchesUnsatisfied = true;
                    // The negative value marks the island as visited without losing what it was.
                    // The walk continues through it, so that the whole group is collected.
                    state[idx] = -UNSATISFIED;  // in the group, and unsatisfied
                } else {
                    state[idx] = DONE;
                }
                group.push_back(idx);
            }
        }
        if (touchesUnsatisfied) {
            // The whole group, satisfied members included, is marked so that none of them starts
            // another walk over the same islands.
            for (int idx : group) state[idx] = UNSATISFIED;
            continue;
        }
        // On equal sizes the group found first stays, which is the one holding the highest cell
        // index.
        if (out.empty() || group.size() < out.size()) {
            out.clear();
            for (int idx : group) out.push_back(&_islands[idx]);
        }
    }
    // A group holding every island is a finished board, not an isolated part. In that case the
    // result is false although out still lists the islands.
    return !out.empty() && static_cast<int>(out.size()) != total;
}
