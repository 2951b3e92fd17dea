/*
 * Plays a level from an empty board by repeating one local deduction until the puzzle is finished
 * or no island yields a step. SolveFromEmpty clears the run state and calls _Step in a loop; each
 * step works out what every island still needs, picks one island and lays its bridges. The bridges
 * are held three ways that must change together: lists per cell, counts per cell and direction,
 * and marks of the cells and corners they pass. The final position is compared with the level's
 * own bridges before the run counts as solved.
 */
#include "game/model/HintSim.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace levelgen {

// Only the values and the empty bridge lists are set up here; the direction counts and the
// crossing marks get their size in SolveFromEmpty, which has to run before any step.
HintSim::HintSim(const Level& level)
    : _w(level.w), _h(level.h), _maxB(level.maxBridges), _nd(level.nbDirections), _level(level) {
    _value = level.Values();
    _player.assign(_value.size(), {});
}

int HintSim::_Dir(int from, int to) const {
    int dx = to % _w - from % _w, dy = to / _w - from / _w;
    for (int i = 0; i < _nd; ++i) {
        Dir u = DirFromIndex(_nd, i);
        bool ok;
        if (u.dx == 0 || u.dy == 0) {
            ok = u.dx == 0 ? (dx == 0 && dy != 0 && (dy > 0) == (u.dy > 0))
                           : (dy == 0 && dx != 0 && (dx > 0) == (u.dx > 0));
        } else {
            // A diagonal needs equal distances on both axes: at width 7, cells 8 and 24 are (1, 1)
            // and (3, 3), so they are aligned.
            ok = std::abs(dx) == std::abs(dy) && dx != 0 && (dx > 0) == (u.dx > 0) && (dy > 0) == (u.dy > 0);
        }
        if (ok) return i;
    }
    return -1;
}

// The stride is 8 even in a grid of four directions.
int HintSim::_PlayerCountInDir(int cell, int dir) const { return _inDir[size_t(cell) * 8 + size_t(dir)]; }

int HintSim::_LineClass(int dx, int dy) {
    if (dy == 0) return 1;
    if (dx == 0) return 2;
    // The class does not depend on the end the bridge is seen from: (2, 2) and (-2, -2) both give
    // 4.
    return (dx > 0) == (dy > 0) ? 4 : 8;
}

// Marks the cells strictly between the two ends, then, for a diagonal, the corner inside each unit
// step. Marks are only added, which suits a run that never removes a bridge.
void HintSim::_Occupy(int a, int b) {
    int ax = a % _w, ay = a / _w, dx = b % _w - ax, dy = b / _w - ay;
    int len = std::max(std::abs(dx), std::abs(dy)), sx = (dx > 0) - (dx < 0), sy = (dy > 0) - (dy < 0);
    uint8_t cls = uint8_t(_LineClass(dx, dy));
    for (int k = 1; k < len; ++k) _onCell[(ax + k * sx) + (ay + k * sy) * _w] |= cls;
    if (sx == 0 || sy == 0) return;
    for (int k = 0; k < len; ++k) {
        int x = ax + k * sx, y = ay + k * sy;
        // The corner takes the smaller coordinates of the step, in rows of width - 1. The steps
        // (1, 1) to (2, 0) and (1, 0) to (2, 1) share no cell, yet both mark corner (1, 0) and so
        // are seen to cross.
        _onCorner[std::min(x, x + sx) + std::min(y, y + sy) * (_w - 1)] |= cls;
    }
}

bool HintSim::_Crosses(int a, int b) const {
    int ax = a % _w, ay = a / _w, dx = b % _w - ax, dy = b / _w - ay;
    int len = std::max(std::abs(dx), std::abs(dy)), sx = (dx > 0) - (dx < 0), sy = (dy > 0) - (dy < 0);
    // Masking out the pair's own class keeps a bridge already on this line from blocking another
    // one beside it.
    uint8_t others = uint8_t(~_LineClass(dx, dy));
    for (int k = 1; k < len; ++k) {
        if (_onCell[(ax + k * sx) + (ay + k * sy) * _w] & others) return true;
    }
    // A straight line runs through cell centres and passes no corner, so the cell marks are enough
    // for it.
    if (sx == 0 || sy == 0) return false;
    for (int k = 0; k < len; ++k) {
        int x = ax + k * sx, y = ay + k * sy;
        if (_onCorner[std::min(x, x + sx) + std::min(y, y + sy) * (_w - 1)] & others) return true;
    }
    return false;
}

int HintSim::_Sum(int cell) const {
    int s = 0;
    for (const PB& b : _player[cell]) s += b.count;
    return s;
}

bool HintSim::_AllNeighborsAreSolved(std::vector<int>& group, int x) const {
    for (const PB& b : _player[x]) {
        int o = b.other;
        if (std::find(group.begin(), group.end(), o) != group.end()) continue;
        group.push_back(o);
        if (_Sum(o) < _value[o]) return false;
        if (!_AllNeighborsAreSolved(group, o)) return false;
    }
    return true;
}

// True when both ends miss one bridge at most and every other island reached from them is
// finished, so that joining them would close the group.
bool HintSim::_IsFullyBridged(int a, int b) const {
    std::vector<int> group = {a, b};
    if (_Sum(a) + 1 < _value[a]) return false;
    if (_Sum(b) + 1 < _value[b]) return false;
    return _AllNeighborsAreSolved(group, a) && _AllNeighborsAreSolved(group, b);
}

bool HintSim::_Step(bool& solved, int& fullChoices, bool& guarded, int& island) {
    int total = 0;
    _scratch.assign(_value.size(), 0);
    for (int c = 0; c < int(_value.size()); ++c) {
        int r = _value[c];
        // The remainder is taken from the direction counts, while _Sum reads the lists; the laying
        // code below updates both.
        for (int l = 0; l < _nd; ++l) r -= _PlayerCountInDir(c, l);
        if (r != 0) _scratch[c] = r;
        total += r;
    }
    if (total == 0) {
        solved = true;
        return false;
    }
    bool fullFound = false, plusOneFound = false;
    std::vector<Pending> pending;
    fullChoices = 0;
    guarded = false;
    island = -1;
    for (int c = 0; c < int(_value.size()) && !fullFound; ++c) {
        int rem = _scratch[c];
        if (rem <= 0) continue;  // a negative remainder would lay negative bridges
        int cand[8], cap[8];
        int k = 0, sum = 0;
        bool guardHere = false;
        for (int l = 0; l < _nd; ++l) {
            cand[l] = -1;
            Dir d = DirFromIndex(_nd, l);
            int x = c % _w + d.dx, y = c / _w + d.dy, n = -1;
            // The first island in the direction, finished or not: a bridge never passes over one.
            while (x >= 0 && x < _w && y >= 0 && y < _h) {
                if (_value[x + y * _w] > 0) {
                    n = x + y * _w;
                    break;
                }
                x += d.dx;
                y += d.dy;
            }
            if (n < 0 || _scratch[n] <= 0) continue;
            // 2 is a crossing, 3 a pair that each need one last bridge, 0 a free pair, the same
            // numbers as EConnectionPossibility.
            int g = _Crosses(c, n) ? 2 : (rem == 1 && _scratch[n] == 1 ? 3 : 0);
            bool accept = g == 0;
            if (g == 3) {
                accept = total == 2 || !_IsFullyBridged(c, n);
                if (!accept) guardHere = true;
            }
            if (!accept) continue;
            int m = _maxB - _PlayerCountInDir(c, l);
            if (m > 0) {
                cand[l] = n;
                // cap is set only where cand is, so later loops test cand first.
                cap[l] = std::min({rem, _scratch[n], m});
                ++k;
                sum += cap[l];
            }
        }
        bool full = k == 1 || sum == rem;
        // Need 3 against 2 + 2 leaves one place spare, so each direction gets a bridge. By the
        // limit alone, need 4 with two directions of 3 forces one in each as well.
        bool plusOne = !full && ((sum == rem + 1 && !plusOneFound) || rem == _maxB * (k - 1) + 1);
        if (!full && !plusOne) continue;
        pending.clear();
        for (int l = 0; l < _nd; ++l) {
            if (cand[l] < 0) continue;
            if (plusOne && cap[l] < 2) continue;
            pending.push_back({c, cand[l], plusOne ? 1 : cap[l]});
        }
        if (pending.empty()) continue;
        // These follow the latest island with something to lay, so they describe the step that is
        // applied after the scan.
        island = c;
        guarded = guardHere;
        if (full) fullFound = true;
        else plusOneFound = true;
    }
    if (!fullFound && !plusOneFound) {
        solved = false;
        return false;
    }
    // A plus-one island with nothing to give clears the earlier step: the call still answers true.
    if (pending.empty()) island = -1;
    if (fullFound) fullChoices = 1;
    for (const Pending& p : pending) {
        // A pending pair always lies along one of the grid's directions.
        const int there = _Dir(p.from, p.to), back = _Dir(p.to, p.from);
        if (there >= 0) _inDir[size_t(p.from) * 8 + size_t(there)] += p.n;
        if (back >= 0) _inDir[size_t(p.to) * 8 + size_t(back)] += p.n;
        auto& list = _player[p.from];
        bool found = false;
        for (PB& b : list) {
            if (b.other == p.to) {
                b.count += p.n;
                found = true;
            }
        }
        if (found) {
            for (PB& b : _player[p.to]) {
                if (b.other == p.from) b.count += p.n;
            }
        } else {
            _player[p.from].push_back({p.to, p.n});
            _player[p.to].push_back({p.from, p.n});
            // Only a new pair is marked; a higher count on an old one runs along the same line.
            _Occupy(p.from, p.to);
        }
    }
    return true;
}

// Reads the lists left by the last run; before any run they are empty and every island is
// returned.
std::vector<int> HintSim::UnfinishedCells() const {
    std::vector<int> out;
    for (int c = 0; c < int(_value.size()); ++c) {
        if (_value[c] > 0 && _Sum(c) < _value[c]) out.push_back(c);
    }
    return out;
}

// Success is noticed by the call that finds nothing left to do, so a puzzle of 10 steps needs
// maxSteps of at least 11.
StepStats HintSim::SolveFromEmpty(int maxSteps) {
    StepStats st;
    for (auto& l : _player) l.clear();
    _inDir.assign(_value.size() * 8, 0);
    _onCell.assign(size_t(_w) * size_t(_h), 0);
    _onCorner.assign(size_t(std::max(_w - 1, 0)) * size_t(std::max(_h - 1, 0)), 0);
    bool solved = false;
    for (int i = 0; i < maxSteps; ++i) {
        int choices = 0, island = -1;
        bool guarded = false;
        if (!_Step(solved, choices, guarded, island)) break;
        ++st.steps;
        if (island < 0) return st;  // an empty step would repeat forever
        // Read after the step was applied: an island still short of its value was only partly
        // served.
        if (_Sum(island) < _value[island]) ++st.plusOneSteps;
        if (guarded) ++st.twoOnesGuards;
        st.fullSteps += choices;
    }
    if (!solved) return st;
    // Finished: the player's bridges must be exactly the solution.
    std::map<std::pair<int, int>, int> want;
    // Both maps use the smaller cell first, so the direction in which a bridge is stored does not
    // matter, and repeated entries for one pair add up.
    for (const SolBridge& b : _level.bridges) {
        int c1 = b.x1 + b.y1 * _w, c2 = b.x2 + b.y2 * _w;
        want[{std::min(c1, c2), std::max(c1, c2)}] += b.count;
    }
    std::map<std::pair<int, int>, int> got;
    for (int c = 0; c < int(_player.size()); ++c) {
        for (const PB& b : _player[c]) {
            // Each bridge is listed at both ends; taking it from the smaller cell counts it once.
            if (c < b.other) got[{c, b.other}] += b.count;
        }
    }
    st.solved = want == got;
    return st;
}

}  // namespace levelgen
