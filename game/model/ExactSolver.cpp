/*
 * Counts solutions by keeping a range of possible bridge counts for each edge and narrowing it
 * until nothing moves, then splitting on one open edge. Run sets the widest ranges and starts
 * _Dfs; each call of _Dfs runs _Propagate, which ends in the _Connected check. The branches share
 * one result, _r, so reaching the solution limit or the node budget in one of them stops them all.
 */
#include "game/model/ExactSolver.h"

#include <algorithm>

namespace levelgen {

namespace {

// Inclusive bounds per edge, indexed like the puzzle's edges; lo == hi means the count is fixed.
struct State {
    std::vector<signed char> lo, hi;
};

class Search {
public:
    Search(const Puzzle& p, int limit, long budget) : _p(p), _limit(limit), _budget(budget) {}

    ExactResult Run() {
        State s;
        size_t ne = _p.edges.size();
        s.lo.assign(ne, 0);
        s.hi.resize(ne);
        for (size_t e = 0; e < ne; ++e) {
            const Edge& E = _p.edges[e];
            // With maxBridges 2, an edge between islands 1 and 3 starts at 0..1: neither end can
            // take more than its own number.
            s.hi[e] = (signed char)std::min({_p.maxBridges, _p.value[E.a], _p.value[E.b]});
        }
        // _Connected starts its walk at island 0, so an empty puzzle must stop here, with no
        // solution counted.
        if (_p.value.empty()) return _r;
        _Dfs(s);
        return _r;
    }

private:
    // Narrows the ranges to a fixed point. False means that no solution fits them.
    bool _Propagate(State& s) {
        bool changed = true;
        while (changed) {
            changed = false;
            for (size_t i = 0; i < _p.value.size(); ++i) {
                int slo = 0, shi = 0;
                for (int e : _p.incident[i]) {
                    slo += s.lo[e];
                    shi += s.hi[e];
                }
                int v = _p.value[i];
                if (slo > v || shi < v) return false;
                if (slo == shi) continue;
                for (int e : _p.incident[i]) {
                    // An edge must carry what the others cannot, and no more than they leave over.
                    // An island of 3 with two edges at 0..2 has shi 4, so each edge needs at least
                    // 3 - (4 - 2) = 1. The sums may be stale after a change in this loop, which
                    // only makes the bounds looser, and another round follows.
                    int nlo = std::max<int>(s.lo[e], v - (shi - s.hi[e]));
                    int nhi = std::min<int>(s.hi[e], v - (slo - s.lo[e]));
                    if (nlo > nhi) return false;
                    if (nlo != s.lo[e] || nhi != s.hi[e]) {
                        s.lo[e] = (signed char)nlo;
                        s.hi[e] = (signed char)nhi;
                        changed = true;
                    }
                }
            }
            // A bridge that certainly exists forces every edge crossing it to 0; two certain ones
            // that cross are a contradiction.
            for (size_t e = 0; e < _p.edges.size(); ++e) {
                if (s.lo[e] <= 0) continue;
                for (int f : _p.crossings[e]) {
                    if (s.lo[f] > 0) return false;
                    if (s.hi[f] > 0) {
                        s.hi[f] = 0;
                        changed = true;
                    }
                }
            }
        }
        return _Connected(s);
    }

    // The possible bridges must still join every island, and no group already closed by its
    // certain bridges may leave islands outside.
    bool _Connected(const State& s) {
        size_t n = _p.value.size();
        std::vector<int> stack;
        std::vector<char> seen(n, 0);
        stack.push_back(0);
        seen[0] = 1;
        size_t count = 1;
        while (!stack.empty()) {
            int i = stack.back();
            stack.pop_back();
            for (int e : _p.incident[i]) {
                if (s.hi[e] <= 0) continue;
                int j = _p.edges[e].a == i ? _p.edges[e].b : _p.edges[e].a;
                if (!seen[j]) {
                    seen[j] = 1;
                    ++count;
                    stack.push_back(j);
                }
            }
        }
        if (count != n) return false;
        // Closed groups: components over edges whose count is fixed and positive, where every
        // other edge of every member is fixed at 0.
        std::fill(seen.begin(), seen.end(), 0);
        for (size_t start = 0; start < n; ++start) {
            if (seen[start]) continue;
            bool closed = true;
            size_t size = 0;
            stack.push_back(int(start));
            seen[start] = 1;
            while (!stack.empty()) {
                int i = stack.back();
                stack.pop_back();
                ++size;
                for (int e : _p.incident[i]) {
                    if (s.hi[e] <= 0) continue;
                    if (s.lo[e] != s.hi[e]) closed = false;
                    if (s.lo[e] <= 0) continue;
                    int j = _p.edges[e].a == i ? _p.edges[e].b : _p.edges[e].a;
                    if (!seen[j]) {
                        seen[j] = 1;
                        stack.push_back(j);
                    }
                }
            }
            // Two islands of 1 joined by a fixed single bridge, with their other edges at 0, close
            // at size 2: fine if they are the whole puzzle, a dead end otherwise.
            if (closed && size != n) return false;
        }
        return true;
    }

    // The state is taken by value, so narrowing in one branch never reaches its siblings.
    void _Dfs(State s) {
        if (_r.solutions >= _limit || _r.aborted) return;
        if (++_r.nodes > _budget) {
            _r.aborted = true;
            return;
        }
        if (!_Propagate(s)) return;
        // Branch on the open edge of the island with the fewest open choices.
        int best = -1, bestScore = 1 << 30;
        for (size_t e = 0; e < _p.edges.size(); ++e) {
            if (s.lo[e] == s.hi[e]) continue;
            // Range width weighs most: width 1 beside 3 open edges scores 11, width 2 beside 1
            // open edge scores 17, and the lower score wins.
            int score = (s.hi[e] - s.lo[e]) * 8;
            const Edge& E = _p.edges[e];
            int openA = 0, openB = 0;
            for (int f : _p.incident[E.a]) openA += s.lo[f] != s.hi[f];
            for (int f : _p.incident[E.b]) openB += s.lo[f] != s.hi[f];
            score += std::min(openA, openB);
            if (score < bestScore) {
                bestScore = score;
                best = int(e);
            }
        }
        // With no open edge left, _Propagate has already confirmed the sums, crossings and
        // connection, so this is a solution.
        if (best < 0) {
            if (_r.solutions == 0) _r.first.assign(s.lo.begin(), s.lo.end());
            ++_r.solutions;
            return;
        }
        // Each pass fixes a different count on the same edge, so no solution is reached twice.
        for (int v = s.hi[best]; v >= s.lo[best]; --v) {
            State t = s;
            t.lo[best] = t.hi[best] = (signed char)v;
            _Dfs(t);
            if (_r.solutions >= _limit || _r.aborted) return;
        }
    }

    const Puzzle& _p;
    int _limit;
    long _budget;
    ExactResult _r;
};

}  // namespace

ExactResult CountSolutions(const Puzzle& p, int limit, long nodeBudget) {
    Search s(p, limit, nodeBudget);
    return s.Run();
}

}  // namespace levelgen
