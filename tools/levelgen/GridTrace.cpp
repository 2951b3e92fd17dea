/*
 * Replays a level from the empty board, asking the grid for a step and then having it apply one,
 * until no step is left. The level's bridges only set the board up. The run fails when the two
 * calls disagree, when a step lays nothing or when the final board is not complete.
 */
#include "tools/levelgen/GridTrace.h"

#include "game/model/Grid.h"

namespace levelgen {

namespace {
// Counts a bridge at each end, so the sum serves only to show whether a step changed the board.
int PlayerTotal(Grid& g) {
    int t = 0;
    for (int i = 0; i < g.GetNbCells(); ++i) t += Island::ComputeValue(g.GetIsland(i)->currentBridges);
    return t;
}
}  // namespace

GridTrace TraceWithGrid(const Level& level) {
    GridTrace tr;
    std::vector<int> values;
    for (const SolBridge& b : level.bridges) {
        values.insert(values.end(), {b.x1, b.y1, b.x2, b.y2, b.count});
    }
    LevelConfig config(XY(level.w, level.h), level.maxBridges, level.nbDirections);
    Grid g;
    g.ManualInit(config, values.data(), int(level.bridges.size()));
    bool solved = false;
    // Bounds the run: a 7x7 board gets 4 * 49 + 16 = 212 steps.
    int limit = 4 * level.w * level.h + 16;
    for (int i = 0; i < limit; ++i) {
        std::vector<XY> cells;
        if (!g.ResolveOneStep(solved, &cells)) break;
        int before = PlayerTotal(g);
        if (!g.ResolveOneStep(solved, nullptr)) {
            tr.failure = "hint and applied step disagree";
            return tr;
        }
        if (PlayerTotal(g) == before) {
            tr.failure = "a step placed nothing";
            return tr;
        }
        ++tr.steps;
        if (!cells.empty()) {
            // Read after the step is applied, so the new bridges are already in the sum.
            const Island* s = g.GetIsland(cells[0]);
            if (s && Island::ComputeValue(s->currentBridges) < s->value) ++tr.plusOneSteps;
        }
    }
    if (!solved) {
        tr.failure = "the hint solver stops before the end";
        return tr;
    }
    // Steps lay bridges without the player's running totals; bring them up to date first.
    for (int i = 0; i < g.GetNbCells(); ++i) {
        Island* isl = g.GetIsland(i);
        isl->currentValue = Island::ComputeValue(isl->currentBridges);
    }
    tr.completed = g.IsCompleted();
    if (!tr.completed) tr.failure = "the solved board is not the stored solution";
    return tr;
}

}  // namespace levelgen
