#pragma once
// Runs the game's own hint solver (Grid::ResolveOneStep) from the empty board.
#include "game/model/Level.h"

namespace levelgen {

struct GridTrace {
    bool completed = false;  // the solver said solved and Grid::IsCompleted agrees
    int steps = 0;
    int plusOneSteps = 0;    // steps that left their island unfinished
    std::string failure;
};

GridTrace TraceWithGrid(const Level& level);

}  // namespace levelgen
