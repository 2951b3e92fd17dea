#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game/model/Grid.h"
#include "game/model/PackTable.h"
#include "tests/game/model/ModelTestUtil.h"

using namespace modeltest;

namespace {

// Line `level` of a pack's level file, as the integers of its solution bridges.
std::vector<int> LevelRecords(int pack, int level) {
    std::ifstream file(std::string(SPANWISE_RESOURCE_DIR) + "/packs/" + std::to_string(pack));
    std::string line;
    for (int l = 0; l <= level; ++l) std::getline(file, line);
    std::vector<int> records;
    std::stringstream fields(line);
    std::string field;
    while (std::getline(fields, field, ','))
        if (!field.empty()) records.push_back(std::stoi(field));
    return records;
}

// A pack's levels go through its sizes in equal runs.
LevelConfig PackConfig(int pack, int level) {
    const PackTable::Entry& e = PackTable::Get(pack);
    const PackTable::SizeWH& size = e.sizes[level / (e.nbLevels / e.nbSizes)];
    return LevelConfig(XY(size.w, size.h), e.maxBridges, e.nbDirections);
}

TEST(SolutionMoves, EachPairOnceFromItsSmallerKeyInScanOrder) {
    Grid grid;
    Load(grid, TutorialConfig(), TutorialSolution());
    const std::vector<Link> expected = {{2, 0, 6, 0, 1}, {2, 0, 2, 2, 2}, {0, 2, 2, 2, 2}, {2, 2, 4, 2, 2},
                                        {2, 2, 2, 4, 2}, {4, 2, 6, 2, 1}, {2, 4, 5, 4, 2}, {5, 4, 5, 6, 2},
                                        {2, 6, 5, 6, 1}};  // the file gives the last as (5,6) -> (2,6)
    const std::vector<SolutionMove> moves = grid.GetSolutionMoves();
    ASSERT_EQ(moves.size(), expected.size());
    for (size_t i = 0; i < moves.size(); ++i) {
        EXPECT_EQ(moves[i].from, XY(expected[i].x1, expected[i].y1)) << i;
        EXPECT_EQ(moves[i].to, XY(expected[i].x2, expected[i].y2)) << i;
        EXPECT_EQ(moves[i].count, expected[i].n) << i;
    }
    EXPECT_TRUE(Grid().GetSolutionMoves().empty());
}

// Real levels of every rule variant, small and large: the moves name each bridge of the level
// file once, each is a drag the player may make when its turn comes, and together they solve it.
TEST(SolutionMoves, PlayedInOrderTheySolveRealLevels) {
    const std::pair<int, int> levels[] = {
        {0, 0},  {0, 39},  {1, 99},  // two bridges, four directions
        {2, 0},  {3, 99},  {17, 59}, // three bridges
        {4, 0},  {13, 99},           // eight directions
        {6, 20}, {15, 99},           // three bridges, eight directions
    };
    for (const auto& [pack, level] : levels) {
        SCOPED_TRACE("pack " + std::to_string(pack) + " level " + std::to_string(level));
        const std::vector<int> records = LevelRecords(pack, level);
        ASSERT_GE(records.size(), 5u);
        Grid grid;
        grid.ManualInit(PackConfig(pack, level), records);
        const std::vector<SolutionMove> moves = grid.GetSolutionMoves();
        EXPECT_EQ(moves.size(), records.size() / 5);
        std::set<std::pair<int, int>> seen;
        for (const SolutionMove& m : moves) {
            EXPECT_LT(Bridge::Key(m.from), Bridge::Key(m.to));
            EXPECT_TRUE(seen.insert({Bridge::Key(m.from), Bridge::Key(m.to)}).second) << "a pair named twice";
            Island* a = grid.GetIsland(m.from);
            Island* b = grid.GetIsland(m.to);
            ASSERT_TRUE(a && b && a->IsIsland() && b->IsIsland());
            const int possible = grid.GetConnectionPossibility(a, b, true);
            EXPECT_TRUE(possible == CONNECTION_OK || possible == CONNECTION_TWO_ONES)
                << m.from.x << "," << m.from.y << " - " << m.to.x << "," << m.to.y << ": " << possible;
            EXPECT_FALSE(grid.IsCompleted());
            Lay(grid, m.from, m.to, m.count);
            EXPECT_EQ(PlayerCount(grid, m.from, m.to), m.count);
        }
        EXPECT_TRUE(grid.IsCompleted());
    }
}

}  // namespace
