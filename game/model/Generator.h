#pragma once
// Seeded level generation: random connected solutions grown island by island, kept only when the
// hint solver finishes them from the empty board and the complete solver finds no other solution.
#include <cstdint>
#include <string>
#include <vector>

#include "game/model/HintSim.h"
#include "game/model/Level.h"

namespace levelgen {

// Deterministic on every platform (the standard distributions are not).
class Rng {
public:
    explicit Rng(uint64_t seed) : _s(seed) {}
    uint64_t Next() {
        uint64_t z = (_s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int Below(int n) { return n <= 0 ? 0 : int(Next() % uint64_t(n)); }
    double Unit() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); }

private:
    uint64_t _s;
};

struct GenParams {
    int w = 6, h = 7, maxBridges = 2, nbDirections = 4;
    int targetIslands = 10;
    double extraBridgeRate = 0.2;  // share of extra bridges closing loops
    double singleRate = 0.5;       // share of single bridges
    uint64_t seed = 1;
};

// Grows one random solution. False when the grid could not take the requested islands.
bool GrowSolution(const GenParams& params, Level& out);

// How hard the hint solver found a level; higher is harder.
double Grade(const StepStats& stats, int islands);

struct Candidate {
    Level level;
    StepStats stats;
    int islands = 0;
    double grade = 0;
    std::string key;
};

// Full acceptance test of a grown level: islands span the grid (at most one row and one column
// short) and spread evenly over it, the hint solver finishes it, and it has exactly one solution.
bool Accept(const Level& level, Candidate& out, std::string* reason = nullptr);

// Grows a solution and, while the hint solver stalls on it, thickens a bridge at an island it
// could not finish (up to `repairs` times). True with the candidate when it is accepted.
bool GrowAccepted(const GenParams& params, int repairs, Candidate& out);

// Rule-variant dependent density range (islands per cell): the weaker the hint solver is on a
// variant, the sparser its grids must stay for it to finish them.
void DensityRange(int maxBridges, int nbDirections, double& lo, double& hi);

int IslandCount(const Level& level);
bool SpansGrid(const Level& level);
// Whether every quarter of the grid, and every third of its rows and of its columns, holds a fair
// share of the islands: a level should not leave a corner empty and reach the far edge with a
// single long bridge.
bool SpreadEvenly(const Level& level);

}  // namespace levelgen
