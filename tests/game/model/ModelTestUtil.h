#pragma once
// Level fixtures shared by the model tests.
#include <vector>

#include "game/model/Grid.h"

namespace modeltest {

struct Link {
    int x1, y1, x2, y2, n;
};

inline std::vector<int> Flatten(const std::vector<Link>& links) {
    std::vector<int> v;
    for (const Link& l : links) v.insert(v.end(), {l.x1, l.y1, l.x2, l.y2, l.n});
    return v;
}

inline void Load(Grid& grid, const LevelConfig& config, const std::vector<Link>& solution) {
    grid.ManualInit(config, Flatten(solution));
}

// Lays the player's bridge (a, b) with count n, tapping both sides as the play mode does.
inline void Lay(Grid& grid, XY a, XY b, int n) {
    for (int i = 0; i < n; ++i) grid.CyclePair(grid.GetIsland(a), grid.GetIsland(b));
}

inline void LayAll(Grid& grid, const std::vector<Link>& links) {
    for (const Link& l : links) Lay(grid, XY(l.x1, l.y1), XY(l.x2, l.y2), l.n);
}

// The tutorial level, 7 x 7, 2 bridges, 4 directions.
inline LevelConfig TutorialConfig() { return LevelConfig(XY(7, 7), 2, 4); }
inline std::vector<Link> TutorialSolution() {
    return {{2, 0, 6, 0, 1}, {2, 0, 2, 2, 2}, {0, 2, 2, 2, 2}, {2, 2, 4, 2, 2}, {4, 2, 6, 2, 1},
            {2, 2, 2, 4, 2}, {2, 4, 5, 4, 2}, {5, 4, 5, 6, 2}, {5, 6, 2, 6, 1}};
}

// Player bridge count between two cells as seen from a's list (0 when none).
inline int PlayerCount(const Grid& grid, XY a, XY b) {
    const Island* A = grid.GetIsland(a);
    const Island* B = grid.GetIsland(b);
    if (!A || !B) return 0;
    const Bridge* bridge = A->GetBridgeWithGivenIsland(*B, true);
    return bridge ? bridge->count : 0;
}

}  // namespace modeltest
