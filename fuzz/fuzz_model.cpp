// Arbitrary level data and taps through the puzzle model: nothing may crash, overflow or hang.
// Bytes: width, height, bridges, directions, a tap count, taps (two cells each), then the level's
// integers as signed bytes (so that cells outside the grid and odd counts come up often).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/Log.h"
#include "game/model/Grid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (engine::SetLogToStderr(false), true);
    (void)quiet;
    if (size < 5) return 0;
    const int width = data[0] % 16, height = data[1] % 17;
    const int bridges = 1 + data[2] % 4;
    const int directions = (data[3] & 1) ? 8 : 4;
    const int taps = data[4] % 32;
    size_t pos = 5;
    std::vector<XY> tapCells;
    for (int t = 0; t < taps && pos + 4 <= size; ++t, pos += 4) {
        tapCells.emplace_back(static_cast<int8_t>(data[pos]), static_cast<int8_t>(data[pos + 1]));
        tapCells.emplace_back(static_cast<int8_t>(data[pos + 2]), static_cast<int8_t>(data[pos + 3]));
    }
    std::vector<int> values;
    for (; pos < size; ++pos) values.push_back(static_cast<int8_t>(data[pos]));

    Grid grid;
    grid.ManualInit(LevelConfig(XY(width, height), bridges, directions), values);
    for (size_t t = 0; t + 1 < tapCells.size(); t += 2) {
        Island* a = grid.GetIsland(tapCells[t]);
        Island* b = grid.GetIsland(tapCells[t + 1]);
        if (a && grid.GetConnectionPossibility(a, b, true) != CONNECTION_CROSSING) grid.CyclePair(a, b);
        if (a) grid.FindFirstExistingIslandInDirection(a->pos, grid.GetConfig().DirFromIndex(static_cast<int>(t) % directions));
    }
    grid.IsCompleted();
    XY m1, m2;
    grid.FindPlayerMistake(m1, m2);
    std::vector<Island*> group;
    grid.FindSmallestIsolatedIsland(group);
    std::vector<XY> cells;
    bool solved = false;
    for (int step = 0; step < 64; ++step) {
        grid.ResolveOneStep(solved, &cells);
        if (!grid.ResolveOneStep(solved, nullptr)) break;
    }
    for (int i = 0; i < grid.GetNbCells(); ++i) {
        for (const Bridge& b : grid.GetIsland(i)->currentBridges) {
            float angle = 0;
            b.GetLengthAndAngle(angle);
        }
    }
    Grid copy(grid);
    copy.IsCompleted();
    grid.ClearBridges(true);
    return 0;
}
