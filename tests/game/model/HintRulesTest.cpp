#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "game/model/Grid.h"
#include "game/model/HintSolver.h"
#include "game/model/PuzzleId.h"
#include "tests/game/model/ModelTestUtil.h"

using namespace modeltest;

namespace {

// Puzzles made by the open puzzle collection's Bridges generator (sgt-bridges --generate), every
// one with a single solution; some need more than the classic rules.
std::vector<std::string> CollectionIds() {
    std::ifstream in(std::string(SPANWISE_TEST_DATA_DIR) + "/model/collection_bridges_ids.txt");
    std::vector<std::string> ids;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#') ids.push_back(line);
    }
    return ids;
}

using Pairs = std::map<std::pair<int, int>, int>;

Pairs PairsOf(const std::vector<int>& bridges, int width) {
    Pairs pairs;
    for (size_t i = 0; i + 4 < bridges.size(); i += 5) {
        const int a = bridges[i] + bridges[i + 1] * width, b = bridges[i + 2] + bridges[i + 3] * width;
        pairs[{std::min(a, b), std::max(a, b)}] += bridges[i + 4];
    }
    return pairs;
}

Pairs PlayerPairs(const Grid& grid) {
    Pairs pairs;
    const int width = grid.GetConfig().size.x;
    for (int c = 0; c < grid.GetNbCells(); ++c) {
        for (const Bridge& b : grid.GetIsland(c)->currentBridges) {
            const Island* o = b.GetOther(*grid.GetIsland(c));
            const int oc = o->pos.x + o->pos.y * width;
            if (c < oc) pairs[{c, oc}] += b.count;
        }
    }
    return pairs;
}

// Each step lays only bridges of the solution; returns the steps by rule, or -1 in [0] on a stop.
std::vector<int> SolveByHints(Grid& grid, const Pairs& solution, EHintRules rules, std::string& fault) {
    std::vector<int> byRule(HINT_RULE_COUNT, 0);
    for (int steps = 0; steps < 2000; ++steps) {
        bool solved = false;
        HintStep step;
        if (!grid.FindHint(solved, step, rules)) {
            if (!solved) byRule[0] = -1;
            return byRule;
        }
        ++byRule[step.rule];
        if (rules == HINT_RULES_CLASSIC) {
            grid.ResolveOneStep(solved, nullptr);
            continue;
        }
        if (step.moves.empty() || step.cells.empty()) fault = "a step without moves or cells";
        grid.ApplyHint(step);
        for (const auto& [pair, n] : PlayerPairs(grid)) {
            const auto it = solution.find(pair);
            if (it == solution.end() || n > it->second) fault = "a bridge the solution does not have";
        }
        if (!fault.empty()) return byRule;
    }
    fault = "no end";
    return byRule;
}

}  // namespace

TEST(PuzzleId, ReadsAndWritesTheCollectionsForm) {
    // From sgt-bridges --generate: islands, runs of water (z = 26, then more), numbers over 9.
    const char* const ids[] = {
        "7x7m2:3c4a3a4a2e1a7a6h4e2g3b3a2",
        "15x15m3:4a3c3a3c1l3c4a3dAa8c3b3b2a2h4zd4o4zc3c1q2a3a5b7b5b8g8o3a1e3c5a4a1a2b4c3d",
        "10x10m2:b1a3d43g4c1b2a1h1a3a4a4b4c5d2b1b4e3b2d3k3a1a3a3a4d1",
    };
    for (const char* id : ids) {
        PuzzleBoard parsed;
        std::string error;
        ASSERT_TRUE(ParsePuzzleId(id, parsed, error)) << id << ": " << error;
        EXPECT_EQ(FormatPuzzleId(parsed.config, parsed.cellValues), id);
        // The solution laid by the level loader gives back the same numbers.
        Grid grid;
        grid.ManualInit(parsed.config, parsed.solution);
        EXPECT_EQ(FormatPuzzleId(grid), id);
    }
    PuzzleBoard parsed;
    std::string error;
    ASSERT_TRUE(ReadPuzzleId("15x15m3:4a3c3a3c1l3c4a3dAa8c3b3b2a2h4zd4o4zc3c1q2a3a5b7b5b8g8o3a1e3c5a4a1a2b4c3d", parsed,
                             error));
    EXPECT_EQ(parsed.config, LevelConfig(XY(15, 15), 3, 4));
    // The A on the ID's third row, column 6: the grid counts rows from the bottom up.
    EXPECT_EQ(parsed.cellValues[6 + (14 - 2) * 15], 10);
    // Generation parameters are accepted and dropped; blanks around a pasted ID too.
    ASSERT_TRUE(ReadPuzzleId(" 7x7i30e10m2d1:3c4a3a4a2e1a7a6h4e2g3b3a2\n", parsed, error)) << error;
    EXPECT_EQ(FormatPuzzleId(parsed.config, parsed.cellValues), "7x7m2:3c4a3a4a2e1a7a6h4e2g3b3a2");
}

TEST(PuzzleId, EightDirectionsHaveAnIdOfOurOwn) {
    // Pack 4's first level.
    PuzzleBoard parsed;
    std::string error;
    ASSERT_TRUE(ParsePuzzleId("5x6m2D8:h3a4a3l2b6a", parsed, error)) << error;
    EXPECT_EQ(parsed.config, LevelConfig(XY(5, 6), 2, 8));
    EXPECT_EQ(FormatPuzzleId(parsed.config, parsed.cellValues), "5x6m2D8:h3a4a3l2b6a");
    // The same board with four directions is another puzzle.
    EXPECT_FALSE(ParsePuzzleId("5x6m2:h3a4a3l2b6a", parsed, error));
}

TEST(PuzzleId, RefusalsSayWhich) {
    struct Case {
        const char* id;
        const char* error;
    } cases[] = {
        {"", "not a puzzle ID: no ':' between the parameters and the board"},
        {"7x7m2", "not a puzzle ID: no ':' between the parameters and the board"},
        {"x7m2:a", "not a puzzle ID: it must start with the size, such as 7x7"},
        {"7xm2:a", "not a puzzle ID: the size has no height"},
        {"7x7q2:a", "not a puzzle ID: unknown parameter 'q'"},
        {"7x7m:a", "not a puzzle ID: 'm' in the parameters needs a number"},
        {"2x2m2:1a1", "not a puzzle ID: the size must be from 3x3 to 40x40"},
        {"99999x7m2:a", "not a puzzle ID: the size must be from 3x3 to 40x40"},
        {"7x7m2:3c4a3a4a2e1a7a6h4e2g3b3a0", "not a puzzle ID: unexpected character '0' in the board"},
        {"7x7m2:3c4a3a4a2e1a7a6h4e2g3b3a", "not a puzzle ID: the board is shorter than its size"},
        {"7x7m2:3c4a3a4a2e1a7a6h4e2g3b3a2b", "not a puzzle ID: the board is longer than its size"},
        {"7x7m1:2e2b1b1h3a3a1c1c3g12d2a", "rule not supported: a bridge limit of 1 (this game plays with 2 or 3)"},
        {"7x7m4:1b7b4e1a4a4q2b3d7b9a2a", "rule not supported: a bridge limit of 4 (this game plays with 2 or 3)"},
        {"7x7m2L:a3b4a11h2j1h1e3a5a4a3", "rule not supported: no loops (this game allows loops)"},
        {"7x7m2D6:3c4a3a4a2e1a7a6h4e2g3b3a2", "rule not supported: 6 directions (4 or 8)"},
        // A lone 1, and a 9 that four directions cannot carry.
        {"3x3m2:d1d", "puzzle has no solution"},
        {"3x3m2:9h", "puzzle has no solution"},
        // Four 3s on a square: one and two bridges, either way round.
        {"3x3m2:3a3c3a3", "puzzle has more than one solution"},
    };
    for (const Case& c : cases) {
        PuzzleBoard parsed;
        std::string error;
        EXPECT_FALSE(ParsePuzzleId(c.id, parsed, error)) << c.id;
        EXPECT_EQ(error, c.error) << c.id;
    }
}

TEST(HintRules, NameTheDeduction) {
    struct Case {
        const char* name;
        const char* id;
        EHintRule rule;
        std::vector<XY> cells;
    } cases[] = {
        // A 4 in a corner with two neighbours.
        {"two-neighbour 4", "3x3m2:2e4a2", HINT_RULE_NEIGHBOURS_FULL, {XY(0, 0), XY(2, 0), XY(0, 2)}},
        // A 3 whose two neighbours can each take two: one to each.
        {"3 with two neighbours", "3x3m2:a43d32", HINT_RULE_EACH_NEIGHBOUR, {XY(1, 0), XY(2, 0), XY(1, 2)}},
        // The 2 at (1,0) beside a 1: the 1 takes one at most, so the other neighbour gets one.
        {"at least one", "3x3m2:a21d21", HINT_RULE_AT_LEAST_ONE, {XY(1, 0), XY(1, 2)}},
        // Two 1s alone on the board: the bridge between them.
        {"open capacity", "3x3m2:a11f", HINT_RULE_FULL_CAPACITY, {XY(1, 2), XY(2, 2)}},
        // Four 2s on a square: a double bridge would close off a pair, so one to each.
        {"isolation", "3x3m2:a22d22", HINT_RULE_ISOLATION, {XY(1, 0), XY(2, 0), XY(1, 2)}},
    };
    for (const Case& c : cases) {
        PuzzleBoard parsed;
        std::string error;
        ASSERT_TRUE(ParsePuzzleId(c.id, parsed, error)) << c.name << ": " << error;
        Grid grid;
        grid.ManualInit(parsed.config, parsed.solution);
        bool solved = true;
        HintStep step;
        ASSERT_TRUE(grid.FindHint(solved, step)) << c.name;
        EXPECT_EQ(step.rule, c.rule) << c.name;
        EXPECT_EQ(step.cells, c.cells) << c.name;
        EXPECT_STRNE(HintRuleTextId(step.rule), "");
    }
}

TEST(HintRules, SolvedBoardAndForeignBridgesGiveNoHint) {
    Grid grid;
    Load(grid, TutorialConfig(), TutorialSolution());
    LayAll(grid, TutorialSolution());
    bool solved = false;
    HintStep step;
    EXPECT_FALSE(grid.FindHint(solved, step));
    EXPECT_TRUE(solved);
    EXPECT_TRUE(step.cells.empty());
    // A bridge over the limit is no position the solver reasons from.
    Grid other;
    Load(other, TutorialConfig(), TutorialSolution());
    other._AddConnectionToBridgeNoUpdate(XY(2, 0), XY(6, 0), 2);
    other._AddConnectionToBridgeNoUpdate(XY(2, 0), XY(6, 0), 1);
    solved = true;
    EXPECT_FALSE(other.FindHint(solved, step));
    EXPECT_FALSE(solved);
}

TEST(HintRules, FinishTheCollectionsPuzzlesWithOnlyRightBridges) {
    const std::vector<std::string> ids = CollectionIds();
    ASSERT_GE(ids.size(), 20u);
    int classicStops = 0;
    std::vector<int> total(HINT_RULE_COUNT, 0);
    for (const std::string& id : ids) {
        PuzzleBoard parsed;
        std::string error;
        ASSERT_TRUE(ParsePuzzleId(id, parsed, error)) << id << ": " << error;
        const Pairs solution = PairsOf(parsed.solution, parsed.config.size.x);
        Grid grid;
        grid.ManualInit(parsed.config, parsed.solution);
        std::string fault;
        const std::vector<int> byRule = SolveByHints(grid, solution, HINT_RULES_FULL, fault);
        EXPECT_EQ(fault, "") << id;
        EXPECT_EQ(byRule[0], 0) << id << ": the hint solver stops";
        EXPECT_EQ(PlayerPairs(grid), solution) << id;
        for (int r = 1; r < HINT_RULE_COUNT; ++r) total[r] += byRule[r];
        Grid classic;
        classic.ManualInit(parsed.config, parsed.solution);
        classicStops += SolveByHints(classic, solution, HINT_RULES_CLASSIC, fault)[0] < 0;
    }
    // The fixture holds puzzles the classic rules cannot finish, and each kind of deduction is met.
    EXPECT_GT(classicStops, 0);
    EXPECT_EQ(total[HINT_RULE_CLASSIC], 0);
    for (int r = HINT_RULE_FULL_CAPACITY; r < HINT_RULE_COUNT; ++r) EXPECT_GT(total[r], 0) << HintRuleTextId(EHintRule(r));
}
