/*
 * Tests the solver that advances a Grid by one deduction at a time. The table-driven cases run
 * each board twice through ResolveOneStep, first with a cell vector to get a hint, then with a
 * null pointer to lay the bridges, and expect both runs to agree. Further tests check the reduced
 * scratch copy, the test for closed groups and the raw bridge insertion. The last ones repeat
 * applied steps until the board is solved. Boards are built from a solution, which gives the
 * islands their values, and player bridges are laid on top.
 */
#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "game/model/Grid.h"
#include "tests/game/model/ModelTestUtil.h"
#include "tests/support/LogCapture.h"

using namespace modeltest;

namespace {

// One board and the single step expected on it. A Link reads x1, y1, x2, y2, bridge count, and
// `found` is the return value expected from both modes.
struct StepCase {
    const char* name;
    LevelConfig config;
    std::vector<Link> solution;
    std::vector<Link> player;
    bool found;
    std::vector<XY> cells;   // hint mode: the island, then its neighbours
    std::vector<Link> after; // player counts expected after one applied step
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StepCase; a failing case then prints its name instead of its raw bytes.
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class Step : public ::testing::TestWithParam<StepCase> {};

TEST_P(Step, HintAndApplyAgree) {
    const StepCase& c = GetParam();
    engine::LogCapture log;
    Grid grid;
    Load(grid, c.config, c.solution);
    LayAll(grid, c.player);

    // The cell outside the board shows that the call replaces the vector's contents; it must be
    // gone even in cases that expect no cells.
    std::vector<XY> cells = {XY(-1, -1)};
    // Starts as the opposite of the expected value, so the check below proves that the call writes
    // it.
    bool solved = true;
    EXPECT_EQ(grid.ResolveOneStep(solved, &cells), c.found);
    EXPECT_FALSE(solved);
    EXPECT_EQ(cells, c.cells);
    for (const Link& l : c.player) {
        EXPECT_EQ(PlayerCount(grid, XY(l.x1, l.y1), XY(l.x2, l.y2)), l.n) << "hint mode changes nothing";
    }

    // Runs on the same grid, so it only starts from the intended board because hint mode left the
    // bridges alone.
    solved = true;
    EXPECT_EQ(grid.ResolveOneStep(solved, nullptr), c.found);
    EXPECT_FALSE(solved);
    // A bridge is stored once in each of its two islands, so both copies are compared. A count of
    // 0 in `after` states that the pair must stay unjoined.
    for (const Link& l : c.after) {
        EXPECT_EQ(PlayerCount(grid, XY(l.x1, l.y1), XY(l.x2, l.y2)), l.n) << l.x1 << "," << l.y1 << " a side";
        EXPECT_EQ(PlayerCount(grid, XY(l.x2, l.y2), XY(l.x1, l.y1)), l.n) << l.x1 << "," << l.y1 << " b side";
    }
    // An unjoined pair has no entry at all; a stored bridge with count 0 would break that rule.
    for (int i = 0; i < grid.GetNbCells(); ++i) {
        for (const Bridge& b : grid.GetIsland(i)->currentBridges) EXPECT_GT(b.count, 0);
    }
    EXPECT_EQ(log.Count("invalid bridge, too big!"), 0);
}

// Size, then the most bridges a pair may have, then the number of directions.
const LevelConfig k3x3(XY(3, 3), 2, 4);

// The expected counts follow from what each neighbour can still take. With remainder 3 and two
// candidates of 2, one candidate holds at most 2, so the other must get 3 - 2 = 1. With capacities
// 2 and 1 the sum equals the remainder, so both are filled. In the "shows itself alone" case,
// (4,0) owes 1 and both (2,0) and (4,1) can take 1: neither bridge is forced, so the hint holds
// just the island and the step returns false.
INSTANTIATE_TEST_SUITE_P(
    Cases, Step,
    ::testing::Values(
        StepCase{"one candidate takes the whole remainder", LevelConfig(XY(3, 1), 2, 4), {{0, 0, 2, 0, 2}}, {},
                 true, {{0, 0}, {2, 0}}, {{0, 0, 2, 0, 2}}},
        StepCase{"remainder 3, two candidates of 2: one bridge each", k3x3,
                 {{0, 0, 2, 0, 2}, {0, 0, 0, 2, 1}, {0, 2, 2, 2, 1}}, {}, true, {{0, 0}, {2, 0}, {0, 2}},
                 {{0, 0, 2, 0, 1}, {0, 0, 0, 2, 1}, {0, 2, 2, 2, 0}}},
        StepCase{"remainder 3, capacities 2 and 1: everything", k3x3, {{0, 0, 2, 0, 2}, {0, 0, 0, 2, 1}}, {}, true,
                 {{0, 0}, {2, 0}, {0, 2}}, {{0, 0, 2, 0, 2}, {0, 0, 0, 2, 1}}},
        StepCase{"three bridges, remainder 4, two candidates of 3: one bridge each", LevelConfig(XY(3, 3), 3, 4),
                 {{0, 0, 2, 0, 3}, {0, 0, 0, 2, 1}, {0, 2, 2, 2, 2}}, {}, true, {{0, 0}, {2, 0}, {0, 2}},
                 {{0, 0, 2, 0, 1}, {0, 0, 0, 2, 1}}},
        StepCase{"a later full step replaces a plus-one step", LevelConfig(XY(6, 5), 2, 4),
                 {{0, 0, 2, 0, 2}, {0, 0, 0, 2, 1}, {0, 2, 2, 2, 1}, {3, 4, 5, 4, 2}}, {}, true,
                 {{3, 4}, {5, 4}}, {{3, 4, 5, 4, 2}, {0, 0, 2, 0, 0}, {0, 0, 0, 2, 0}}},
        StepCase{"a plus-one island with only single capacities shows itself alone", LevelConfig(XY(5, 5), 2, 4),
                 {{2, 2, 4, 2, 2}, {0, 1, 4, 1, 2}, {2, 0, 0, 0, 2}, {4, 0, 2, 0, 1}}, {}, false, {{4, 0}}, {}},
        StepCase{"without a player bridge in the way", LevelConfig(XY(5, 5), 2, 4),
                 {{2, 0, 2, 4, 2}, {0, 2, 0, 4, 1}, {4, 2, 4, 4, 1}}, {}, true, {{2, 0}, {2, 4}},
                 {{2, 0, 2, 4, 2}}},
        StepCase{"a crossing player bridge hides the neighbour", LevelConfig(XY(5, 5), 2, 4),
                 {{2, 0, 2, 4, 2}, {0, 2, 0, 4, 1}, {4, 2, 4, 4, 1}}, {{0, 2, 4, 2, 1}}, true, {{0, 4}, {2, 4}},
                 {{0, 4, 2, 4, 1}, {2, 0, 2, 4, 0}}},
        StepCase{"two ones that would close a finished group are not joined", k3x3,
                 {{0, 0, 0, 2, 1}, {2, 0, 2, 2, 1}}, {}, false, {}, {}},
        StepCase{"two ones make the last bridge of the puzzle", LevelConfig(XY(3, 1), 2, 4), {{0, 0, 2, 0, 1}}, {},
                 true, {{0, 0}, {2, 0}}, {{0, 0, 2, 0, 1}}},
        StepCase{"two ones are joined when a connected island is still open", k3x3,
                 {{0, 0, 2, 0, 1}, {0, 0, 0, 2, 1}, {0, 2, 2, 2, 1}}, {{0, 0, 0, 2, 1}}, true, {{0, 0}, {2, 0}},
                 {{0, 0, 2, 0, 1}, {0, 0, 0, 2, 1}}},
        // Islands 3, 1, 2 in a row, the 1 satisfied: the 3 must not bridge over it to the 2.
        StepCase{"no candidate behind a satisfied island", LevelConfig(XY(5, 3), 2, 4),
                 {{0, 0, 2, 0, 1}, {0, 0, 0, 2, 2}, {4, 0, 4, 2, 2}}, {{0, 0, 2, 0, 1}}, true, {{0, 0}, {0, 2}},
                 {{0, 0, 0, 2, 2}, {0, 0, 4, 0, 0}}},
        // A wrong player bridge leaves (0,0) owing -1: it proposes nothing rather than a negative bridge.
        StepCase{"a negative remainder gives no step", k3x3, {{0, 0, 0, 2, 1}, {2, 0, 2, 2, 2}},
                 {{0, 0, 2, 0, 2}}, true, {{0, 2}, {2, 2}}, {{0, 2, 2, 2, 1}, {0, 0, 0, 2, 0}}},
        StepCase{"eight directions: a diagonal neighbour", LevelConfig(XY(3, 3), 2, 8), {{0, 0, 2, 2, 2}}, {},
                 true, {{0, 0}, {2, 2}}, {{0, 0, 2, 2, 2}}}));

TEST(Solver, SolvedGridAndScratchValues) {
    Grid grid;
    Load(grid, TutorialConfig(), TutorialSolution());
    Grid scratch;
    // The result is the sum of what the islands still owe. The solution has 15 bridges and each
    // counts at both ends, giving 30; the 3 laid next take off 6.
    EXPECT_EQ(scratch.CopyRemoveBridgesUpdateValues(grid), 30);
    LayAll(grid, {{2, 2, 4, 2, 2}, {2, 0, 6, 0, 1}});
    EXPECT_EQ(scratch.CopyRemoveBridgesUpdateValues(grid), 24);
    EXPECT_EQ(scratch.GetConfig(), grid.GetConfig());
    // (2,2) has four double bridges, 8 in all, and 2 are laid, leaving 6. (4,2) goes from 3 to 1
    // in the same way.
    EXPECT_EQ(scratch.GetIsland(2, 2)->value, 6);
    EXPECT_EQ(scratch.GetIsland(4, 2)->value, 1);
    EXPECT_EQ(scratch.GetIsland(6, 0)->value, 0) << "satisfied islands become water";
    // The copy keeps no bridges: those already laid show only in the lowered values.
    EXPECT_TRUE(scratch.GetIsland(2, 2)->currentBridges.empty());

    grid.ClearBridges(false);
    LayAll(grid, TutorialSolution());
    ASSERT_TRUE(grid.IsCompleted());
    std::vector<XY> cells = {XY(1, 1)};
    // A false return alone does not tell a finished board from a stuck one; `solved` does. It
    // starts false here so that the call has to set it.
    bool solved = false;
    EXPECT_FALSE(grid.ResolveOneStep(solved, &cells));
    EXPECT_TRUE(solved);
    EXPECT_TRUE(cells.empty());
}

TEST(Solver, FullyBridgedAndNoUpdateConnections) {
    engine::LogCapture log;
    Grid grid;
    // A(0,0)=1 B(2,0)=1 C(0,2)=2 D(2,2)=2, the ring minus A-B.
    Load(grid, k3x3, {{0, 0, 0, 2, 1}, {0, 2, 2, 2, 1}, {2, 2, 2, 0, 1}});
    // The question is whether one more bridge between the two islands would leave an open island
    // in their connected group, which is what the "two ones" step cases turn on. The ring is then
    // laid link by link, and the answer for A-B stays false until C and D both have their 2.
    EXPECT_TRUE(grid._IsFullyBridged(XY(0, 0), XY(2, 0))) << "no bridges: both would be complete alone";
    EXPECT_FALSE(grid._IsFullyBridged(XY(0, 2), XY(2, 2))) << "one more bridge leaves them short";
    Lay(grid, XY(0, 0), XY(0, 2), 1);
    EXPECT_FALSE(grid._IsFullyBridged(XY(0, 0), XY(2, 0))) << "C is still open";
    Lay(grid, XY(0, 2), XY(2, 2), 1);
    EXPECT_FALSE(grid._IsFullyBridged(XY(0, 0), XY(2, 0))) << "D is still open";
    Lay(grid, XY(2, 2), XY(2, 0), 1);
    EXPECT_TRUE(grid._IsFullyBridged(XY(0, 0), XY(2, 0)));
    // A position off the board gives false and logs a single line.
    EXPECT_FALSE(grid._IsFullyBridged(XY(0, 0), XY(9, 0)));
    EXPECT_EQ(log.Count("invalid GetIsland(9/3,0/3)"), 1);

    grid.ClearBridges(false);
    const int before = grid.GetIsland(0, 0)->currentValue;
    // The same pair named from either end adds to one entry, so two calls give a count of 2 in
    // both copies, not two bridges.
    grid._AddConnectionToBridgeNoUpdate(XY(0, 0), XY(2, 0), 1);
    grid._AddConnectionToBridgeNoUpdate(XY(2, 0), XY(0, 0), 1);
    EXPECT_EQ(PlayerCount(grid, XY(0, 0), XY(2, 0)), 2);
    EXPECT_EQ(PlayerCount(grid, XY(2, 0), XY(0, 0)), 2);
    EXPECT_EQ(grid.GetIsland(0, 0)->currentBridges.size(), 1u);
    EXPECT_EQ(grid.GetIsland(0, 0)->currentValue, before) << "totals are not recomputed";
    EXPECT_EQ(log.Count("invalid bridge, too big!"), 0);
    // Going past the limit of 2 is logged but not refused: the count becomes 3.
    grid._AddConnectionToBridgeNoUpdate(XY(0, 0), XY(2, 0), 1);
    EXPECT_EQ(PlayerCount(grid, XY(0, 0), XY(2, 0)), 3);
    EXPECT_EQ(log.Count("invalid bridge, too big!"), 2) << "one line per copy";
    // A target off the board adds no entry.
    grid._AddConnectionToBridgeNoUpdate(XY(0, 0), XY(-1, 0), 1);
    EXPECT_EQ(grid.GetIsland(0, 0)->currentBridges.size(), 1u);
}

// Applies steps until none is found, then compares the board with `solution`. Bridges laid
// beforehand must belong to that solution. It returns void because ASSERT_LT needs that, and the
// limit of 100 ends a run in which steps stop making progress.
void SolveByApplying(Grid& grid, const std::vector<Link>& solution) {
    bool solved = true;
    int steps = 0;
    while (grid.ResolveOneStep(solved, nullptr)) {
        ASSERT_LT(++steps, 100);
        EXPECT_FALSE(solved);
    }
    EXPECT_TRUE(solved);
    size_t copies = 0;
    for (int i = 0; i < grid.GetNbCells(); ++i) copies += grid.GetIsland(i)->currentBridges.size();
    // The loop below looks just at the solution's pairs; this total, two entries per link, catches
    // bridges laid anywhere else.
    EXPECT_EQ(copies, 2 * solution.size()) << "nothing beyond the solution";
    for (const Link& l : solution) {
        EXPECT_EQ(PlayerCount(grid, XY(l.x1, l.y1), XY(l.x2, l.y2)), l.n) << l.x1 << "," << l.y1;
        EXPECT_EQ(PlayerCount(grid, XY(l.x2, l.y2), XY(l.x1, l.y1)), l.n);
    }
    EXPECT_FALSE(grid.ResolveOneStep(solved, nullptr));
    EXPECT_TRUE(solved);
}

TEST(Solver, RepeatedStepsSolveTheTutorialLevel) {
    engine::LogCapture log;
    Grid grid;
    Load(grid, TutorialConfig(), TutorialSolution());
    SolveByApplying(grid, TutorialSolution());
    // The demonstration starts again from an empty board.
    grid.ClearBridges(false);
    SolveByApplying(grid, TutorialSolution());
    EXPECT_EQ(log.Count("invalid bridge, too big!"), 0);
}

TEST(Solver, RepeatedStepsNeverBridgeOverAnIsland) {
    const std::vector<Link> solution = {{0, 0, 2, 0, 1}, {0, 0, 0, 2, 2}, {4, 0, 4, 2, 2}};
    Grid grid;
    Load(grid, LevelConfig(XY(5, 3), 2, 4), solution);
    Lay(grid, XY(0, 0), XY(2, 0), 1);
    // Recreates the state after an applied step, with the bridge listed but the total stale. The
    // solver must still work out from the bridge list that (0,0) owes 3 - 1 = 2 and that (2,0) is
    // satisfied.
    grid.GetIsland(0, 0)->currentValue = 0;  // the applied steps keep totals as they were
    SolveByApplying(grid, solution);
}

}  // namespace
