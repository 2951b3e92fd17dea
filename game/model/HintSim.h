#pragma once
// A fast stand-in for the game's hint solver, step for step the same deductions and tie-breaks,
// used by the generator to sift candidates before the game's own Grid confirms them.
#include <cstdint>
#include <vector>

#include "game/model/Level.h"

namespace levelgen {

struct StepStats {
    bool solved = false;     // every island finished and the player's bridges equal the solution
    int steps = 0;           // steps applied
    int plusOneSteps = 0;    // steps after which the island was still unfinished
    int twoOnesGuards = 0;   // steps taken while a pair of ones was refused to keep the grid connected
    int fullSteps = 0;       // steps that finished their island
};

class HintSim {
public:
    explicit HintSim(const Level& level);
    StepStats SolveFromEmpty(int maxSteps = 2000);
    // After a run that stopped short: the cells of the islands still missing bridges.
    std::vector<int> UnfinishedCells() const;

private:
    struct PB {
        int other;
        int count;
    };
    struct Pending {
        int from, to, n;
    };
    int _Dir(int from, int to) const;  // direction index from cell to cell, -1 when not aligned
    int _PlayerCountInDir(int cell, int dir) const;
    bool _Crosses(int a, int b) const;
    // The class of a bridge's line: 1 horizontal, 2 vertical, 4 and 8 the two diagonals.
    static int _LineClass(int dx, int dy);
    void _Occupy(int a, int b);
    int _Sum(int cell) const;
    bool _IsFullyBridged(int a, int b) const;
    bool _AllNeighborsAreSolved(std::vector<int>& group, int x) const;
    // Returns false when no step was found; solved set as the game's call does.
    bool _Step(bool& solved, int& fullChoices, bool& guarded, int& island);

    int _w, _h, _maxB, _nd;
    std::vector<int> _value;
    std::vector<std::vector<PB>> _player;
    std::vector<int> _scratch;
    // Where the player's bridges run, for the crossing test in the length of the candidate: for
    // each cell the classes of the bridges passing over it, and for each point where four cells
    // meet the diagonals passing through it. Two bridges that cross (they join islands with no
    // island between) meet at such a point inside both, on lines of different classes.
    // The player's bridges of each cell by direction (cell * 8 + direction): a bridge always joins
    // the first island in its direction, so a direction holds one bridge at most.
    std::vector<int> _inDir;
    std::vector<uint8_t> _onCell;
    std::vector<uint8_t> _onCorner;
    Level _level;
};

}  // namespace levelgen
