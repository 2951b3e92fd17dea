#include "framework/ui/kvKeyFocus.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::Rect;

// Three buttons in a column and a tile to the right of the middle one (y grows upwards).
TEST(kvKeyFocus, ArrowsGoToTheNearestTargetWithinFortyFiveDegrees) {
    const std::vector<Rect> targets = {Rect(0, 200, 100, 40), Rect(0, 100, 100, 40), Rect(0, 0, 100, 40),
                                       Rect(300, 90, 40, 40)};
    const struct {
        int from, dx, dy, to;
    } cases[] = {
        {0, 0, -1, 1},   // down: the next button, not the one below it
        {1, 0, -1, 2},
        {2, 0, -1, -1},  // nothing below the last
        {1, 1, 0, 3},    // right: the tile beside it
        {0, 1, 0, 3},    // the tile, below the top button's right but within 45 degrees
        {0, -1, 0, -1},  // nothing to the left
        {3, -1, 0, 1},   // back left: the button on its row beats the ones above and below
        {2, 0, 1, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kvKeyFocus::Nearest(targets, targets[size_t(c.from)], c.dx, c.dy), c.to)
            << c.from << " towards " << c.dx << "," << c.dy;
    }
}

}  // namespace
