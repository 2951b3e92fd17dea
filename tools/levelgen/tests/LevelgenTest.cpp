#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tools/levelgen/Catalogue.h"
#include "game/model/ExactSolver.h"
#include "game/model/Generator.h"
#include "tools/levelgen/GridTrace.h"
#include "game/model/HintSim.h"
#include "game/model/Level.h"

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

TEST(LevelShape, IslandsSpreadOverTheGrid) {
    struct Case {
        const char* name;
        Level level;
        bool spans, even;
    } cases[] = {
        {"edges and the middle", Make(5, 6, 2, 4, {{0, 0, 2, 0, 1}, {2, 0, 4, 0, 1}, {0, 0, 0, 5, 1}, {4, 0, 4, 5, 1},
                                                   {2, 0, 2, 3, 1}, {0, 5, 4, 5, 1}}),
         true, true},
        // Spans, but the middle third of the columns is water.
        {"one row and one column short", Make(5, 6, 2, 4, {{0, 0, 3, 0, 1}, {3, 0, 3, 4, 1}, {0, 4, 3, 4, 1}}), true,
         false},
        {"two rows short", Make(5, 6, 2, 4, {{0, 0, 4, 0, 1}, {4, 0, 4, 3, 1}}), false, false},
        {"a quarter empty", Make(5, 6, 2, 4, {{0, 0, 4, 0, 1}, {0, 0, 0, 5, 1}}), true, false},
        // Ten islands in the top rows, two in the middle, and one long diagonal down to the last.
        {"the bottom reached by one bridge",
         Make(9, 9, 2, 8,
              {{0, 0, 2, 0, 1}, {2, 0, 4, 0, 1}, {4, 0, 6, 0, 1}, {6, 0, 8, 0, 1}, {0, 2, 2, 2, 1}, {2, 2, 4, 2, 1},
               {4, 2, 6, 2, 1}, {6, 2, 8, 2, 1}, {0, 0, 0, 2, 1}, {8, 0, 8, 2, 1}, {0, 2, 2, 4, 1}, {8, 2, 6, 4, 1},
               {2, 4, 6, 4, 1}, {6, 4, 2, 8, 1}}),
         true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(CheckRules(c.level), "");
        EXPECT_EQ(SpansGrid(c.level), c.spans);
        if (c.spans) {
            EXPECT_EQ(SpreadEvenly(c.level), c.even);
        }
    }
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

// The checker on a copy of the shipped files, each case damaging one file.
class Checker : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/spanwise-check-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        _dir = tmpl;
        const std::string shipped = std::string(SPANWISE_RESOURCE_DIR) + "/packs/";
        for (int id = 0; id < 18; ++id) _original.push_back(Read(shipped + std::to_string(id)));
    }
    void TearDown() override { ASSERT_EQ(std::system(("rm -rf '" + _dir + "'").c_str()), 0); }

    static std::string Read(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    std::vector<std::string> Lines(int id) const {
        std::vector<std::string> lines;
        std::stringstream ss(_original[size_t(id)]);
        for (std::string l; std::getline(ss, l);) lines.push_back(l);
        return lines;
    }
    void Restore() {
        for (int id = 0; id < 18; ++id) Write(id, _original[size_t(id)]);
    }
    void Write(int id, const std::string& text) {
        std::ofstream(_dir + "/" + std::to_string(id), std::ios::binary | std::ios::trunc) << text;
    }
    void WriteLines(int id, const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& l : lines) text += l + "\n";
        Write(id, text);
    }
    // Runs the check; returns its exit code and fills the report.
    int Check(std::string& report, long searchNodes = CHECK_SEARCH_NODES) {
        char* buf = nullptr;
        size_t len = 0;
        FILE* out = open_memstream(&buf, &len);
        int rc = CheckCatalogue(_dir, 4, out, searchNodes);
        std::fclose(out);
        report.assign(buf, len);
        std::free(buf);
        return rc;
    }

    std::string _dir;
    std::vector<std::string> _original;
};

// Swaps x into w - 1 - x: the same puzzle seen in a mirror.
std::string Mirrored(const std::string& line, int w) {
    std::vector<int> v;
    std::string err;
    EXPECT_TRUE(ParseLine(line, v, err));
    for (size_t i = 0; i + 4 < v.size(); i += 5) v[i] = w - 1 - v[i], v[i + 2] = w - 1 - v[i + 2];
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) out += (i ? "," : "") + std::to_string(v[i]);
    return out;
}

TEST_F(Checker, ShippedFilesPassAndEachDamageIsNamed) {
    Restore();
    std::string report;
    EXPECT_EQ(Check(report), 0) << report;
    EXPECT_NE(report.find("checked 1240 levels"), std::string::npos) << report;
    EXPECT_NE(report.find("0 problem(s)"), std::string::npos);
    EXPECT_NE(report.find("islands min/avg/max"), std::string::npos) << "per-pack statistics";

    struct Case {
        const char* name;
        int pack;
        std::function<void(std::vector<std::string>&)> damage;
        const char* expected;
    } cases[] = {
        {"a level missing", 0, [](auto& l) { l.pop_back(); }, "pack 0: 39 lines, 40 expected"},
        {"not a number", 1, [](auto& l) { l[3][0] = 'x'; }, "pack 1 level 3: field 0 is not a"},
        {"mirror of another level", 2, [&](auto& l) { l[5] = Mirrored(l[3], 5); },
         "pack 2 level 5: same puzzle as pack 2 level 3"},
        {"order within a block", 4, [](auto& l) { std::swap(l[0], l[19]); },
         "pack 4 level 1: easier than the level before it"},
        // A ring of eight 3s round the grid, its bridges alternately single and double: either way round.
        {"two solutions", 0,
         [](auto& l) { l[2] = "0,0,2,0,1,2,0,4,0,2,4,0,4,2,1,4,2,4,5,2,2,5,4,5,1,0,5,2,5,2,0,2,0,5,1,0,0,0,2,2"; },
         "pack 0 level 2: more than one solution"},
        {"bridge leaving the grid", 8, [](auto& l) { l[0] = "0,0,9,0,1"; }, "pack 8 level 0: cell outside the grid"},
        {"islands bunched in a corner", 16, [](auto& l) { l[0] = "0,0,2,0,1"; },
         "pack 16 level 0: islands do not span the grid"},
        {"a quarter left empty", 0, [](auto& l) { l[2] = "0,0,4,0,1,0,0,0,5,1"; },
         "pack 0 level 2: islands bunched in one part of the grid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restore();
        std::vector<std::string> lines = Lines(c.pack);
        c.damage(lines);
        WriteLines(c.pack, lines);
        EXPECT_EQ(Check(report), 1);
        EXPECT_NE(report.find(c.expected), std::string::npos) << report;
    }

    Restore();
    Write(17, _original[17].substr(0, _original[17].size() - 1));
    EXPECT_EQ(Check(report), 1);
    EXPECT_NE(report.find("pack 17: the file must end with a line feed"), std::string::npos) << report;
    ASSERT_EQ(std::remove((_dir + "/17").c_str()), 0);
    EXPECT_EQ(Check(report), 1);
    EXPECT_NE(report.find("pack 17: cannot read"), std::string::npos) << report;
}

// The verdicts of the two solvers: a level the complete solver cannot finish searching within its
// budget is not passed as unique, and a unique level the game's hint solver cannot finish from the
// empty board is named as such.
TEST_F(Checker, AnUnprovedOrHintUnsolvableLevelIsNamed) {
    Restore();
    std::string report;
    // No search at all: not even a level its first node settles passes.
    EXPECT_EQ(Check(report, 0), 1);
    EXPECT_NE(report.find("pack 0 level 0: uniqueness not proved (search budget)"), std::string::npos) << report;
    EXPECT_NE(report.find("pack 17 level 59: uniqueness not proved (search budget)"), std::string::npos);

    // One solution (its islands force every bridge), but the hint solver's rules run out before
    // the end; the level generator's search found it.
    std::vector<std::string> lines = Lines(0);
    lines[0] = "0,0,1,0,1,1,0,4,0,1,4,0,4,3,2,0,1,2,1,2,0,1,0,5,1,2,3,4,3,1,2,3,2,5,1,4,3,4,4,2,0,5,2,5,1,2,5,4,5,1";
    WriteLines(0, lines);
    EXPECT_EQ(Check(report), 1);
    EXPECT_NE(report.find("pack 0 level 0: hint solver: the hint solver stops before the end"), std::string::npos)
        << report;
    EXPECT_EQ(report.find("pack 0 level 0: more than one solution"), std::string::npos);
}

}  // namespace
}  // namespace levelgen
