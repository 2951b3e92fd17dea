/*
 * Checks how key presses become board actions and how the keyboard cursor picks the island it goes
 * to. The first test feeds short sequences of presses and releases to a fresh BoardKeys and
 * compares the action returned for the last event. The second sets island values on a small grid
 * and asks BoardCursor for the first island, for a step in a direction and for the nearest island
 * with a number. Both use four and eight directions, since that number changes when an arrow acts
 * and how wide a step looks.
 */
#include "game/board/BoardKeys.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::EKeyCode;

// One key event, a press or a release, with the modifiers held at that moment.
struct Press {
    EKeyCode key;
    bool down;
    int modifiers;
};

// The direction is compared just for moves, lays and marks, so the other rows leave it at XY().
struct KeysCase {
    const char* name;
    int directions;
    std::vector<Press> presses;
    // What the last press or release asked for.
    EBoardKeyAction kind;
    XY direction;
};

TEST(BoardKeys, KeysBecomeTheActionsOfTheBoard) {
    // Directions have y growing upwards: the up arrow is (0, 1), and up with right gives (1, 1).
    const int ctrl = engine::KEY_MOD_CTRL, shift = engine::KEY_MOD_SHIFT;
    const EKeyCode up = EKeyCode::KEY_UP_ARROW, left = EKeyCode::KEY_LEFT_ARROW, right = EKeyCode::KEY_RIGHT_ARROW;
    const std::vector<KeysCase> cases = {
        {"an arrow moves at once on a square board", 4, {{up, true, 0}}, BOARD_KEY_MOVE, XY(0, 1)},
        {"Ctrl with it lays", 4, {{right, true, ctrl}}, BOARD_KEY_LAY, XY(1, 0)},
        {"Shift with it marks", 4, {{right, true, shift}}, BOARD_KEY_MARK, XY(1, 0)},
        {"Enter then an arrow lays", 4, {{EKeyCode::KEY_ENTER, true, 0}, {left, true, 0}}, BOARD_KEY_LAY, XY(-1, 0)},
        {"Enter twice takes it back", 4,
         {{EKeyCode::KEY_ENTER, true, 0}, {EKeyCode::KEY_ENTER, true, 0}, {left, true, 0}}, BOARD_KEY_MOVE, XY(-1, 0)},
        {"another key drops a pending Enter", 4,
         {{EKeyCode::KEY_ENTER, true, 0}, {EKeyCode::KEY_H, true, 0}, {left, true, 0}}, BOARD_KEY_MOVE, XY(-1, 0)},
        {"the keypad's corner is nothing on a square board", 4, {{EKeyCode::KEY_KP_9, true, 0}}, BOARD_KEY_NONE, XY()},
        {"the keypad's corner points on a diagonal board", 8, {{EKeyCode::KEY_KP_7, true, 0}}, BOARD_KEY_MOVE,
         XY(-1, 1)},
        {"on a diagonal board an arrow waits for its release", 8, {{up, true, 0}}, BOARD_KEY_NONE, XY()},
        {"and acts then", 8, {{up, true, 0}, {up, false, 0}}, BOARD_KEY_MOVE, XY(0, 1)},
        {"two arrows held make a diagonal", 8, {{up, true, 0}, {right, true, 0}}, BOARD_KEY_MOVE, XY(1, 1)},
        {"whose releases do nothing more", 8, {{up, true, 0}, {right, true, 0}, {right, false, 0}, {up, false, 0}},
         BOARD_KEY_NONE, XY()},
        {"Ctrl on the first arrow lays the diagonal", 8, {{up, true, ctrl}, {left, true, 0}}, BOARD_KEY_LAY,
         XY(-1, 1)},
        {"two arrows on a square board are two moves", 4, {{up, true, 0}, {right, true, 0}}, BOARD_KEY_MOVE, XY(1, 0)},
        {"a digit jumps", 4, {{EKeyCode::KEY_4, true, 0}}, BOARD_KEY_JUMP, XY()},
        {"H hints", 4, {{EKeyCode::KEY_H, true, 0}}, BOARD_KEY_HINT, XY()},
        {"R restarts", 4, {{EKeyCode::KEY_R, true, 0}}, BOARD_KEY_RESTART, XY()},
        {"Z undoes", 4, {{EKeyCode::KEY_Z, true, 0}}, BOARD_KEY_UNDO, XY()},
        {"Ctrl+Z undoes", 4, {{EKeyCode::KEY_Z, true, ctrl}}, BOARD_KEY_UNDO, XY()},
        {"Ctrl+Shift+Z redoes", 4, {{EKeyCode::KEY_Z, true, ctrl | shift}}, BOARD_KEY_REDO, XY()},
        {"Y redoes", 4, {{EKeyCode::KEY_Y, true, 0}}, BOARD_KEY_REDO, XY()},
        {"N is next", 4, {{EKeyCode::KEY_N, true, 0}}, BOARD_KEY_NEXT, XY()},
        {"a release of a letter is nothing", 4, {{EKeyCode::KEY_H, false, 0}}, BOARD_KEY_NONE, XY()},
    };
    for (const KeysCase& c : cases) {
        // A new object for each case, because a pending Enter or a held arrow is remembered
        // between calls and would leak into the next row.
        BoardKeys keys;
        BoardKeyAction last;
        // Earlier answers are overwritten: where two arrows are held and then released, the
        // diagonal came with the second press, and the last release must give nothing.
        for (const Press& p : c.presses) last = keys.OnKey(p.key, p.down, p.modifiers, c.directions);
        EXPECT_EQ(last.kind, c.kind) << c.name;
        if (c.kind == BOARD_KEY_MOVE || c.kind == BOARD_KEY_LAY || c.kind == BOARD_KEY_MARK) {
            EXPECT_EQ(last.direction, c.direction) << c.name;
        }
        if (c.kind == BOARD_KEY_JUMP) {
            // The one jump row presses KEY_4, hence the fixed number; a row with another digit
            // would need its own expected value.
            EXPECT_EQ(last.number, 4) << c.name;
        }
    }
}

// A 5 x 5 board: (0,4) 1, (2,4) 2, (4,4) 1, (0,2) 3, (2,2) 4, (3,1) 2, (2,0) 1, (4,0) 2 — as values only, the
// cursor does not look at bridges.
void MakeBoard(Grid& grid, int directions) {
    grid.Init(LevelConfig(XY(5, 5), 2, directions));
    const struct {
        int x, y, value;
    } islands[] = {{0, 4, 1}, {2, 4, 2}, {4, 4, 1}, {0, 2, 3}, {2, 2, 4}, {3, 1, 2}, {2, 0, 1}, {4, 0, 2}};
    for (const auto& i : islands) grid.GetIsland(i.x, i.y)->value = i.value;
}

TEST(BoardCursor, StepsGoToTheNearestIslandInTheSectorAndDigitsToTheNearestNumber) {
    Grid grid;
    MakeBoard(grid, 4);
    ASSERT_NE(BoardCursor::First(grid), nullptr);
    EXPECT_EQ(BoardCursor::First(grid)->pos, XY(0, 4));
    struct StepCase {
        // The target is read only when found is true; otherwise Step must return null.
        XY from, direction;
        bool found;
        XY to;
    };
    const StepCase steps[] = {
        {XY(0, 4), XY(1, 0), true, XY(2, 4)},    // straight ahead
        {XY(2, 2), XY(1, 0), true, XY(3, 1)},    // nothing on the row: the nearest within 45 degrees
        {XY(2, 2), XY(0, -1), true, XY(2, 0)},   // on the line beats (3,1), nearer but to the side
        {XY(4, 4), XY(1, 0), false, XY()},       // the edge
        {XY(0, 2), XY(-1, 0), false, XY()},
    };
    for (const StepCase& s : steps) {
        // From (2,2) to the right, (3,1), (4,4) and (4,0) all lie exactly 45 degrees off, so the
        // edge of the sector counts as inside; (3,1) wins at distance 1.41 against 2.83.
        Island* to = BoardCursor::Step(grid, s.from, s.direction);
        ASSERT_EQ(to != nullptr, s.found) << s.from.x << "," << s.from.y;
        if (to != nullptr) {
            EXPECT_EQ(to->pos, s.to) << s.from.x << "," << s.from.y;
        }
    }
    // With eight directions the sectors narrow to 22.5 degrees: (3,1) is off the row.
    Grid octo;
    MakeBoard(octo, 8);
    EXPECT_EQ(BoardCursor::Step(octo, XY(2, 2), XY(1, 0)), nullptr);
    // The island lost to the plain right step is exactly on the diagonal, so it is still reached
    // with the matching direction.
    ASSERT_NE(BoardCursor::Step(octo, XY(2, 2), XY(1, -1)), nullptr);
    EXPECT_EQ(BoardCursor::Step(octo, XY(2, 2), XY(1, -1))->pos, XY(3, 1));
    // Digits: the nearest other island with that number, so a second press moves on.
    ASSERT_NE(BoardCursor::Nearest(grid, XY(4, 4), 1), nullptr);
    // The other 1s are (0,4), 4 away, and (2,0), about 4.47 away. The starting island holds a 1
    // too and must be left out, or the cursor would never move.
    EXPECT_EQ(BoardCursor::Nearest(grid, XY(4, 4), 1)->pos, XY(0, 4));
    EXPECT_EQ(BoardCursor::Nearest(grid, XY(0, 4), 1)->pos, XY(4, 4));
    EXPECT_EQ(BoardCursor::Nearest(grid, XY(2, 2), 7), nullptr);
}

}  // namespace
