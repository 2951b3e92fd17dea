#pragma once
// The complete solver: depth-first search over the bridge counts of every candidate pair with
// propagation (island sums, crossings) and connectivity pruning. Independent of the hint solver;
// it proves that a level has exactly one solution.
#include "game/model/Level.h"

namespace levelgen {

struct ExactResult {
    int solutions = 0;          // stops counting at the limit
    long nodes = 0;             // search nodes visited
    bool aborted = false;       // node budget exhausted
    std::vector<int> first;     // edge counts of the first solution found
};

ExactResult CountSolutions(const Puzzle& p, int limit = 2, long nodeBudget = 2000000);

}  // namespace levelgen
