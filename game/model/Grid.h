#pragma once
// The state of one puzzle: a record per cell, the solution's bridges and the player's.
#include <memory>
#include <vector>

#include "game/model/HintSolver.h"
#include "game/model/Island.h"
#include "game/model/LevelConfig.h"

enum EConnectionPossibility {
    CONNECTION_OK = 0,
    CONNECTION_NOT_ALIGNED = 1,
    CONNECTION_CROSSING = 2,
    CONNECTION_TWO_ONES = 3,  // allowed to the player; the solver treats it with care
};

// One pair of the solution as a player builds it: dragged from `from` to `to`, `count` times.
struct SolutionMove {
    XY from;
    XY to;
    int count = 0;
};

class Grid {
public:
    Grid();
    ~Grid();
    // Copies re-point every bridge at the copy's own records.
    Grid(const Grid& other);
    Grid& operator=(const Grid& other);
    Grid(Grid&& other) noexcept;
    Grid& operator=(Grid&& other) noexcept;

    void Term();
    void Init(const LevelConfig& config);
    // values holds nbBridges groups (x1, y1, x2, y2, count) of the solution.
    void ManualInit(const LevelConfig& config, const int* values, int nbBridges);
    // Same from a level's integers; a trailing partial group is ignored.
    void ManualInit(const LevelConfig& config, const std::vector<int>& values);
    void _AddBridgeSolved(XY a, XY b, int n);

    const LevelConfig& GetConfig() const { return _config; }
    int GetNbCells() const { return static_cast<int>(_islands.size()); }
    bool IsInside(const XY& cell) const;
    // Flat index x + y * width; null outside the array (no log).
    Island* GetIsland(int index);
    const Island* GetIsland(int index) const;
    // Cells outside the grid log "invalid GetIsland(%d/%d,%d/%d)" and yield null.
    Island* GetIsland(const XY& cell);
    const Island* GetIsland(const XY& cell) const;
    Island* GetIsland(int x, int y) { return GetIsland(XY(x, y)); }
    const Island* GetIsland(int x, int y) const { return GetIsland(XY(x, y)); }

    // Bridges tested are this grid's; a and b may be records of another grid of the same size.
    int GetConnectionPossibility(const Island* a, const Island* b, bool current) const;
    // Nearest island from start along direction, start excluded; null when the walk leaves the grid.
    Island* FindFirstExistingIslandInDirection(XY start, XY direction);
    const Island* FindFirstExistingIslandInDirection(XY start, XY direction) const;

    // Both sides of the player's tap on (a, b); returns a's new count.
    // `otherSide`, when given, receives b's own answer, which a sound grid makes the same.
    int CyclePair(Island* a, Island* b, int* otherSide = nullptr);
    void ClearBridges(bool alsoSolution);
    bool IsCompleted() const;
    bool FindPlayerMistake(XY& outA, XY& outB) const;
    bool FindSmallestIsolatedIsland(std::vector<Island*>& out);
    // Every pair of the solution once, from its end with the smaller key, in scan order: the
    // moves that, each played `count` times on an empty board, complete the level.
    std::vector<SolutionMove> GetSolutionMoves() const;

    // The hint solver. cells null: apply the step to the player's bridges; cells given: leave the
    // grid alone and return the island then its neighbours.
    bool ResolveOneStep(bool& solved, std::vector<XY>* cells);
    // The hint of the play mode: one step with the rule that gives it. The classic rules are
    // ResolveOneStep's (cells only, no moves); the full rules finish every puzzle with one solution.
    bool FindHint(bool& solved, HintStep& step, EHintRules rules = HINT_RULES_FULL);
    // Lays a step's moves on the player's bridges, as ResolveOneStep's applying mode does.
    void ApplyHint(const HintStep& step);
    // Called on a scratch grid: each cell's value becomes what the source island still needs.
    int CopyRemoveBridgesUpdateValues(const Grid& source);
    bool _IsFullyBridged(const XY& a, const XY& b);
    bool _AllNeighborsAreSolved(std::vector<Island*>& group, Island* island);
    void _AddConnectionToBridgeNoUpdate(const XY& a, const XY& b, int n);

private:
    struct Segment {
        XY from, to;
        int minX, maxX, minY, maxY;
    };
    void _CopyFrom(const Grid& other);
    static bool _Crosses(const XY& a, const XY& b, const XY& c, const XY& o);
    static bool _CrossesExact(const XY& a, const XY& b, const XY& c, const XY& o);
    // The player's bridges as segments, one per copy, in the order the crossing scan meets them.
    void _CollectPlayerSegments(std::vector<Segment>& out) const;
    // GetConnectionPossibility over segments collected beforehand; the caller may already know that
    // the two cells are aligned.
    int _ConnectionPossibility(const Island& a, const Island& b, const std::vector<Segment>& segments,
                               bool knownAligned) const;

    std::vector<Island> _islands;
    LevelConfig _config;
    int _width = 0;
    int _height = 0;

    // Reused between queries so that they allocate nothing once warm.
    std::unique_ptr<Grid> _scratch;
    std::unique_ptr<HintSolver> _hintSolver;
    std::vector<int> _work1;
    std::vector<int> _work2;
    std::vector<Island*> _workIslands;
    std::vector<Segment> _workSegments;
    std::vector<signed char> _workPairs;
};
