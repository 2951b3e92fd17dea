/*
 * Checks the grid rules of LevelConfig: which pairs of cells lie on a common line, in which
 * direction and how many steps apart. A table of cases drives the alignment checks, and separate
 * tests cover the direction table, the level names and the small vector type XY. Faulty direction
 * counts and indices are followed through the log. The text lookup is shared by all
 * configurations, so the test that sets it also clears it.
 */
#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "game/model/LevelConfig.h"
#include "tests/support/LogCapture.h"

namespace {

// In rows where aligned is false, dir and steps are only fillers and are not compared.
struct AlignCase {
    int nbDirections;
    XY from, to;
    bool aligned;
    XY dir;
    int steps;
};

class Alignment : public ::testing::TestWithParam<AlignCase> {};

TEST_P(Alignment, MatchesTheDirectionTable) {
    const AlignCase& c = GetParam();
    LevelConfig config(XY(12, 15), 2, c.nbDirections);
    // Values no real answer would give, so a failed call that wrote to its outputs would show.
    XY dir(42, 42);
    int steps = -7;
    EXPECT_EQ(config.IsGridAligned(c.from, c.to, dir, steps), c.aligned);
    if (c.aligned) {
        EXPECT_EQ(dir, c.dir);
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(config.AlignedDirection(c.from, c.to), c.dir);
    } else {
        EXPECT_EQ(dir, XY(42, 42)) << "outputs untouched on failure";
        EXPECT_EQ(steps, -7);
        EXPECT_EQ(config.AlignedDirection(c.from, c.to), XY::Zero);
    }
}

// Four directions need one equal coordinate; eight also accept equal distances on both axes. From
// (3, 0) to (1, 2) the difference is (-2, 2), giving direction (-1, 1) and 2 steps, while (1, 1)
// differs by (-2, 1) and fails. A cell is not aligned with itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, Alignment,
    ::testing::Values(AlignCase{4, {2, 3}, {2, 3}, false, {}, 0}, AlignCase{8, {2, 3}, {2, 3}, false, {}, 0},
                      AlignCase{4, {0, 0}, {2, 2}, false, {}, 0}, AlignCase{8, {0, 0}, {2, 2}, true, {1, 1}, 2},
                      AlignCase{8, {3, 0}, {1, 2}, true, {-1, 1}, 2}, AlignCase{8, {3, 0}, {1, 1}, false, {}, 0},
                      AlignCase{4, {4, 1}, {0, 1}, true, {-1, 0}, 4}, AlignCase{8, {4, 1}, {0, 1}, true, {-1, 0}, 4},
                      AlignCase{4, {1, 5}, {1, 0}, true, {0, -1}, 5}, AlignCase{8, {1, 1}, {0, 2}, true, {-1, 1}, 1},
                      AlignCase{8, {5, 5}, {2, 2}, true, {-1, -1}, 3}, AlignCase{8, {0, 4}, {3, 1}, true, {1, -1}, 3},
                      AlignCase{4, {0, 0}, {2, 1}, false, {}, 0}, AlignCase{8, {0, 0}, {2, 1}, false, {}, 0}));

TEST(LevelConfig, DirectionTableAndItsFaults) {
    engine::LogCapture log;
    LevelConfig four(XY(7, 7), 2, 4), eight(XY(7, 7), 2, 8);
    for (const LevelConfig& c : {four, eight}) {
        const int half = c.nbDirections / 2;
        for (int i = 0; i < half; ++i) {
            const XY d = c.DirFromIndex(i), o = c.DirFromIndex(i + half);
            // Opposite directions lie half a table apart: with eight, index 4 is (-1, 0), so index
            // 0 must be (1, 0).
            EXPECT_EQ(d + o, XY::Zero) << "index " << i << " of " << c.nbDirections;
        }
    }
    EXPECT_EQ(eight.DirFromIndex(4), XY(-1, 0));
    EXPECT_EQ(eight.DirFromIndex(2), XY(1, 1));
    EXPECT_EQ(log.Count("invalid index getdirfromindex"), 0);
    EXPECT_EQ(four.DirFromIndex(4), XY::Zero);
    EXPECT_EQ(four.DirFromIndex(-1), XY::Zero);
    EXPECT_EQ(log.Count("invalid index getdirfromindex"), 2);

    log.Clear();
    LevelConfig bad(XY(7, 7), 2, 6);
    XY dir;
    int steps = 0;
    EXPECT_FALSE(bad.IsGridAligned(XY(0, 0), XY(3, 0), dir, steps));
    // (3, 0) lies on a straight line, yet it fails because a count of 6 has no table and each
    // lookup logs a line.
    EXPECT_EQ(log.Count("invalid index getdirfromindex"), 6) << "one line per index tried";
    LevelConfig none(XY(7, 7), 2, 0);
    EXPECT_FALSE(none.IsGridAligned(XY(0, 0), XY(3, 0), dir, steps));
}

TEST(LevelConfig, NamesGoThroughTheTextLookup) {
    struct { int bridges, dirs; const char* key; } cases[] = {
        {2, 4, "Classic"}, {3, 4, "MoreBridges"}, {2, 8, "MoreDirections"}, {3, 8, "Extreme"}};
    for (const auto& c : cases) {
        LevelConfig config(XY(5, 5), c.bridges, c.dirs);
        EXPECT_STREQ(config.GetNameKey(), c.key);
        EXPECT_EQ(config.GetName(), c.key) << "without a lookup the key is shown";
    }
    LevelConfig::SetTextLookup([](const std::string& key) { return "<" + key + ">"; });
    EXPECT_EQ(LevelConfig(XY(5, 5), 3, 8).GetName(), "<Extreme>");
    // The lookup is static and would otherwise leak into later tests.
    LevelConfig::SetTextLookup(nullptr);
    EXPECT_EQ(LevelConfig(XY(5, 5), 3, 8).GetName(), "Extreme");
}

TEST(LevelConfig, EmptyConfigurationAndXY) {
    LevelConfig empty;
    EXPECT_EQ(empty.size, XY::Zero);
    EXPECT_EQ(empty.maxBridges, 2);
    EXPECT_EQ(empty.nbDirections, 4);
    LevelConfig c(XY(3, 4), 3, 8);
    EXPECT_EQ(c.size, XY(3, 4));
    EXPECT_EQ(c.maxBridges, 3);
    EXPECT_EQ(c.nbDirections, 8);

    XY d(-5, 7);
    // Normalize changes the object in place, reducing each component to its sign, and returns its
    // address.
    EXPECT_EQ(d.Normalize(), &d);
    EXPECT_EQ(d, XY(-1, 1));
    EXPECT_EQ(*XY(0, -3).Normalize(), XY(0, -1));
    EXPECT_EQ(XY(2, 3).ToVector2(), engine::Vec2(2, 3));
}

}  // namespace
