/*
 * Exercises the puzzle tool from both directions: an ID given to SolvePuzzle must yield exact text
 * and an exit code, and a pack and level given to PrintLevelId must yield that level's ID. Both
 * write to FILE streams, which Capture replaces with memory buffers so the tests can compare whole
 * outputs. The last test leaves the text reports aside and takes shipped levels through
 * formatting, parsing and the hint solver.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/model/PackTable.h"
#include "tools/levelgen/Catalogue.h"
#include "tools/levelgen/PuzzleTool.h"

namespace levelgen {
namespace {

const std::string kPacks = std::string(SPANWISE_RESOURCE_DIR) + "/packs";

struct Output {
    int rc = 0;
    std::string out, err;
};

template <typename F>
Output Capture(F run) {
    char *o = nullptr, *e = nullptr;
    size_t ol = 0, el = 0;
    FILE* out = open_memstream(&o, &ol);
    FILE* err = open_memstream(&e, &el);
    Output r;
    r.rc = run(out, err);
    // open_memstream guarantees the pointer and length only after a flush or close, so both
    // streams are closed before the buffers are copied. The buffers then belong to the caller,
    // hence the two frees.
    std::fclose(out);
    std::fclose(err);
    r.out.assign(o, ol);
    r.err.assign(e, el);
    std::free(o);
    std::free(e);
    return r;
}

TEST(PuzzleTool, SolvePrintsTheBridgesTheCountAndTheHintSolversRun) {
    // In an ID a letter is a run of empty cells, a for one, b for two: 4a2c2b fills 1+1+1+3+1+2 =
    // 9 cells of a 3x3 grid, with islands at 0,0, 2,0 and 0,2. Four 3s need 12 / 2 = 6 bridges;
    // each side surely has one, and the other two may both lie across or both down.
    struct Case {
        const char* id;
        int rc;
        std::string out;
        std::string err;
    } cases[] = {
        {"3x3m2:4a2c2b", 0, "0,0 2,0 2\n0,0 0,2 2\nsolutions: 1\nhint solver: finishes in 2 steps\n", ""},
        // Two solutions: the first is shown; the hints stop where the choice starts.
        {"3x3m2:3a3c3a3", 2,
         "0,0 2,0 2\n0,0 0,2 1\n2,0 2,2 1\n0,2 2,2 2\nsolutions: 2\nhint solver: stops after 3 steps with 4 of 6 bridges\n", ""},
        {"3x3m2:d1d", 2, "solutions: 0\nhint solver: stops after 0 steps with 0 of 0 bridges\n", ""},
        {"7x7m4:1b7b4e1a4a4q2b3d7b9a2a", 2, "", "rule not supported: a bridge limit of 4 (this game plays with 2 or 3)\n"},
    };
    for (const Case& c : cases) {
        const Output r = Capture([&](FILE* out, FILE* err) { return SolvePuzzle(c.id, out, err); });
        EXPECT_EQ(r.rc, c.rc) << c.id;
        EXPECT_EQ(r.out, c.out) << c.id;
        EXPECT_EQ(r.err, c.err) << c.id;
    }
}

TEST(PuzzleTool, IdOfAShippedLevel) {
    Output r = Capture([](FILE* out, FILE* err) { return PrintLevelId(kPacks, "0:5", out, err); });
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.out, "5x6m2:a4b2k5a2g21b\n");
    // The 21 in the ID is two islands with no gap, in cells 26 and 27 counted from 0; 26 = 5 * 5 +
    // 1, hence 1,5. The note leaves the exit code at 0.
    EXPECT_EQ(r.err, "note: islands side by side at 1,5: the collection's program does not take this board\n");
    r = Capture([](FILE* out, FILE* err) { return PrintLevelId(kPacks, "0:0", out, err); });
    EXPECT_EQ(r.err, "");
    r = Capture([](FILE* out, FILE* err) { return PrintLevelId(kPacks, "4:5", out, err); });
    EXPECT_EQ(r.out, "5x6m2D8:2b6k4a3e3f\n");
    r = Capture([](FILE* out, FILE* err) { return PrintLevelId(kPacks, "0:40", out, err); });
    // A well-formed reference to an absent level gives 1, a malformed one 2.
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.err, "pack 0 level 40: no level 40\n");
    r = Capture([](FILE* out, FILE* err) { return PrintLevelId(kPacks, "0-5", out, err); });
    EXPECT_EQ(r.rc, 2);
    EXPECT_EQ(r.err, "expected PACK:LEVEL, such as 0:12\n");
}

// Every shipped level: its ID reads back as a puzzle with one solution, the level's, and the full
// hint solver finishes it with only the solution's bridges.
TEST(PuzzleTool, FullHintSolverFinishesEveryShippedLevel) {
    int levels = 0;
    for (int pack = 0; pack < PackTable::NB_PACKS; ++pack) {
        for (int level = 0; level < PackTable::Get(pack).nbLevels; ++level) {
            Level l;
            std::string error;
            ASSERT_TRUE(ReadShippedLevel(kPacks, pack, level, l, error)) << error;
            const std::string id =
                FormatPuzzleId(LevelConfig(XY(l.w, l.h), l.maxBridges, l.nbDirections), l.Values());
            PuzzleBoard parsed;
            ASSERT_TRUE(ReadPuzzleId(id, parsed, error)) << id << ": " << error;
            std::vector<int> solution;
            for (const SolBridge& b : l.bridges) solution.insert(solution.end(), {b.x1, b.y1, b.x2, b.y2, b.count});
            const HintRun run = RunHintSolver(parsed, solution);
            EXPECT_TRUE(run.finished && run.wrong == 0) << pack << ":" << level << " " << id;
            ++levels;
        }
    }
    // Without the total, a shortened pack table would pass unnoticed.
    EXPECT_EQ(levels, 1240);
}

}  // namespace
}  // namespace levelgen
