#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/levelgen/ExactSolver.h"
#include "tools/levelgen/Generator.h"
#include "tools/levelgen/GridTrace.h"
#include "tools/levelgen/HintSim.h"
#include "tools/levelgen/Level.h"

namespace levelgen {
namespace {

Level Make(int w, int h, int maxB, int nd, std::vector<SolBridge> bridges) {
    Level l;
    l.w = w;
    l.h = h;
    l.maxBridges = maxB;
    l.nbDirections = nd;
    l.bridges = std::move(bridges);
    return l;
}

int Count(const Level& l) {
    return CountSolutions(Puzzle::FromValues(l.w, l.h, l.maxBridges, l.nbDirections, l.Values())).solutions;
}

TEST(LevelRules, BrokenSolutionsAreNamed) {
    struct Case {
        const char* why;
        Level level;
    } cases[] = {
        {"cell outside the grid", Make(3, 3, 2, 4, {{0, 0, 3, 0, 1}})},
        {"bridge count out of range", Make(3, 3, 2, 4, {{0, 0, 2, 0, 3}})},
        {"islands not aligned", Make(3, 3, 2, 4, {{0, 0, 2, 2, 1}})},
        {"bridge over an island", Make(3, 3, 2, 4, {{0, 0, 2, 0, 1}, {1, 0, 1, 2, 1}})},
        {"bridges cross", Make(3, 3, 2, 4, {{0, 1, 2, 1, 1}, {1, 0, 1, 2, 1}, {0, 1, 0, 0, 1}, {0, 0, 1, 0, 1}})},
        {"bridges cross", Make(2, 2, 2, 8, {{0, 0, 1, 1, 1}, {1, 0, 0, 1, 1}, {0, 0, 1, 0, 1}})},
        {"islands not connected", Make(4, 4, 2, 4, {{0, 0, 1, 0, 1}, {0, 3, 1, 3, 1}})},
        {"pair listed twice", Make(3, 1, 2, 4, {{0, 0, 2, 0, 1}, {2, 0, 0, 0, 1}})},
        {"", Make(3, 3, 2, 8, {{0, 0, 2, 2, 2}, {2, 2, 2, 0, 1}})},
    };
    for (const Case& c : cases) EXPECT_EQ(CheckRules(c.level), c.why) << c.why;
}

TEST(LevelText, StrictLineReader) {
    std::vector<int> out;
    std::string err;
    EXPECT_TRUE(ParseLine("0,0,2,0,2,2,0,2,2,1", out, err));
    EXPECT_EQ(out.size(), 10u);
    for (const char* bad : {"", "0,0,2,0", "0,0,2,0,x", "0,0,2,0,-1", "0,0,2,0,1,", " 0,0,2,0,1", "0,0,2,0,99999"}) {
        EXPECT_FALSE(ParseLine(bad, out, err)) << bad;
    }
    Level l = Make(3, 3, 2, 4, {{0, 0, 2, 0, 2}, {2, 0, 2, 2, 1}});
    EXPECT_EQ(FormatLine(l), "0,0,2,0,2,2,0,2,2,1");
}

TEST(LevelText, MirrorsAndTurnsShareAKey) {
    // An L of three islands on a 4x3 grid, and its mirror images.
    std::vector<int> v(12, 0), mx(12, 0), my(12, 0), other(12, 0);
    v[0] = 2, v[3] = 1, v[8] = 1;    // (0,0) (3,0) (0,2)
    mx[3] = 2, mx[0] = 1, mx[11] = 1;  // mirrored left-right
    my[8] = 2, my[11] = 1, my[0] = 1;  // mirrored top-bottom
    other[0] = 1, other[3] = 2, other[8] = 1;
    EXPECT_EQ(CanonicalKey(4, 3, v), CanonicalKey(4, 3, mx));
    EXPECT_EQ(CanonicalKey(4, 3, v), CanonicalKey(4, 3, my));
    EXPECT_NE(CanonicalKey(4, 3, v), CanonicalKey(4, 3, other));
    // On a square grid a quarter turn counts as the same level too.
    std::vector<int> sq(9, 0), turned(9, 0);
    sq[0] = 1, sq[2] = 1;      // (0,0)-(2,0)
    turned[0] = 1, turned[6] = 1;  // (0,0)-(0,2)
    EXPECT_EQ(CanonicalKey(3, 3, sq), CanonicalKey(3, 3, turned));
}

TEST(CompleteSolver, CountsSolutionsWithCrossingsAndConnectivity) {
    // A square of four 2s: a single bridge all round, or double bridges on two opposite sides,
    // which splits the islands into two groups and is refused.
    Level square = Make(3, 3, 2, 4, {{0, 0, 2, 0, 1}, {2, 0, 2, 2, 1}, {0, 2, 2, 2, 1}, {0, 0, 0, 2, 1}});
    EXPECT_EQ(Count(square), 1);
    // Four 1s in a square: two ways to pair them, neither connected.
    Level ones = Make(3, 3, 2, 4, {{0, 0, 2, 0, 1}, {0, 2, 2, 2, 1}});
    EXPECT_EQ(Count(ones), 0);
    // Four 3s in a square: doubles on top and bottom or on left and right, both connected.
    Level threes = Make(3, 3, 2, 4, {{0, 0, 2, 0, 2}, {2, 0, 2, 2, 1}, {0, 2, 2, 2, 2}, {0, 0, 0, 2, 1}});
    EXPECT_EQ(Count(threes), 2);
    // In eight directions the diagonals of a 2x2 block cross: only the sides remain.
    Level diag = Make(2, 2, 2, 8, {{0, 0, 1, 0, 1}, {1, 0, 1, 1, 1}, {0, 1, 1, 1, 1}});
    EXPECT_EQ(Count(diag), 1);
}

TEST(HintStandIn, AgreesWithTheGameSolverOnGrownLevels) {
    // The stand-in must make the very steps of Grid::ResolveOneStep, or the generator would keep
    // levels the game's hint button cannot finish.
    int compared = 0;
    for (int nd : {4, 8}) {
        for (int maxB : {2, 3}) {
            for (uint64_t seed = 1; seed <= 40; ++seed) {
                GenParams p;
                p.w = 8;
                p.h = 9;
                p.maxBridges = maxB;
                p.nbDirections = nd;
                p.targetIslands = 14;
                p.seed = seed * 7919 + uint64_t(nd * 10 + maxB);
                Level l;
                if (!GrowSolution(p, l)) continue;
                ASSERT_EQ(CheckRules(l), "");
                HintSim sim(l);
                StepStats st = sim.SolveFromEmpty();
                GridTrace tr = TraceWithGrid(l);
                EXPECT_EQ(st.solved, tr.completed) << FormatLine(l);
                if (st.solved) {
                    EXPECT_EQ(st.steps, tr.steps);
                    EXPECT_EQ(st.plusOneSteps, tr.plusOneSteps);
                    // Finished by sound deductions alone, so the complete solver finds no other solution.
                    EXPECT_EQ(Count(l), 1) << FormatLine(l);
                }
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 100);
}

TEST(Generation, SameSeedSameLevel) {
    GenParams p;
    p.w = 7;
    p.h = 10;
    p.maxBridges = 3;
    p.nbDirections = 8;
    p.targetIslands = 12;
    p.seed = 42;
    Candidate a, b;
    bool okA = GrowAccepted(p, 60, a);
    bool okB = GrowAccepted(p, 60, b);
    ASSERT_EQ(okA, okB);
    if (okA) {
        EXPECT_EQ(FormatLine(a.level), FormatLine(b.level));
        EXPECT_TRUE(SpansGrid(a.level));
        EXPECT_TRUE(TraceWithGrid(a.level).completed);
    }
}

}  // namespace
}  // namespace levelgen
