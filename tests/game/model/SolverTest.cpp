#include <gtest/gtest.h>

#include "engine/Log.h"
#include "game/model/Grid.h"
#include "tests/game/model/ModelTestUtil.h"

using namespace modeltest;

namespace {

TEST(Solver, TutorialLevelSolvesItselfByRepeatedSteps) {
    engine::LogCapture log;
    Grid grid;
    Load(grid, TutorialConfig(), TutorialSolution());
    bool solved = true;
    int steps = 0;
    while (grid.ResolveOneStep(solved, nullptr)) {
        ASSERT_LT(++steps, 50);
        EXPECT_FALSE(solved);
    }
    EXPECT_TRUE(solved);
    for (const Link& l : TutorialSolution()) {
        EXPECT_EQ(PlayerCount(grid, XY(l.x1, l.y1), XY(l.x2, l.y2)), l.n) << l.x1 << "," << l.y1;
        EXPECT_EQ(PlayerCount(grid, XY(l.x2, l.y2), XY(l.x1, l.y1)), l.n);
    }
    int bridges = 0;
    for (int i = 0; i < grid.GetNbCells(); ++i) bridges += static_cast<int>(grid.GetIsland(i)->currentBridges.size());
    EXPECT_EQ(bridges, 18) << "nothing beyond the solution";
    EXPECT_FALSE(grid.ResolveOneStep(solved, nullptr));
    EXPECT_TRUE(solved);
    EXPECT_EQ(log.Count("invalid bridge, too big!"), 0);
}

}  // namespace
