/*
 * Turns raw key events into board actions, and finds the island a cursor should land on. Two
 * things are remembered between events: a pending Enter, and the arrows held down, which matter on
 * eight-direction boards, where a lone arrow waits for its release in case a second one joins it.
 * Whatever direction comes out passes through _Point, which picks the action from the modifiers
 * and spends the pending Enter. The cursor searches keep no state and read the grid anew on each
 * call.
 */
#include "game/board/BoardKeys.h"

#include <cmath>

using engine::EKeyCode;

namespace {

bool IsArrow(EKeyCode key) {
    return key == EKeyCode::KEY_LEFT_ARROW || key == EKeyCode::KEY_RIGHT_ARROW || key == EKeyCode::KEY_UP_ARROW ||
           key == EKeyCode::KEY_DOWN_ARROW;
}

}  // namespace

XY BoardKeys::DirectionOf(EKeyCode key) {
    switch (key) {
        case EKeyCode::KEY_LEFT_ARROW:
        case EKeyCode::KEY_KP_4: return XY(-1, 0);
        case EKeyCode::KEY_RIGHT_ARROW:
        case EKeyCode::KEY_KP_6: return XY(1, 0);
        case EKeyCode::KEY_UP_ARROW:
        case EKeyCode::KEY_KP_8: return XY(0, 1);
        case EKeyCode::KEY_DOWN_ARROW:
        case EKeyCode::KEY_KP_2: return XY(0, -1);
        case EKeyCode::KEY_KP_7: return XY(-1, 1);
        case EKeyCode::KEY_KP_9: return XY(1, 1);
        case EKeyCode::KEY_KP_1: return XY(-1, -1);
        case EKeyCode::KEY_KP_3: return XY(1, -1);
        default: return XY::Zero;
    }
}

void BoardKeys::Reset() {
    _laying = false;
    // Dropping the count is enough: entries of _held at or past _nbHeld are not read.
    _nbHeld = 0;
}

// Ctrl wins over Shift, and a pending Enter counts like Ctrl: Enter followed by Shift and an arrow
// lays a bridge and sets no mark. The pending Enter is spent here whatever the outcome, so it
// serves one direction.
BoardKeyAction BoardKeys::_Point(const XY& direction, int modifiers) {
    BoardKeyAction action;
    action.direction = direction;
    const bool ctrl = (modifiers & engine::KEY_MOD_CTRL) != 0, shift = (modifiers & engine::KEY_MOD_SHIFT) != 0;
    action.kind = _laying || ctrl ? BOARD_KEY_LAY : shift ? BOARD_KEY_MARK : BOARD_KEY_MOVE;
    _laying = false;
    return action;
}

BoardKeyAction BoardKeys::OnKey(EKeyCode key, bool pressed, int modifiers, int nbDirections) {
    const bool eight = nbDirections == 8;
    const XY direction = DirectionOf(key);
    if (IsArrow(key)) {
        if (pressed) {
            // Two arrows at right angles make a diagonal where the board has them.
            for (int i = 0; i < _nbHeld && eight; ++i) {
                const XY other = DirectionOf(_held[i].key);
                // The dot product is 0 only at right angles: left (-1, 0) and up (0, 1) give 0 and
                // combine to (-1, 1), while left and right give -1 and are passed over.
                if (other.x * direction.x + other.y * direction.y != 0) continue;
                // Both arrows are flagged as used, so that neither acts again by itself when it is
                // released.
                _held[i].used = true;
                if (_nbHeld < 4) _held[_nbHeld++] = Held{key, modifiers | _held[i].modifiers, true};
                return _Point(XY(direction.x + other.x, direction.y + other.y), modifiers | _held[i].modifiers);
            }
            if (!eight) return _Point(direction, modifiers);
            if (_nbHeld < 4) _held[_nbHeld++] = Held{key, modifiers, false};
            return {};
        }
        for (int i = 0; i < _nbHeld; ++i) {
            if (_held[i].key != key) continue;
            // Copied before the shift below overwrites its slot. The modifiers are those of the
            // press, so letting go of Ctrl just before the arrow still lays a bridge.
            const Held held = _held[i];
            for (int j = i + 1; j < _nbHeld; ++j) _held[j - 1] = _held[j];
            --_nbHeld;
            if (eight && !held.used) return _Point(direction, held.modifiers);
            break;
        }
        return {};
    }
    if (!pressed) return {};
    if (direction != XY::Zero) {
        // The keypad's corners only where bridges run diagonally.
        if (!eight && direction.x != 0 && direction.y != 0) return {};
        return _Point(direction, modifiers);
    }
    const bool ctrl = (modifiers & engine::KEY_MOD_CTRL) != 0;
    const bool shift = (modifiers & engine::KEY_MOD_SHIFT) != 0;
    BoardKeyAction action;
    if (key == EKeyCode::KEY_ENTER) {
        // A second Enter takes the first one back.
        _laying = !_laying;
        return action;
    }
    // Modifier keys alone keep a pending Enter; any other key drops it.
    if (key == EKeyCode::KEY_SHIFT || key == EKeyCode::KEY_CTRL || key == EKeyCode::KEY_ALT) return action;
    _laying = false;
    if (key >= EKeyCode::KEY_1 && key <= EKeyCode::KEY_9 && !ctrl) {
        action.kind = BOARD_KEY_JUMP;
        // Relies on the digit keys being consecutive in EKeyCode: KEY_4 gives 4.
        action.number = int(key) - int(EKeyCode::KEY_0);
    } else if (key == EKeyCode::KEY_H && !ctrl) {
        action.kind = BOARD_KEY_HINT;
    } else if (key == EKeyCode::KEY_R && !ctrl) {
        action.kind = BOARD_KEY_RESTART;
    } else if (key == EKeyCode::KEY_Z) {
        action.kind = shift ? BOARD_KEY_REDO : BOARD_KEY_UNDO;
    } else if (key == EKeyCode::KEY_Y) {
        action.kind = BOARD_KEY_REDO;
    } else if (key == EKeyCode::KEY_N && !ctrl) {
        action.kind = BOARD_KEY_NEXT;
    }
    return action;
}

namespace BoardCursor {

Island* First(Grid& grid) {
    const XY size = grid.GetConfig().size;
    // Cells are numbered row by row and y grows upwards, so the scan starts at the last row to
    // meet the top one first.
    for (int y = size.y - 1; y >= 0; --y) {
        for (int x = 0; x < size.x; ++x) {
            Island* island = grid.GetIsland(x + y * size.x);
            if (island != nullptr && island->value > 0) return island;
        }
    }
    return nullptr;
}

Island* Step(Grid& grid, const XY& from, const XY& direction) {
    if (direction == XY::Zero) return nullptr;
    const LevelConfig& config = grid.GetConfig();
    const float length = std::sqrt(float(direction.x * direction.x + direction.y * direction.y));
    const float dx = float(direction.x) / length, dy = float(direction.y) / length;
    // tan of the sector's half angle, a hair wide so that a bearing on its edge counts.
    const float spread = (config.nbDirections == 8 ? 0.41421356f : 1.0f) + 1e-4f;
    Island* best = nullptr;
    float bestScore = 0;
    for (int i = 0; i < grid.GetNbCells(); ++i) {
        Island* island = grid.GetIsland(i);
        if (island == nullptr || island->value <= 0 || island->pos == from) continue;
        // The offset is split into its part along the direction and its distance from that line.
        // Going right from (0, 0), an island at (3, 0) scores 3 and one at (2, 1) scores 2 + 2 * 1
        // = 4, so the farther one straight ahead is chosen.
        const float ox = float(island->pos.x - from.x), oy = float(island->pos.y - from.y);
        const float along = ox * dx + oy * dy;
        const float across = std::fabs(ox * dy - oy * dx);
        if (along <= 0 || across > along * spread) continue;
        // Off the line costs twice as much as along it: the island straight ahead wins over a
        // slightly nearer one to the side.
        const float score = along + 2 * across;
        if (best == nullptr || score < bestScore) {
            best = island;
            bestScore = score;
        }
    }
    return best;
}

Island* Nearest(Grid& grid, const XY& from, int number) {
    Island* best = nullptr;
    int bestDistance = 0;
    for (int i = 0; i < grid.GetNbCells(); ++i) {
        Island* island = grid.GetIsland(i);
        if (island == nullptr || island->value != number || island->pos == from) continue;
        const int ox = island->pos.x - from.x, oy = island->pos.y - from.y;
        // Squared distances order the islands just as real ones do, without a root.
        const int distance = ox * ox + oy * oy;
        if (best == nullptr || distance < bestDistance) {
            best = island;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace BoardCursor
