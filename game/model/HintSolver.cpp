/*
 * Finds the next hint by narrowing, for each pair of neighbouring islands, the least and the most
 * bridges it can hold. HintGraph turns the cell values into islands, pairs and crossings, and is
 * rebuilt only when the values or the configuration change. FindStep reads the player's bridges as
 * the lower bounds, then _Step goes from simple counting through isolation and connectivity to
 * trial assumptions until something forces a bridge. Propagate and Survives apply the same rules
 * to copies of the bounds, so assumptions never touch the real ones. CountPuzzleSolutions stands
 * apart and hands the puzzle to the exact solver.
 */
#include "game/model/HintSolver.h"

#include <algorithm>

#include "game/model/ExactSolver.h"
#include "game/model/Grid.h"

namespace {

const int kMaxDirections = 8;

// The sign tells on which side of the direction a the vector b lies; zero means parallel.
long long Cross(long long ax, long long ay, long long bx, long long by) { return ax * by - ay * bx; }
int Sign(long long v) { return (v > 0) - (v < 0); }

// Segments that share an end never cross, nor do parallel ones; touching counts as crossing.
bool SegmentsCross(const XY& p1, const XY& p2, const XY& p3, const XY& p4) {
    if (p1 == p3 || p1 == p4 || p2 == p3 || p2 == p4) return false;
    const long long d1x = p2.x - p1.x, d1y = p2.y - p1.y, d2x = p4.x - p3.x, d2y = p4.y - p3.y;
    if (Cross(d1x, d1y, d2x, d2y) == 0) return false;
    const int o1 = Sign(Cross(d1x, d1y, p3.x - p1.x, p3.y - p1.y));
    const int o2 = Sign(Cross(d1x, d1y, p4.x - p1.x, p4.y - p1.y));
    const int o3 = Sign(Cross(d2x, d2y, p1.x - p3.x, p1.y - p3.y));
    const int o4 = Sign(Cross(d2x, d2y, p2.x - p3.x, p2.y - p3.y));
    // Each segment's ends must lie on different sides of the other, or on its line. For (0, 1)-(2,
    // 1) and (1, 0)-(1, 2) the signs are -1, 1 and 1, -1, so both products are negative and they
    // cross.
    return o1 * o2 <= 0 && o3 * o4 <= 0;
}

int SumLo(const HintGraph& g, const HintBounds& b, int i) {
    int s = 0;
    for (int e : g.incident[i]) s += b.lo[e];
    return s;
}

// Bounds from each island's number and from the crossings of certain bridges; with atLeast, the
// lower bounds too. False on a contradiction.
bool Tighten(const HintGraph& g, HintBounds& b, bool atLeast, bool& changed) {
    const int n = static_cast<int>(g.need.size());
    for (int i = 0; i < n; ++i) {
        int slo = 0, shi = 0;
        for (int e : g.incident[i]) {
            slo += b.lo[e];
            shi += b.hi[e];
        }
        const int v = g.need[i];
        // Too many certain bridges, or too little room for the rest: no completion exists from
        // these bounds.
        if (slo > v || shi < v) return false;
        if (slo == shi) continue;
        for (int e : g.incident[i]) {
            // A pair can take at most what the other pairs' certain bridges leave, and must take
            // at least what their upper bounds cannot cover. Need 3 over two pairs of 0..2 gives
            // each a lower bound of 3 - (4 - 2) = 1.
            const int nhi = std::min<int>(b.hi[e], v - (slo - b.lo[e]));
            const int nlo = atLeast ? std::max<int>(b.lo[e], v - (shi - b.hi[e])) : b.lo[e];
            if (nlo > nhi) return false;
            if (nhi != b.hi[e] || nlo != b.lo[e]) {
                // The sums follow each change, so the next pair of this island is judged by the
                // new bounds. Islands already passed are not looked at again; changed tells the
                // caller that another pass may find more.
                shi += nhi - b.hi[e];
                slo += nlo - b.lo[e];
                b.hi[e] = static_cast<signed char>(nhi);
                b.lo[e] = static_cast<signed char>(nlo);
                changed = true;
            }
        }
    }
    for (size_t e = 0; e < g.edges.size(); ++e) {
        if (b.lo[e] <= 0) continue;
        for (int f : g.crossings[e]) {
            // Two crossing pairs that both hold a bridge contradict each other; otherwise the
            // certain one closes the other.
            if (b.lo[f] > 0) return false;
            if (b.hi[f] > 0) {
                b.hi[f] = 0;
                changed = true;
            }
        }
    }
    return true;
}

// Whether raising edge e to count c would close a group of finished islands that is not the whole
// puzzle, judged over the certain bridges.
bool WouldCloseGroup(const HintGraph& g, const HintBounds& b, int e, int c, std::vector<int>& stack,
                     std::vector<char>& seen) {
    // Flood fill from one end of e over pairs that hold a bridge, with e counted as c. The stack
    // and seen buffers belong to the caller, so repeated tests reuse their memory.
    const int n = static_cast<int>(g.need.size());
    seen.assign(n, 0);
    stack.clear();
    stack.push_back(g.edges[e].a);
    seen[g.edges[e].a] = 1;
    int size = 0;
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        ++size;
        int sum = 0;
        for (int f : g.incident[i]) {
            const int count = f == e ? c : b.lo[f];
            sum += count;
            if (count <= 0) continue;
            const int j = g.Other(f, i);
            if (!seen[j]) {
                seen[j] = 1;
                stack.push_back(j);
            }
        }
        // One unfinished island is enough: the group can still grow from there.
        if (sum != g.need[i]) return false;
    }
    // A finished group holding every island is the solved puzzle, not an isolated part.
    return size < n;
}

// Lowers the upper bound of every pair whose next bridges would close off a finished group.
bool Isolation(const HintGraph& g, HintBounds& b, signed char why) {
    bool changed = false;
    std::vector<int> stack;
    std::vector<char> seen;
    for (size_t e = 0; e < g.edges.size(); ++e) {
        if (b.lo[e] >= b.hi[e]) continue;
        const int a = g.edges[e].a, o = g.edges[e].b;
        const int ra = g.need[a] - SumLo(g, b, a), rb = g.need[o] - SumLo(g, b, o);
        // Only when both ends miss the same number, and the pair has room for it, can this pair
        // finish both at once. In any other case one end stays open and the group is not closed.
        if (ra != rb || ra < 1 || b.lo[e] + ra > b.hi[e]) continue;
        const int c = b.lo[e] + ra;
        if (!WouldCloseGroup(g, b, static_cast<int>(e), c, stack, seen)) continue;
        // Two islands of value 2 with no bridges and other islands on the board: c is 2 and would
        // cut them off, so the pair may hold 1 at most.
        b.hi[e] = static_cast<signed char>(c - 1);
        // The reason stays with the pair, so that a later counting step resting on this bound can
        // name the rule behind it. The larger rule value wins.
        if (why > b.why[e]) b.why[e] = why;
        changed = true;
    }
    return changed;
}

// Connectivity over the possible pairs: false when they cannot join every island or a finished
// group is closed; otherwise lastLinks receives the pairs whose loss would split the islands and
// that hold no bridge yet.
class Links {
public:
    bool Check(const HintGraph& g, const HintBounds& b, std::vector<int>& lastLinks) {
        _g = &g;
        _b = &b;
        const int n = static_cast<int>(g.need.size());
        lastLinks.clear();
        if (n == 0) return true;
        _order.assign(n, -1);
        _low.assign(n, 0);
        _counter = 0;
        _links = &lastLinks;
        _Visit(0, -1);
        // The walk started at island 0; an island without a number was not reached, so the
        // possible pairs cannot join all of them.
        if (_counter != n) return false;
        // Closed groups over the certain bridges.
        std::vector<char> seen(n, 0);
        std::vector<int> stack;
        for (int s = 0; s < n; ++s) {
            if (seen[s]) continue;
            bool closed = true;
            int size = 0;
            stack.push_back(s);
            seen[s] = 1;
            while (!stack.empty()) {
                const int i = stack.back();
                stack.pop_back();
                ++size;
                for (int e : g.incident[i]) {
                    if (b.hi[e] <= 0) continue;
                    // A pair with an undecided count means that the group can still change, so it
                    // is not closed.
                    if (b.lo[e] != b.hi[e]) closed = false;
                    if (b.lo[e] <= 0) continue;
                    const int j = g.Other(e, i);
                    if (!seen[j]) {
                        seen[j] = 1;
                        stack.push_back(j);
                    }
                }
            }
            // Every pair of this group is settled and some islands lie outside it, so they can
            // never be joined.
            if (closed && size != n) return false;
        }
        // Sorted by pair index, so the first link does not depend on the order of the walk.
        std::sort(lastLinks.begin(), lastLinks.end());
        return true;
    }

private:
    // Depth-first numbering with low links: a pair is a last link when nothing below it reaches
    // back above it. The depth is at most the number of islands.
    void _Visit(int i, int parentEdge) {
        _order[i] = _low[i] = _counter++;
        for (int e : _g->incident[i]) {
            // The pair the walk came by is skipped, or each island would seem to reach back to its
            // parent and no link would be found.
            if (_b->hi[e] <= 0 || e == parentEdge) continue;
            const int j = _g->Other(e, i);
            if (_order[j] < 0) {
                _Visit(j, e);
                _low[i] = std::min(_low[i], _low[j]);
                // No pair below j leads back to i or above, so this one is the sole connection. In
                // a chain of three islands both pairs qualify. Pairs that already hold a bridge
                // are left out, as there is nothing to add.
                if (_low[j] > _order[i] && _b->lo[e] == 0) _links->push_back(e);
            } else {
                _low[i] = std::min(_low[i], _order[j]);
            }
        }
    }

    // These point at the arguments of the running Check and are set anew by each call.
    const HintGraph* _g = nullptr;
    const HintBounds* _b = nullptr;
    std::vector<int> _order, _low;
    std::vector<int>* _links = nullptr;
    int _counter = 0;
};

// Every deduction to a fixed point. False on a contradiction.
bool Propagate(const HintGraph& g, HintBounds& b) {
    // Runs the cheaper rules first and starts over after each change, so connectivity is checked
    // only once counting and isolation have nothing more to give. Each round narrows some bound,
    // which ends the loop.
    Links links;
    std::vector<int> last;
    for (;;) {
        bool changed = false;
        if (!Tighten(g, b, true, changed)) return false;
        if (changed) continue;
        if (Isolation(g, b, HINT_RULE_CONTRADICTION)) continue;
        if (!links.Check(g, b, last)) return false;
        if (last.empty()) return true;
        // Without a bridge here the islands would fall apart, so at least one is certain.
        for (int e : last) b.lo[e] = 1;
    }
}

// Whether the bounds survive the assumptions of `depth` levels; forced choices found on the way
// are kept in b.
bool Survives(const HintGraph& g, HintBounds& b, int depth) {
    // Depth 1 is plain propagation; each further level also tries both extremes of every open
    // pair. True says only that no contradiction turned up at this depth, while false proves that
    // the bounds have no solution.
    if (!Propagate(g, b)) return false;
    if (depth <= 1) return true;
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t e = 0; e < g.edges.size() && !changed; ++e) {
            if (b.lo[e] >= b.hi[e]) continue;
            HintBounds t = b;
            // Assumes that the pair gets nothing more. If that fails it needs at least one more,
            // so 0..2 becomes 1..2.
            t.hi[e] = t.lo[e];
            if (!Survives(g, t, depth - 1)) {
                ++b.lo[e];
                changed = true;
                break;
            }
            t = b;
            // Assumes that the pair is filled to its upper bound. If that fails the bound drops by
            // one, so 0..2 becomes 0..1.
            t.lo[e] = t.hi[e];
            if (!Survives(g, t, depth - 1)) {
                --b.hi[e];
                changed = true;
            }
        }
        // A narrowed pair can force others, so the bounds are propagated and the scan starts again
        // from the first pair.
        if (changed && !Propagate(g, b)) return false;
    }
    return true;
}

}  // namespace

const char* HintRuleTextId(EHintRule rule) {
    switch (rule) {
        case HINT_RULE_CLASSIC: return "HintRuleClassic";
        case HINT_RULE_FULL_CAPACITY: return "HintRuleFullCapacity";
        case HINT_RULE_NEIGHBOURS_FULL: return "HintRuleNeighboursFull";
        case HINT_RULE_EACH_NEIGHBOUR: return "HintRuleEachNeighbour";
        case HINT_RULE_AT_LEAST_ONE: return "HintRuleAtLeastOne";
        case HINT_RULE_ISOLATION: return "HintRuleIsolation";
        case HINT_RULE_LAST_LINK: return "HintRuleLastLink";
        case HINT_RULE_CONTRADICTION: return "HintRuleContradiction";
        default: return "";
    }
}

// Numbers the islands in scan order and makes one pair for each two islands that see each other
// along a direction. Pairs depend on the values and the configuration alone, so the player's
// bridges play no part here.
void HintGraph::Build(const LevelConfig& config_, const std::vector<int>& values) {
    config = config_;
    cellValues = values;
    const int w = std::max(config.size.x, 0), h = std::max(config.size.y, 0);
    const int cells = std::min(static_cast<int>(values.size()), w * h);
    pos.clear();
    need.clear();
    edges.clear();
    islandAt.assign(cells, -1);
    for (int c = 0; c < cells; ++c) {
        if (values[c] <= 0) continue;
        islandAt[c] = static_cast<int>(pos.size());
        // Cells run row by row: at width 5, cell 13 is (3, 2).
        pos.push_back(XY(c % w, c / w));
        need.push_back(values[c]);
    }
    const int n = static_cast<int>(pos.size());
    // The opposite of a direction is found half a table away, which is relied on for 4 and 8
    // directions; with any other count no pairs are made.
    const int nd = (config.nbDirections == 4 || config.nbDirections == 8) ? config.nbDirections : 0;
    std::vector<int> neighbour(static_cast<size_t>(n) * kMaxDirections, -1);
    for (int i = 0; i < n; ++i) {
        for (int l = 0; l < nd; ++l) {
            const XY d = config.DirFromIndex(l);
            for (XY p = pos[i] + d; p.x >= 0 && p.x < w && p.y >= 0 && p.y < h; p += d) {
                const int j = islandAt[p.x + p.y * w];
                if (j >= 0) {
                    neighbour[i * kMaxDirections + l] = j;
                    // The first island ends the walk, since a bridge cannot pass over one.
                    break;
                }
            }
        }
    }
    std::vector<int> edgeAt(static_cast<size_t>(n) * kMaxDirections, -1);
    for (int i = 0; i < n; ++i) {
        for (int l = 0; l < nd; ++l) {
            const int j = neighbour[i * kMaxDirections + l];
            // Skips both an empty direction, stored as -1, and a pair already made from its lower
            // end, so that every edge has a < b.
            if (j <= i) continue;
            edgeAt[i * kMaxDirections + l] = static_cast<int>(edges.size());
            edgeAt[j * kMaxDirections + (l + nd / 2) % nd] = static_cast<int>(edges.size());
            edges.push_back(Edge{i, j});
        }
    }
    incident.assign(n, {});
    for (int i = 0; i < n; ++i) {
        for (int l = 0; l < nd; ++l) {
            // Listed in direction order, which is also the order of the neighbours in a counting
            // hint.
            if (edgeAt[i * kMaxDirections + l] >= 0) incident[i].push_back(edgeAt[i * kMaxDirections + l]);
        }
    }
    crossings.assign(edges.size(), {});
    // Boxes first: most pairs lie apart, and the orientation test is the dearer one.
    struct Box {
        int x0, x1, y0, y1;
    };
    std::vector<Box> boxes(edges.size());
    for (size_t e = 0; e < edges.size(); ++e) {
        const XY& p = pos[edges[e].a];
        const XY& q = pos[edges[e].b];
        boxes[e] = Box{std::min(p.x, q.x), std::max(p.x, q.x), std::min(p.y, q.y), std::max(p.y, q.y)};
    }
    for (size_t e = 0; e < edges.size(); ++e) {
        for (size_t f = e + 1; f < edges.size(); ++f) {
            // The comparisons are strict, so boxes that merely touch still go to the exact test,
            // where touching counts as crossing.
            if (boxes[e].x1 < boxes[f].x0 || boxes[f].x1 < boxes[e].x0 || boxes[e].y1 < boxes[f].y0 ||
                boxes[f].y1 < boxes[e].y0) {
                continue;
            }
            if (SegmentsCross(pos[edges[e].a], pos[edges[e].b], pos[edges[f].a], pos[edges[f].b])) {
                crossings[e].push_back(static_cast<int>(f));
                crossings[f].push_back(static_cast<int>(e));
            }
        }
    }
}

// Gives -1 for an index out of range or for islands that are not neighbours; FindStep relies on
// this when a bridge's other end is unknown.
int HintGraph::EdgeBetween(int a, int b) const {
    if (a < 0 || a >= static_cast<int>(incident.size())) return -1;
    for (int e : incident[a]) {
        if (Other(e, a) == b) return e;
    }
    return -1;
}

bool HintSolver::_Prepare(const Grid& grid) {
    const int cells = grid.GetNbCells();
    _signature.resize(cells);
    for (int c = 0; c < cells; ++c) _signature[c] = grid.GetIsland(c)->value;
    // Bridges are not part of the comparison, so playing on the same puzzle keeps the graph, and
    // only a new puzzle pays for the pairwise crossing search.
    if (_signature != _graph.cellValues || grid.GetConfig() != _graph.config) _graph.Build(grid.GetConfig(), _signature);
    return true;
}

// False with solved false covers three cases: a bridge that fits no pair or has a count out of
// range, bounds that contradict each other, and a position where no rule gives a step.
bool HintSolver::FindStep(const Grid& grid, bool& solved, HintStep& step) {
    solved = false;
    step = HintStep();
    _Prepare(grid);
    const HintGraph& g = _graph;
    const int n = static_cast<int>(g.need.size());
    const int width = std::max(grid.GetConfig().size.x, 1);
    HintBounds b;
    b.lo.assign(g.edges.size(), 0);
    b.hi.resize(g.edges.size());
    b.why.assign(g.edges.size(), HINT_RULE_NONE);
    for (int i = 0; i < n; ++i) {
        const Island* island = grid.GetIsland(g.pos[i].x + g.pos[i].y * width);
        for (const Bridge& bridge : island->currentBridges) {
            const Island* other = bridge.GetOther(*island);
            const int oc = other ? other->pos.x + other->pos.y * width : -1;
            const int j = oc >= 0 && oc < static_cast<int>(g.islandAt.size()) ? g.islandAt[oc] : -1;
            const int e = g.EdgeBetween(i, j);
            if (e < 0 || bridge.count < 0 || bridge.count > g.config.maxBridges) return false;
            // Each bridge is met from both of its ends; the count is taken from the record at the
            // edge's a.
            if (g.edges[e].a == i) b.lo[e] = static_cast<signed char>(bridge.count);
        }
    }
    bool done = true;
    for (int i = 0; i < n; ++i) done = done && SumLo(g, b, i) == g.need[i];
    if (done) {
        solved = true;
        return false;
    }
    for (size_t e = 0; e < g.edges.size(); ++e) {
        const auto& E = g.edges[e];
        // The upper bound never falls below what the player has laid, so an island with too many
        // bridges shows up in Tighten as a contradiction. Values 1 and 4 with a limit of 2 give an
        // upper bound of 1.
        b.hi[e] = static_cast<signed char>(std::max<int>(
            b.lo[e], std::min({g.config.maxBridges, g.need[E.a], g.need[E.b]})));
    }
    bool changed = false;
    // Lower bounds stay untouched here: they stand for the bridges on the board, and a hint is the
    // difference from them. Raising them would swallow the very step to be shown.
    if (!Tighten(g, b, false, changed)) return false;
    return _Step(b, step);
}

// Tries the rules from the simplest up and returns at the first that forces a bridge. When a rule
// only lowers an upper bound, nothing can be shown yet, so the loop starts again and lets counting
// profit from it.
bool HintSolver::_Step(HintBounds& b, HintStep& step) {
    const HintGraph& g = _graph;
    const int n = static_cast<int>(g.need.size());
    const int maxB = g.config.maxBridges;
    Links links;
    std::vector<int> last;
    for (;;) {
        bool tightened = false;
        if (!Tighten(g, b, false, tightened)) return false;
        // An island whose other pairs cannot take what it needs: the rest must go here.
        for (int i = 0; i < n; ++i) {
            int slo = 0, shi = 0, open = 0, why = HINT_RULE_NONE;
            bool allLimit = true;
            for (int e : g.incident[i]) {
                slo += b.lo[e];
                shi += b.hi[e];
                why = std::max<int>(why, b.why[e]);
                if (b.hi[e] > b.lo[e]) ++open;
                // Stays true while every usable pair could still hold the full limit, which
                // separates filling all neighbours from filling limited ones.
                if (b.hi[e] > 0 && b.hi[e] != maxB) allLimit = false;
            }
            const int v = g.need[i];
            // A finished island has nothing to force.
            if (slo == v) continue;
            int raised = 0;
            for (int e : g.incident[i]) {
                // What the other pairs cannot take must go here. Need 5 over three pairs of 0..2
                // gives 5 - (6 - 2) = 1 for each; need 4 over two such pairs gives 2 for each.
                const int nlo = v - (shi - b.hi[e]);
                if (nlo <= b.lo[e]) continue;
                // The island comes first and once, followed by the neighbours that get bridges.
                if (raised == 0) step.cells.push_back(g.pos[i]);
                ++raised;
                step.cells.push_back(g.pos[g.Other(e, i)]);
                step.moves.push_back(HintMove{g.pos[i], g.pos[g.Other(e, i)], nlo - b.lo[e]});
            }
            if (raised == 0) continue;
            // A bound lowered by an earlier deduction decides the name, since the count alone
            // would not explain the step.
            if (why != HINT_RULE_NONE) {
                step.rule = static_cast<EHintRule>(why);
            } else if (shi == v) {
                // Equal sums mean that every pair is filled. Need 4 on an untouched island with
                // two pairs of 2 is the neighbours rule; bridges already laid or a smaller
                // neighbour make it the capacity rule.
                step.rule = allLimit && slo == 0 ? HINT_RULE_NEIGHBOURS_FULL : HINT_RULE_FULL_CAPACITY;
            } else {
                // Need 5 over three open pairs raises all three; need 3 over pairs with room for
                // 2, 1 and 1 raises only the first.
                step.rule = raised == open ? HINT_RULE_EACH_NEIGHBOUR : HINT_RULE_AT_LEAST_ONE;
            }
            return true;
        }
        if (Isolation(g, b, HINT_RULE_ISOLATION)) continue;
        if (!links.Check(g, b, last)) return false;
        if (!last.empty()) {
            // One link per hint, even if several were found.
            const auto& E = g.edges[last.front()];
            step.rule = HINT_RULE_LAST_LINK;
            step.cells = {g.pos[E.a], g.pos[E.b]};
            step.moves.push_back(HintMove{g.pos[E.a], g.pos[E.b], 1});
            return true;
        }
        // Nothing simple: try each choice of each open pair a few steps ahead.
        bool narrowed = false;
        // Smaller depths go first over all pairs, so a deeper search runs only when the shallower
        // ones prove nothing.
        for (int depth = 1; depth <= _depth && !narrowed; ++depth) {
            for (size_t e = 0; e < g.edges.size() && !narrowed; ++e) {
                if (b.lo[e] >= b.hi[e]) continue;
                HintBounds t = b;
                t.hi[e] = t.lo[e];
                // The board cannot be finished without another bridge here, so exactly one is
                // shown, even if more will follow.
                if (!Survives(g, t, depth)) {
                    const auto& E = g.edges[e];
                    step.rule = HINT_RULE_CONTRADICTION;
                    step.cells = {g.pos[E.a], g.pos[E.b]};
                    step.moves.push_back(HintMove{g.pos[E.a], g.pos[E.b], 1});
                    return true;
                }
                t = b;
                t.lo[e] = t.hi[e];
                if (!Survives(g, t, depth)) {
                    --b.hi[e];
                    // An upper bound is no move by itself. The mark makes the counting step that
                    // later rests on it appear as a contradiction hint.
                    b.why[e] = HINT_RULE_CONTRADICTION;
                    narrowed = true;
                }
            }
        }
        if (!narrowed) return false;
    }
}

// The limit and the node budget go to the exact solver, and its aborted flag is passed back beside
// the count. A puzzle without values returns the default result.
SolutionCount CountPuzzleSolutions(const LevelConfig& config, const std::vector<int>& cellValues, int limit,
                                   long nodeBudget) {
    SolutionCount count;
    const levelgen::Puzzle p =
        levelgen::Puzzle::FromValues(config.size.x, config.size.y, config.maxBridges, config.nbDirections, cellValues);
    if (p.value.empty()) return count;
    const levelgen::ExactResult r = levelgen::CountSolutions(p, limit, nodeBudget);
    count.solutions = r.solutions;
    count.aborted = r.aborted;
    for (size_t e = 0; e < r.first.size() && e < p.edges.size(); ++e) {
        // Pairs without a bridge in the first solution are left out.
        if (r.first[e] <= 0) continue;
        const int a = p.cellOf[p.edges[e].a], b = p.cellOf[p.edges[e].b];
        // Groups of x1, y1, x2, y2, count, the layout Grid::ManualInit reads. At width 5, cells 3
        // and 13 joined twice give 3, 0, 3, 2, 2.
        count.first.insert(count.first.end(),
                           {a % config.size.x, a / config.size.x, b % config.size.x, b / config.size.x, r.first[e]});
    }
    return count;
}
