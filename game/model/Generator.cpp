/*
 * Grows random bridge layouts and keeps those that make acceptable levels. GrowSolution lays
 * bridges from existing islands to new ones, so the islands stay connected and their numbers, the
 * sums of their bridge counts, have at least one solution from the start. GrowAccepted then
 * alternates between running the hint solver and thickening a bridge where it stalled, and hands a
 * finished level to Accept. Accept repeats the shape and hint checks and adds the proof that the
 * solution is unique.
 */
#include "game/model/Generator.h"

#include <algorithm>
#include <cmath>

#include "game/model/ExactSolver.h"

namespace levelgen {

namespace {

// The board while it grows. The per-cell vectors share the index x + y * w, and Lay keeps value,
// covered and bridges in step.
struct Builder {
    int w, h, maxB, nd;
    std::vector<int> value;     // per cell, island number (0 water)
    std::vector<char> island;   // per cell
    std::vector<char> covered;  // per cell, under a bridge
    std::vector<int> islands;   // cells
    std::vector<SolBridge> bridges;

    bool Inside(int x, int y) const { return x >= 0 && x < w && y >= 0 && y < h; }

    // Needed besides the covered marks: slanting lines such as (0, 0)-(1, 1) and (1, 0)-(0, 1)
    // cross without sharing a cell. Bridges that share an end with the new line meet it at an
    // island and are skipped.
    bool CrossesAny(int x1, int y1, int x2, int y2) const {
        for (const SolBridge& b : bridges) {
            if ((b.x1 == x1 && b.y1 == y1) || (b.x1 == x2 && b.y1 == y2) || (b.x2 == x1 && b.y2 == y1) ||
                (b.x2 == x2 && b.y2 == y2))
                continue;
            if (SegmentsCross(x1, y1, x2, y2, b.x1, b.y1, b.x2, b.y2)) return true;
        }
        return false;
    }

    // The ends must lie on one row, column or 45 degree diagonal. The walk moves by one unit step
    // at a time and stops only on the exact far end, so (0, 0) to (2, 1) would step past it.
    void Lay(int x1, int y1, int x2, int y2, int count) {
        bridges.push_back({x1, y1, x2, y2, count});
        int dx = (x2 > x1) - (x2 < x1), dy = (y2 > y1) - (y2 < y1);
        for (int x = x1 + dx, y = y1 + dy; x != x2 || y != y2; x += dx, y += dy) covered[x + y * w] = 1;
        value[x1 + y1 * w] += count;
        value[x2 + y2 * w] += count;
    }

    bool Bridged(int c1, int c2) const {
        for (const SolBridge& b : bridges) {
            int a = b.x1 + b.y1 * w, z = b.x2 + b.y2 * w;
            if ((a == c1 && z == c2) || (a == c2 && z == c1)) return true;
        }
        return false;
    }
};

// Expects maxB to be 2 or 3. With 3 and a singleRate of 0.5, the odds are 50% for one bridge,
// 27.5% for two and 22.5% for three.
int RandomCount(Rng& rng, int maxB, double singleRate) {
    if (rng.Unit() < singleRate) return 1;
    if (maxB == 2) return 2;
    return rng.Unit() < 0.55 ? 2 : 3;
}

}  // namespace

bool GrowSolution(const GenParams& p, Level& out) {
    Rng rng(p.seed);
    Builder b{p.w, p.h, p.maxBridges, p.nbDirections, {}, {}, {}, {}, {}};
    int cells = p.w * p.h;
    b.value.assign(size_t(cells), 0);
    b.island.assign(size_t(cells), 0);
    b.covered.assign(size_t(cells), 0);
    int start = rng.Below(cells);
    b.island[start] = 1;
    b.islands.push_back(start);
    // At least two islands, at most one for every two cells: a 6 by 7 grid is capped at 21.
    int target = std::max(2, std::min(p.targetIslands, cells / 2));
    // Counts all failed tries of this growth, not failures in a row, so a crowded grid ends the
    // loop.
    int failures = 0;
    while (int(b.islands.size()) < target && failures < 400) {
        int from = b.islands[rng.Below(int(b.islands.size()))];
        int fx = from % p.w, fy = from / p.w;
        Dir d = DirFromIndex(p.nbDirections, rng.Below(p.nbDirections));
        // Cells reachable along d: water, not under a bridge, with only such cells before them.
        std::vector<int> options;
        for (int x = fx + d.dx, y = fy + d.dy, len = 1; b.Inside(x, y); x += d.dx, y += d.dy, ++len) {
            int c = x + y * p.w;
            if (b.island[c] || b.covered[c]) break;
            bool nextToIsland = false;
            for (int k = 0; k < 4; ++k) {
                Dir n = DirFromIndex(4, k);
                int nx = x + n.dx, ny = y + n.dy;
                if (b.Inside(nx, ny) && b.island[nx + ny * p.w]) nextToIsland = true;
            }
            // Touching islands look cramped; allow them rarely.
            if (nextToIsland && rng.Unit() > 0.08) continue;
            // A longer line the same way would contain the same crossing, so the walk ends.
            if (b.CrossesAny(fx, fy, x, y)) break;
            options.push_back(c);
        }
        if (options.empty()) {
            ++failures;
            continue;
        }
        // Lean towards long bridges so the islands reach the edges of the grid.
        int pick = options[std::min(int(options.size()) - 1, rng.Below(int(options.size())) + rng.Below(2))];
        b.island[pick] = 1;
        b.islands.push_back(pick);
        b.Lay(fx, fy, pick % p.w, pick / p.w, RandomCount(rng, p.maxBridges, p.singleRate));
        // An island dropped onto the line between two others splits their candidate pair; that
        // is fine, bridges never pass over it because none was laid there.
    }
    if (int(b.islands.size()) < target) return false;
    // Loops: join some pairs of islands that see each other and are not yet joined.
    int extra = int(std::lround(p.extraBridgeRate * double(b.islands.size())));
    for (int attempt = 0; attempt < extra * 6 && extra > 0; ++attempt) {
        int from = b.islands[rng.Below(int(b.islands.size()))];
        int fx = from % p.w, fy = from / p.w;
        Dir d = DirFromIndex(p.nbDirections, rng.Below(p.nbDirections));
        int x = fx + d.dx, y = fy + d.dy;
        while (b.Inside(x, y) && !b.island[x + y * p.w] && !b.covered[x + y * p.w]) {
            x += d.dx;
            y += d.dy;
        }
        // The walk may also have stopped at the border or under a bridge; only an island can be
        // joined.
        if (!b.Inside(x, y) || !b.island[x + y * p.w]) continue;
        int to = x + y * p.w;
        if (b.Bridged(from, to) || b.CrossesAny(fx, fy, x, y)) continue;
        b.Lay(fx, fy, x, y, RandomCount(rng, p.maxBridges, p.singleRate));
        if (--extra <= 0) break;
    }
    out = Level();
    out.w = p.w;
    out.h = p.h;
    out.maxBridges = p.maxBridges;
    out.nbDirections = p.nbDirections;
    // Stored the way the level files list them: smaller key first, in cell order.
    for (SolBridge& s : b.bridges) {
        if (s.x2 + 100 * s.y2 < s.x1 + 100 * s.y1) {
            std::swap(s.x1, s.x2);
            std::swap(s.y1, s.y2);
        }
    }
    std::sort(b.bridges.begin(), b.bridges.end(), [](const SolBridge& l, const SolBridge& r) {
        int kl = l.x1 + 100 * l.y1, kr = r.x1 + 100 * r.y1;
        if (kl != kr) return kl < kr;
        return l.x2 + 100 * l.y2 < r.x2 + 100 * r.y2;
    });
    out.bridges = b.bridges;
    return true;
}

bool GrowAccepted(const GenParams& params, int repairs, Candidate& out) {
    Level level;
    if (!GrowSolution(params, level)) return false;
    // A different seed from the one used in GrowSolution, so the repairs do not replay the draws
    // that shaped the level.
    Rng rng(params.seed ^ 0x5DEECE66Dull);
    // With repairs at 3 the hint solver gets up to four tries, the first on the level as grown.
    for (int round = 0; round <= repairs; ++round) {
        if (!SpansGrid(level) || !SpreadEvenly(level)) return false;
        HintSim sim(level);
        StepStats st = sim.SolveFromEmpty();
        // A level that the hint solver finishes but Accept turns down is given up, not repaired
        // further.
        if (st.solved) return Accept(level, out);
        std::vector<int> stuck = sim.UnfinishedCells();
        if (stuck.empty()) return false;
        // Thicken a bridge of a stalled island; islands whose bridges are all full are skipped.
        std::vector<int> thin;
        // Draws stalled islands without putting them back, until one has a bridge with room or
        // none are left.
        while (!stuck.empty() && thin.empty()) {
            size_t pickAt = size_t(rng.Below(int(stuck.size())));
            int cell = stuck[pickAt];
            stuck.erase(stuck.begin() + long(pickAt));
            for (int i = 0; i < int(level.bridges.size()); ++i) {
                const SolBridge& b = level.bridges[i];
                bool touches = b.x1 + b.y1 * level.w == cell || b.x2 + b.y2 * level.w == cell;
                if (touches && b.count < level.maxBridges) thin.push_back(i);
            }
        }
        if (thin.empty()) return false;
        // One more bridge raises the numbers at both ends by one, so the layout remains a solution
        // of its own level.
        level.bridges[thin[rng.Below(int(thin.size()))]].count++;
    }
    return false;
}

double Grade(const StepStats& s, int islands) {
    // 20 steps, 2 of them plus-one steps, 1 two-ones guard and 10 islands grade as 20 + 8 + 3 + 5
    // = 36.
    return double(s.steps) + 4.0 * s.plusOneSteps + 3.0 * s.twoOnesGuards + 0.5 * islands;
}

void DensityRange(int maxBridges, int nbDirections, double& lo, double& hi) {
    if (nbDirections == 4) {
        lo = maxBridges == 2 ? 0.20 : 0.19;
        hi = maxBridges == 2 ? 0.29 : 0.27;
    } else {
        lo = maxBridges == 2 ? 0.16 : 0.15;
        hi = maxBridges == 2 ? 0.21 : 0.20;
    }
}

int IslandCount(const Level& level) {
    int n = 0;
    for (int v : level.Values()) n += v > 0;
    return n;
}

bool SpansGrid(const Level& level) {
    std::vector<int> v = level.Values();
    // The limits start outside the grid, so the first island sets them all; with no islands the
    // spans come out negative and the test fails.
    int minX = level.w, maxX = -1, minY = level.h, maxY = -1;
    for (int c = 0; c < int(v.size()); ++c) {
        if (v[c] <= 0) continue;
        minX = std::min(minX, c % level.w);
        maxX = std::max(maxX, c % level.w);
        minY = std::min(minY, c / level.w);
        maxY = std::max(maxY, c / level.w);
    }
    return maxX - minX + 1 >= level.w - 1 && maxY - minY + 1 >= level.h - 1;
}

bool SpreadEvenly(const Level& level) {
    const std::vector<int> v = level.Values();
    int quarters[2][2] = {}, rows[3] = {}, columns[3] = {}, n = 0;
    for (int c = 0; c < int(v.size()); ++c) {
        if (v[size_t(c)] <= 0) continue;
        ++n;
        // Parts are taken about the cell centres, so a mirror or a turn of a level is judged
        // the same way; a middle column or row belongs to both halves.
        const int cx = 2 * (c % level.w) + 1, cy = 2 * (c / level.w) + 1;
        for (int qx = 0; qx < 2; ++qx) {
            for (int qy = 0; qy < 2; ++qy) {
                const bool inX = qx ? cx >= level.w : cx <= level.w;
                const bool inY = qy ? cy >= level.h : cy <= level.h;
                if (inX && inY) ++quarters[qx][qy];
            }
        }
        // cx stays below 2 * w, so the index is 0 to 2. Width 7 splits into 2, 3 and 2 columns.
        ++columns[3 * cx / (2 * level.w)];
        ++rows[3 * cy / (2 * level.h)];
    }
    // Shares well below the even ones (a quarter, a third), so that levels still vary.
    const int perQuarter = std::max(1, int(std::lround(0.10 * n)));
    const int perThird = std::max(1, int(std::lround(0.12 * n)));
    for (const auto& half : quarters) {
        if (half[0] < perQuarter || half[1] < perQuarter) return false;
    }
    for (int i = 0; i < 3; ++i) {
        if (rows[i] < perThird || columns[i] < perThird) return false;
    }
    return true;
}

// Writes out only when the level passes, and reason, if given, only when it fails.
bool Accept(const Level& level, Candidate& out, std::string* reason) {
    auto fail = [&](const char* why) {
        if (reason) *reason = why;
        return false;
    };
    std::string rules = CheckRules(level);
    if (!rules.empty()) {
        if (reason) *reason = rules;
        return false;
    }
    if (!SpansGrid(level)) return fail("islands do not span the grid");
    if (!SpreadEvenly(level)) return fail("islands bunched in one part of the grid");
    HintSim sim(level);
    StepStats st = sim.SolveFromEmpty();
    if (!st.solved) return fail("the hint solver does not finish it");
    std::vector<int> values = level.Values();
    // Built from the island numbers alone, so the solver knows nothing of the bridges that were
    // laid.
    Puzzle pz = Puzzle::FromValues(level.w, level.h, level.maxBridges, level.nbDirections, values);
    ExactResult ex = CountSolutions(pz, 2);
    // Tested before the count: a search cut short may have found one solution without ruling out a
    // second.
    if (ex.aborted) return fail("the complete solver ran out of budget");
    if (ex.solutions != 1) return fail("more than one solution");
    out.level = level;
    out.stats = st;
    out.islands = int(pz.value.size());
    out.grade = Grade(st, out.islands);
    out.key = CanonicalKey(level.w, level.h, values);
    return true;
}

}  // namespace levelgen
