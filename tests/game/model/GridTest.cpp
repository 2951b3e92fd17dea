/*
 * Loads small levels into a Grid, lays player bridges by tapping, and checks what the grid then
 * reports. A loaded list gives each island its number and its solvedBridges, while taps fill
 * currentBridges and currentValue, so the two sets can be compared or chosen between. Load comes
 * before Lay, because laying looks its islands up in the grid. Where bad input is tested, a
 * LogCapture is created first and the messages are counted along with the returned fallback
 * values.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/Log.h"
#include "framework/core/kvMath.h"
#include "game/model/Grid.h"
#include "tests/game/model/ModelTestUtil.h"
#include "tests/support/LogCapture.h"

using namespace modeltest;

namespace {

// An island's number is the sum of its bridge counts: (2,0) has one bridge to (6,0) and two to
// (2,2), so 3; (2,2) has four doubles, so 8.
TEST(Grid, ManualInitDerivesIslandsFromTheSolution) {
    Grid grid;
    Load(grid, TutorialConfig(), TutorialSolution());
    ASSERT_EQ(grid.GetNbCells(), 49);
    struct { int x, y, value; } islands[] = {{2, 0, 3}, {6, 0, 1}, {0, 2, 2}, {2, 2, 8}, {4, 2, 3},
                                             {6, 2, 1}, {2, 4, 4}, {5, 4, 4}, {5, 6, 3}, {2, 6, 1}};
    int total = 0;
    for (int i = 0; i < grid.GetNbCells(); ++i) {
        const Island* island = grid.GetIsland(i);
        // Cells are indexed row by row, x + 7 * y, and water cells have a record with a position
        // too.
        EXPECT_EQ(island->pos, XY(i % 7, i / 7));
        // Adds 1 for each cell with a number, so the total is the count of islands and also shows
        // that no other cell got one.
        total += island->value > 0;
    }
    EXPECT_EQ(total, 10);
    for (const auto& c : islands) EXPECT_EQ(grid.GetIsland(c.x, c.y)->value, c.value) << c.x << "," << c.y;

    // Each bridge is stored on both ends, ordered by the key x + 100 * y.
    const Island* i56 = grid.GetIsland(5, 6);
    ASSERT_EQ(i56->solvedBridges.size(), 2u);
    // The ends are swapped on loading, since (2,6) has key 602 and (5,6) has 605: island1 is the
    // end with the lower key, whichever was given first.
    const Bridge& last = i56->solvedBridges[1];  // given as (5,6) -> (2,6)
    EXPECT_EQ(last.island1->pos, XY(2, 6));
    EXPECT_EQ(last.island2->pos, XY(5, 6));
    // Compares pointers, not positions: both copies of the bridge must refer to the same island
    // record of this grid.
    EXPECT_EQ(grid.GetIsland(2, 6)->solvedBridges[0].island1, last.island1);
    const Bridge& vertical = grid.GetIsland(2, 0)->solvedBridges[1];
    EXPECT_EQ(vertical.island1->pos, XY(2, 0));
    EXPECT_EQ(vertical.count, 2);
}

// Bad records are skipped or kept one by one, so a damaged entry must not stop the entries after
// it from loading.
TEST(Grid, DamagedLevelDataIsLoggedAndTheRestLoads) {
    engine::LogCapture log;
    Grid grid;
    // A bridge leaving the grid, one too thick, and a trailing partial group.
    std::vector<int> values = Flatten({{0, 0, 2, 0, 1}, {2, 0, 9, 0, 1}, {-1, 3, 0, 3, 2}, {0, 2, 0, 4, 3}});
    // Five numbers make one bridge, so 22 values are four full groups and two left over, which add
    // nothing.
    values.insert(values.end(), {1, 1});
    grid.ManualInit(LevelConfig(XY(5, 5), 2, 4), values);
    EXPECT_EQ(log.Count("invalid GetIsland(9/5,0/5)"), 1);
    EXPECT_EQ(log.Count("invalid GetIsland(-1/5,3/5)"), 1);
    EXPECT_EQ(log.Count("invalid bridge"), 2) << "tested before and after the lookups";
    EXPECT_EQ(grid.GetIsland(0, 0)->value, 1);
    EXPECT_EQ(grid.GetIsland(2, 0)->value, 1) << "the bridge to (9,0) is no requirement";
    // The count of 2 on the bridge from (-1,3) is not credited to its valid end either.
    EXPECT_EQ(grid.GetIsland(0, 3)->value, 0);
    EXPECT_EQ(grid.GetIsland(0, 2)->value, 3) << "a too thick bridge is still added";
    EXPECT_EQ(grid.GetIsland(1, 1)->value, 0);

    log.Clear();
    // The range is tested per axis: x + 5 * y would turn (5,0) into 5, the valid index of cell
    // (0,1).
    EXPECT_EQ(grid.GetIsland(XY(5, 0)), nullptr);
    EXPECT_EQ(grid.GetIsland(XY(0, -1)), nullptr);
    EXPECT_EQ(log.Count("invalid GetIsland(5/5,0/5)"), 1);
    EXPECT_EQ(log.Count("invalid GetIsland(0/5,-1/5)"), 1);
    // Indexes of a 5 x 5 grid run from 0 to 24, so 25 is the first one past the end.
    EXPECT_EQ(grid.GetIsland(25), nullptr);
    EXPECT_EQ(grid.GetIsland(-1), nullptr);

    // Sizes the grid cannot hold give an empty grid; lookups stay safe.
    Grid odd;
    odd.ManualInit(LevelConfig(XY(-3, 4), 2, 4), values);
    EXPECT_EQ(odd.GetNbCells(), 0);
    // With no islands there is nothing left to satisfy, so an empty grid counts as completed.
    EXPECT_TRUE(odd.IsCompleted());
    // The same object is initialised again after the refused size. A null list with a count of 4
    // still gives the 25 cells, just without bridges.
    odd.ManualInit(LevelConfig(XY(5, 5), 2, 4), nullptr, 4);
    EXPECT_EQ(odd.GetNbCells(), 25);
}

// The expected value is for the solved list, which holds p1-p2; the test derives the result for
// the player's list from it.
struct CrossCase {
    int nbDirections;
    XY p1, p2;  // an existing bridge
    XY a, b;    // the candidate
    int expected;
};

class Crossing : public ::testing::TestWithParam<CrossCase> {};

// The candidate's ends are records of another grid: only their cells and numbers count.
TEST_P(Crossing, AgainstOneExistingBridge) {
    const CrossCase& c = GetParam();
    const LevelConfig config(XY(6, 6), 2, c.nbDirections);
    Grid grid, other;
    Load(grid, config, {{c.p1.x, c.p1.y, c.p2.x, c.p2.y, 1}});
    // A count of 2 gives both candidate ends the number 2, which keeps CONNECTION_TWO_ONES out of
    // the results.
    Load(other, config, {{c.a.x, c.a.y, c.b.x, c.b.y, 2}});
    EXPECT_EQ(grid.GetConnectionPossibility(other.GetIsland(c.a), other.GetIsland(c.b), false), c.expected);
    // Swapping the candidate's ends must not change the answer.
    EXPECT_EQ(grid.GetConnectionPossibility(other.GetIsland(c.b), other.GetIsland(c.a), false), c.expected);
    // With true the player's list is searched, and nothing was laid there, so a crossing turns
    // into OK while a misaligned pair stays misaligned.
    EXPECT_EQ(grid.GetConnectionPossibility(other.GetIsland(c.a), other.GetIsland(c.b), true),
              c.expected == CONNECTION_CROSSING ? CONNECTION_OK : c.expected)
        << "the player's list is empty";
}

// Touching at an end is no crossing, but meeting inside both bridges is, even off the cells:
// (1,0)-(0,1) and (0,0)-(1,1) meet at (0.5,0.5). Alignment ranks above crossing: with four
// directions (1,0)-(3,2) gives NOT_ALIGNED although it passes (2,1) on the existing bridge.
INSTANTIATE_TEST_SUITE_P(
    Cases, Crossing,
    ::testing::Values(CrossCase{4, {0, 1}, {4, 1}, {2, 0}, {2, 3}, CONNECTION_CROSSING},
                      CrossCase{4, {0, 1}, {4, 1}, {0, 1}, {0, 4}, CONNECTION_OK},   // shared end
                      CrossCase{4, {0, 1}, {4, 1}, {4, 1}, {4, 5}, CONNECTION_OK},   // shared end
                      CrossCase{4, {0, 1}, {4, 1}, {0, 2}, {4, 2}, CONNECTION_OK},   // parallel
                      CrossCase{4, {0, 1}, {2, 1}, {3, 1}, {5, 1}, CONNECTION_OK},   // collinear
                      CrossCase{4, {0, 1}, {4, 1}, {5, 0}, {5, 3}, CONNECTION_OK},   // beyond the end
                      CrossCase{4, {0, 0}, {0, 2}, {1, 1}, {3, 1}, CONNECTION_OK},
                      CrossCase{4, {0, 1}, {4, 1}, {1, 0}, {3, 2}, CONNECTION_NOT_ALIGNED},
                      CrossCase{8, {0, 0}, {2, 2}, {2, 0}, {0, 2}, CONNECTION_CROSSING},
                      CrossCase{8, {1, 0}, {0, 1}, {0, 0}, {1, 1}, CONNECTION_CROSSING},  // between grid points
                      CrossCase{8, {0, 0}, {2, 2}, {1, 0}, {3, 2}, CONNECTION_OK},        // parallel diagonals
                      CrossCase{8, {0, 0}, {2, 2}, {2, 2}, {4, 0}, CONNECTION_OK},        // shared end
                      CrossCase{8, {0, 3}, {3, 0}, {0, 1}, {4, 1}, CONNECTION_CROSSING},  // diagonal and axis
                      CrossCase{8, {0, 0}, {4, 4}, {3, 0}, {3, 5}, CONNECTION_CROSSING},
                      CrossCase{8, {0, 0}, {0, 4}, {1, 0}, {3, 2}, CONNECTION_OK}));

TEST(Grid, ConnectionPossibilityUsesTheChosenListAndTheNumbers) {
    Grid grid;
    // (2,0) has number 2 so that the candidate is not a pair of ones.
    Load(grid, LevelConfig(XY(5, 4), 2, 4),
         {{0, 1, 0, 0, 1}, {4, 1, 4, 0, 1}, {2, 0, 2, 3, 1}, {0, 0, 2, 0, 1}});
    // This bridge exists in the player's list only and meets the candidate (2,0)-(2,3) at (2,1),
    // so the two lists must give different answers below.
    Lay(grid, XY(0, 1), XY(4, 1), 1);
    Island* a = grid.GetIsland(2, 0);
    Island* b = grid.GetIsland(2, 3);
    EXPECT_EQ(grid.GetConnectionPossibility(a, b, true), CONNECTION_CROSSING);
    EXPECT_EQ(grid.GetConnectionPossibility(a, b, false), CONNECTION_OK);
    EXPECT_EQ(grid.GetConnectionPossibility(a, nullptr, false), CONNECTION_NOT_ALIGNED);

    Grid ones;
    Load(ones, LevelConfig(XY(4, 2), 2, 4), {{0, 0, 2, 0, 1}});
    // The pair is refused for its numbers alone, even though this very bridge is the stored
    // solution.
    EXPECT_EQ(ones.GetConnectionPossibility(ones.GetIsland(0, 0), ones.GetIsland(2, 0), true), CONNECTION_TWO_ONES);
}

TEST(Grid, FirstIslandInDirection) {
    Grid tuto;
    Load(tuto, TutorialConfig(), TutorialSolution());
    // The search begins one step after the start: from the island (2,2) going right it finds
    // (4,2), not itself. A zero direction must return null instead of looping, and a start at
    // (-4,2) ends at once, although (0,2) lies further along the row.
    struct { XY start, dir; bool found; XY at; } cases[] = {
        {{2, 2}, {1, 0}, true, {4, 2}},  {{2, 0}, {1, 0}, true, {6, 0}},  // passes water
        {{6, 2}, {1, 0}, false, {}},     {{0, 2}, {0, 1}, false, {}},
        {{2, 6}, {0, -1}, true, {2, 4}}, {{5, 6}, {-1, 0}, true, {2, 6}},
        {{3, 3}, {0, 0}, false, {}},     {{-4, 2}, {1, 0}, false, {}},  // the walk ends on leaving
    };
    for (const auto& c : cases) {
        const Island* island = tuto.FindFirstExistingIslandInDirection(c.start, c.dir);
        ASSERT_EQ(island != nullptr, c.found) << c.start.x << "," << c.start.y;
        if (c.found) {
            EXPECT_EQ(island->pos, c.at);
        }
    }
    Grid diag;
    Load(diag, LevelConfig(XY(5, 5), 2, 8), {{3, 3, 4, 4, 1}});
    // The start may be water; the walk goes over (1,1) and (2,2) to reach (3,3).
    const Island* island = diag.FindFirstExistingIslandInDirection(XY(0, 0), XY(1, 1));
    ASSERT_NE(island, nullptr);
    EXPECT_EQ(island->pos, XY(3, 3));
}

TEST(Grid, TappingCyclesTheCount) {
    // The cycle has maxBridges + 1 states, as the tap after the maximum removes the bridge.
    struct { int maxBridges; std::vector<int> results; } cases[] = {{2, {1, 2, 0, 1}}, {3, {1, 2, 3, 0, 1}}};
    for (const auto& c : cases) {
        Grid grid;
        Load(grid, LevelConfig(XY(3, 1), c.maxBridges, 4), {{0, 0, 2, 0, 2}});
        Island* a = grid.GetIsland(0, 0);
        Island* b = grid.GetIsland(2, 0);
        for (int expected : c.results) {
            EXPECT_EQ(a->CycleCurrentConnection(b, c.maxBridges), expected);
            // Each call changes only the island it is called on, so the second end must be cycled
            // as well and returns the same count. If one call updated both ends, this one would
            // already return the next count.
            EXPECT_EQ(b->CycleCurrentConnection(a, c.maxBridges), expected);
            EXPECT_EQ(a->currentValue, expected);
            EXPECT_EQ(b->currentValue, expected);
            // At a count of 0 the record is removed from the list, not kept as an empty bridge.
            EXPECT_EQ(a->currentBridges.size(), expected ? 1u : 0u);
        }
    }
    engine::LogCapture log;
    Grid grid;
    Load(grid, LevelConfig(XY(3, 1), 2, 4), {{0, 0, 2, 0, 2}});
    Island* a = grid.GetIsland(0, 0);
    EXPECT_EQ(a->CycleCurrentConnection(a, 2), 0);
    EXPECT_EQ(a->CycleCurrentConnection(nullptr, 2), 0);
    EXPECT_EQ(log.Count("invalid connection request"), 2);
    EXPECT_TRUE(a->currentBridges.empty()) << "an island is never bridged to itself";
}

TEST(Grid, ACountShortIsNoCompletionThoughEveryPairStands) {
    // Each pair of the solution laid one bridge short, the rest exact: the pairs all stand where
    // the solution has them, only the counts of the pair's two islands fall short.
    const std::vector<Link> solution = TutorialSolution();
    for (size_t shortPair = 0; shortPair < solution.size(); ++shortPair) {
        SCOPED_TRACE(shortPair);
        Grid grid;
        Load(grid, TutorialConfig(), solution);
        std::vector<Link> laid = solution;
        // The six double links drop to 1; the three single ones drop to 0, so Lay does not tap
        // them at all.
        --laid[shortPair].n;
        LayAll(grid, laid);
        EXPECT_FALSE(grid.IsCompleted());
        // One more tap brings the pair from n - 1 to n, which is at most the limit of 2, so it
        // cannot wrap round to 0.
        Lay(grid, XY(laid[shortPair].x1, laid[shortPair].y1), XY(laid[shortPair].x2, laid[shortPair].y2), 1);
        EXPECT_TRUE(grid.IsCompleted());
    }
    // One bridge moved from (2,0)-(2,2) to (2,0)-(6,0): (2,0) keeps its count, (6,0) is one over
    // and only (2,2) is one short.
    Grid moved;
    Load(moved, TutorialConfig(), solution);
    std::vector<Link> laid = solution;
    // Index 0 is (2,0)-(6,0) and index 1 is (2,0)-(2,2). Island (2,0) still sums to 2 + 1 = 3,
    // (6,0) has 2 instead of 1, and (2,2) has 7 instead of 8.
    laid[0].n = 2;
    laid[1].n = 1;
    LayAll(moved, laid);
    // Holds the premise of the case: a check that looked at (2,0) alone would find nothing wrong.
    ASSERT_EQ(moved.GetIsland(2, 0)->currentValue, moved.GetIsland(2, 0)->value);
    EXPECT_FALSE(moved.IsCompleted());
}

TEST(Grid, CompletionComparesWithTheStoredSolution) {
    Grid grid;
    Load(grid, TutorialConfig(), TutorialSolution());
    EXPECT_FALSE(grid.IsCompleted());
    LayAll(grid, TutorialSolution());
    EXPECT_TRUE(grid.IsCompleted());
    Lay(grid, XY(4, 2), XY(6, 2), 1);  // 1 -> 2 -> removed
    Lay(grid, XY(4, 2), XY(6, 2), 1);
    EXPECT_FALSE(grid.IsCompleted());

    // Four islands of 2 in a square: the ring is stored, two double bridges also follow the rules.
    const std::vector<Link> ring = {{0, 0, 2, 0, 1}, {2, 0, 2, 2, 1}, {0, 2, 2, 2, 1}, {0, 0, 0, 2, 1}};
    Grid square;
    Load(square, LevelConfig(XY(3, 3), 2, 4), ring);
    // Every number is met here, 2 on each island, so only the comparison with the stored ring can
    // tell this layout from the solution.
    LayAll(square, {{0, 0, 2, 0, 2}, {0, 2, 2, 2, 2}});
    EXPECT_FALSE(square.IsCompleted());
    // False clears the player's bridges and keeps the solution, which the next check needs.
    square.ClearBridges(false);
    LayAll(square, ring);
    EXPECT_TRUE(square.IsCompleted());

    EXPECT_TRUE(Grid().IsCompleted());
    XY a, b;
    EXPECT_FALSE(Grid().FindPlayerMistake(a, b));
}

// A mistake is a player's bridge that the solution lacks or has with a smaller count; bridges
// still to be laid are none. The pair is reported with its lower-index end first, whatever order
// it was laid in. In the last case both (4,0)-(4,2) and (2,6)-(5,6) are wrong, and index 4 comes
// before index 44.
TEST(Grid, PlayerMistakes) {
    struct { std::vector<Link> player; bool found; XY a, b; } cases[] = {
        {{}, false, {}, {}},
        {{{2, 2, 0, 2, 1}, {5, 6, 5, 4, 2}, {2, 6, 5, 6, 1}}, false, {}, {}},  // a subset, counts included
        {{{2, 0, 6, 0, 2}}, true, {2, 0}, {6, 0}},                            // thicker than stored
        {{{0, 2, 2, 2, 1}, {6, 2, 6, 0, 1}}, true, {6, 0}, {6, 2}},           // not in the solution
        {{{5, 6, 2, 6, 2}, {4, 2, 2, 2, 1}, {4, 2, 4, 0, 1}}, true, {4, 0}, {4, 2}},  // first in index order
    };
    for (const auto& c : cases) {
        Grid grid;
        Load(grid, TutorialConfig(), TutorialSolution());
        LayAll(grid, c.player);
        // Positions off the grid as start values, so a call that returns true without setting them
        // fails the comparison.
        XY a(-9, -9), b(-9, -9);
        ASSERT_EQ(grid.FindPlayerMistake(a, b), c.found);
        if (c.found) {
            EXPECT_EQ(a, c.a);
            EXPECT_EQ(b, c.b);
        }
    }
}

// A(0,0) B(2,0) C(0,2) D(2,2) E(4,2) need 1 1 1 2 1; G(6,2) H(6,0) need 2 and stay open.
const std::vector<Link> kGroups = {{0, 0, 0, 2, 1}, {2, 0, 2, 2, 1}, {2, 2, 4, 2, 1}, {6, 0, 6, 2, 2}};

// A group counts as isolated when its islands are joined and all have their full number. In the
// second case (2,2) has 1 of the 2 it needs, so its group is still open and only the pair (0,0),
// (2,0) is reported. Expected cells are listed from the highest index down.
TEST(Grid, SmallestIsolatedGroup) {
    struct { const char* name; std::vector<Link> solution, player; bool found; std::vector<XY> group; } cases[] = {
        {"groups of 2 and 3", kGroups, {{0, 0, 2, 0, 1}, {0, 2, 2, 2, 1}, {2, 2, 4, 2, 1}}, true, {{2, 0}, {0, 0}}},
        {"a group touching an open island is not closed", kGroups, {{0, 0, 2, 0, 1}, {0, 2, 2, 2, 1}}, true,
         {{2, 0}, {0, 0}}},
        {"equal sizes: the highest cells win",
         {{0, 0, 0, 2, 1}, {2, 0, 2, 2, 1}, {6, 0, 6, 2, 2}},
         {{0, 0, 2, 0, 1}, {0, 2, 2, 2, 1}},
         true,
         {{2, 2}, {0, 2}}},
        {"nothing laid", kGroups, {}, false, {}},
    };
    for (const auto& c : cases) {
        Grid grid;
        Load(grid, LevelConfig(XY(7, 3), 2, 4), c.solution);
        LayAll(grid, c.player);
        std::vector<Island*> out;
        ASSERT_EQ(grid.FindSmallestIsolatedIsland(out), c.found) << c.name;
        std::vector<XY> cells;
        for (Island* island : out) cells.push_back(island->pos);
        // The list is compared only on success, since a false result may leave islands in it, as
        // the full tutorial board below shows.
        if (c.found) {
            EXPECT_EQ(cells, c.group) << c.name;
        }
    }
    Grid tuto;
    Load(tuto, TutorialConfig(), TutorialSolution());
    LayAll(tuto, TutorialSolution());
    std::vector<Island*> out;
    EXPECT_FALSE(tuto.FindSmallestIsolatedIsland(out)) << "the only group holds every island";
    EXPECT_EQ(out.size(), 10u);
}

TEST(Grid, ClearBridgesKeepsTotalsUntilTheNextTap) {
    Grid grid;
    Load(grid, TutorialConfig(), TutorialSolution());
    LayAll(grid, TutorialSolution());
    grid.ClearBridges(false);
    const Island* center = grid.GetIsland(2, 2);
    EXPECT_TRUE(center->currentBridges.empty());
    // The running total is stale after clearing: it still reads 8 with no bridges in the list.
    EXPECT_EQ(center->currentValue, 8);
    EXPECT_EQ(center->solvedBridges.size(), 4u);
    Lay(grid, XY(2, 2), XY(4, 2), 1);
    // The tap recomputes the total from the list, giving 1; adding to the old total would give 9.
    EXPECT_EQ(center->currentValue, 1);
    grid.ClearBridges(true);
    EXPECT_TRUE(center->solvedBridges.empty());
    // The island's number is stored on its own, so the puzzle stays readable after its solution is
    // gone.
    EXPECT_EQ(center->value, 8);
}

TEST(Bridge, LengthAngleAndDirection) {
    const float pi = kvMath::PI;
    // Angles run anticlockwise from the positive x axis within one full turn. As y grows
    // downwards, the bridge from (2,1) down to (2,4) has 3/2 pi, and the step (-2,2) from (3,0) to
    // (1,2) has 5/4 pi.
    struct { XY a, b; float length, angle; } cases[] = {
        {{0, 0}, {3, 0}, 3, 0},          {{2, 1}, {2, 4}, 3, 3 * pi / 2},  // y grows downwards
        {{0, 0}, {2, 2}, std::sqrt(8.f), 7 * pi / 4}, {{3, 0}, {1, 2}, std::sqrt(8.f), 5 * pi / 4},
    };
    Grid grid;
    grid.Init(LevelConfig(XY(5, 5), 2, 8));
    for (const auto& c : cases) {
        Bridge bridge(*grid.GetIsland(c.a), *grid.GetIsland(c.b), 1);
        float angle = -1;
        EXPECT_NEAR(bridge.GetLengthAndAngle(angle), c.length, 1e-5);
        EXPECT_NEAR(angle, c.angle, 1e-5);
        XY d = c.b - c.a;
        d.Normalize();
        EXPECT_EQ(bridge.GetDirection(grid, *grid.GetIsland(c.a)), d);
    }
    // An offset of (2,1) lies on none of the eight directions, so the direction is zero.
    Bridge skew(*grid.GetIsland(0, 0), *grid.GetIsland(2, 1), 1);
    EXPECT_EQ(skew.GetDirection(grid, *grid.GetIsland(0, 0)), XY::Zero);

    engine::LogCapture log;
    float angle = -1;
    EXPECT_EQ(Bridge().GetLengthAndAngle(angle), 0.f);
    EXPECT_EQ(log.Count("invalid bridge"), 1);
    Bridge zero(*grid.GetIsland(0, 0), *grid.GetIsland(3, 0), 0);
    // A count of 0 is logged as invalid, yet both ends are known, so the length is still worked
    // out. The log was not cleared in between, hence a total of 2.
    EXPECT_NEAR(zero.GetLengthAndAngle(angle), 3.f, 1e-5);
    EXPECT_EQ(log.Count("invalid bridge"), 2);
}

TEST(Grid, CopiesOwnTheirBridges) {
    Grid grid;
    Load(grid, TutorialConfig(), TutorialSolution());
    LayAll(grid, {{2, 2, 4, 2, 2}});
    Grid copy(grid);
    // Emptying and ending the source first means that anything the copy still shared with it would
    // show up in the checks below.
    grid.ClearBridges(true);
    grid.Term();
    const Island* center = copy.GetIsland(2, 2);
    ASSERT_EQ(center->currentBridges.size(), 1u);
    // The copied bridge must point at the copy's own island records, so its pointers have to be
    // set anew rather than taken over.
    EXPECT_EQ(center->currentBridges[0].island1, center);
    EXPECT_EQ(center->currentBridges[0].island2, copy.GetIsland(4, 2));
    EXPECT_FALSE(copy.IsCompleted());
    Grid moved(std::move(copy));
    EXPECT_EQ(moved.GetIsland(2, 2)->currentBridges[0].island1, moved.GetIsland(2, 2));
    // Each link is tapped on top of what lies there: (2,2)-(4,2) goes from 2 to 0 to 1, while the
    // other pairs start empty and end exact.
    LayAll(moved, TutorialSolution());
    Lay(moved, XY(2, 2), XY(4, 2), 1);  // it had 2: three more taps leave 2
    EXPECT_TRUE(moved.IsCompleted());
}

}  // namespace
