#pragma once
// Keyboard play on the board. BoardKeys turns key presses and releases into what the player asked
// for (move the cursor, lay a bridge, hint, undo...), and BoardCursor finds the island the cursor
// goes to; the play mode carries the actions out on its grid.
#include "engine/platform/Event.h"
#include "game/model/Grid.h"

enum EBoardKeyAction {
    BOARD_KEY_NONE,
    BOARD_KEY_MOVE,     // the cursor towards `direction`
    BOARD_KEY_LAY,      // cycle the bridge from the cursor towards `direction`, as a drag does
    BOARD_KEY_MARK,     // put or take away the no-bridge mark from the cursor towards `direction`
    BOARD_KEY_JUMP,     // the cursor to the nearest island numbered `number`
    BOARD_KEY_HINT,
    BOARD_KEY_RESTART,  // asks first
    BOARD_KEY_UNDO,
    BOARD_KEY_REDO,
    BOARD_KEY_NEXT,     // the next level, once this one is finished
};

struct BoardKeyAction {
    EBoardKeyAction kind = BOARD_KEY_NONE;
    XY direction;
    int number = 0;
};

class BoardKeys {
public:
    // Arrows and the keypad point; Ctrl with them, or Enter before them, lays a bridge that way;
    // Shift with them marks the way as one no bridge takes.
    // With eight directions the keypad's corners point diagonally, and so do two arrows held
    // together: there an arrow acts when it is released, unless a second one joined it first.
    BoardKeyAction OnKey(engine::EKeyCode key, bool pressed, int modifiers, int nbDirections);
    // Enter was pressed: the next direction lays a bridge.
    bool IsLaying() const { return _laying; }
    // Forgets keys held (a new level, the window lost its keys).
    void Reset();

    // The grid direction of an arrow or a keypad digit, (0, 0) for other keys. Rows count upwards,
    // as the board is drawn.
    static XY DirectionOf(engine::EKeyCode key);

private:
    BoardKeyAction _Point(const XY& direction, int modifiers);

    bool _laying = false;
    // Arrows down, in the order pressed; `used` once they made a diagonal.
    struct Held {
        engine::EKeyCode key = engine::EKeyCode::KEY_NONE;
        int modifiers = 0;
        bool used = false;
    };
    Held _held[4];
    int _nbHeld = 0;
};

namespace BoardCursor {
// The island the cursor starts on: the top-left one (the highest row, then the leftmost).
Island* First(Grid& grid);
// The nearest island from `from` whose bearing lies within the sector of `direction` (45 degrees
// either side with four directions, 22.5 with eight), those nearer the line first; null if none.
Island* Step(Grid& grid, const XY& from, const XY& direction);
// The nearest island numbered `number` other than `from` (by distance, then cell order); null if none.
Island* Nearest(Grid& grid, const XY& from, int number);
}  // namespace BoardCursor
