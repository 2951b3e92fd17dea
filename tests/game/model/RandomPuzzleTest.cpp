#include "game/model/RandomPuzzle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>

#include "game/model/ExactSolver.h"
#include "game/model/Grid.h"
#include "game/model/HintSim.h"

namespace {

// The game's own Grid and hint solver finish the puzzle from the empty board, and the complete
// solver finds it alone.
void ExpectFairAndUnique(const MadePuzzle& made, const std::string& what) {
    const levelgen::Level& level = made.level;
    const levelgen::Puzzle puzzle = levelgen::Puzzle::FromValues(level.w, level.h, level.maxBridges, level.nbDirections, level.Values());
    EXPECT_EQ(levelgen::CountSolutions(puzzle, 2).solutions, 1) << what;
    Grid grid;
    grid.ManualInit(LevelConfig(XY(level.w, level.h), level.maxBridges, level.nbDirections), made.Records());
    bool solved = false;
    for (int step = 0; step < 2000; ++step) {
        if (!grid.ResolveOneStep(solved, nullptr)) break;
    }
    EXPECT_TRUE(solved) << what;
    // Steps lay bridges without the player's running totals.
    for (int i = 0; i < grid.GetNbCells(); ++i) {
        Island* island = grid.GetIsland(i);
        island->currentValue = Island::ComputeValue(island->currentBridges);
    }
    EXPECT_TRUE(grid.IsCompleted()) << what;
}

// The day's puzzle is the date's forever: these are the puzzles of ten dates, as level lines.
// A change of the generator that changes one of them changes what players of that day were given.
TEST(RandomPuzzleTest, TheDailyPuzzleOfADateNeverChanges) {
    struct Day {
        int y, m, d;
        const char* line;
    } const days[] = {
#include "DailyPuzzles.inc"
    };
    std::set<std::string> distinct;
    for (const Day& day : days) {
        const PuzzleRequest r = RandomPuzzle::Daily(day.y, day.m, day.d);
        MadePuzzle made;
        ASSERT_TRUE(RandomPuzzle::Make(r, made));
        const std::string what = std::to_string(day.y) + "-" + std::to_string(day.m) + "-" + std::to_string(day.d);
        EXPECT_EQ(levelgen::FormatLine(made.level), day.line) << what;
        ExpectFairAndUnique(made, what);
        distinct.insert(day.line);
    }
    EXPECT_EQ(distinct.size(), 10u);
}

// Every size, rule variant and difficulty gives a fair, unique puzzle of that size and variant; the
// same request gives the same puzzle, another seed another one; hard is graded above easy.
TEST(RandomPuzzleTest, EveryChoiceGivesAFairUniquePuzzleOfItsKind) {
    const int variants[4][2] = {{2, 4}, {3, 4}, {2, 8}, {3, 8}};
    for (const XY& size : RandomPuzzle::Sizes()) {
        for (const auto& v : variants) {
            double grades[3] = {};
            for (int d = 0; d < 3; ++d) {
                PuzzleRequest r;
                r.w = size.x;
                r.h = size.y;
                r.maxBridges = v[0];
                r.nbDirections = v[1];
                r.difficulty = EPuzzleDifficulty(d);
                r.seed = 99;
                const std::string what = std::to_string(size.x) + "x" + std::to_string(size.y) + " " +
                                         std::to_string(v[0]) + "/" + std::to_string(v[1]) + " d" + std::to_string(d);
                MadePuzzle a, b, c;
                ASSERT_TRUE(RandomPuzzle::Make(r, a)) << what;
                EXPECT_EQ(a.level.w, size.x);
                EXPECT_EQ(a.level.h, size.y);
                EXPECT_EQ(a.level.maxBridges, v[0]);
                EXPECT_EQ(a.level.nbDirections, v[1]);
                ExpectFairAndUnique(a, what);
                ASSERT_TRUE(RandomPuzzle::Make(r, b));
                EXPECT_EQ(levelgen::FormatLine(a.level), levelgen::FormatLine(b.level)) << what;
                r.seed = 100;
                ASSERT_TRUE(RandomPuzzle::Make(r, c));
                EXPECT_NE(levelgen::FormatLine(a.level), levelgen::FormatLine(c.level)) << what;
                grades[d] = a.grade + c.grade;
            }
            if (size.x * size.y >= 80) {
                EXPECT_LT(grades[0], grades[2]) << size.x << "x" << size.y << " " << v[0] << "/" << v[1];
            }
        }
    }
}

TEST(RandomPuzzleTest, ACancelledRequestStopsWithoutAPuzzle) {
    std::atomic<bool> cancel{true};
    PuzzleRequest r;
    r.w = 12;
    r.h = 15;
    MadePuzzle made;
    EXPECT_FALSE(RandomPuzzle::Make(r, made, &cancel));
    EXPECT_TRUE(made.level.bridges.empty());
}

TEST(RandomPuzzleTest, DayNumbersAndTheWeeksVariants) {
    EXPECT_EQ(RandomPuzzle::DayNumber(1970, 1, 1), 0);
    EXPECT_EQ(RandomPuzzle::DayNumber(2000, 3, 1), 11017);
    EXPECT_EQ(RandomPuzzle::DayNumber(2027, 1, 5) - RandomPuzzle::DayNumber(2026, 12, 31), 5);
    EXPECT_EQ(RandomPuzzle::DayNumber(1969, 12, 31), -1);
    // 2027-01-04 is a Monday: Classic and easy; the Sunday after, Extreme and hard.
    const PuzzleRequest monday = RandomPuzzle::Daily(2027, 1, 4), sunday = RandomPuzzle::Daily(2027, 1, 10);
    EXPECT_EQ(monday.maxBridges, 2);
    EXPECT_EQ(monday.nbDirections, 4);
    EXPECT_EQ(monday.difficulty, PUZZLE_EASY);
    EXPECT_EQ(sunday.maxBridges, 3);
    EXPECT_EQ(sunday.nbDirections, 8);
    EXPECT_EQ(sunday.difficulty, PUZZLE_HARD);
    EXPECT_NE(RandomPuzzle::Daily(2027, 1, 4).seed, RandomPuzzle::Daily(2027, 1, 11).seed);
}

}  // namespace
