#pragma once
// The full hint solver: the deductions people use, each step naming its rule, and the exact
// solution count behind the puzzle IDs. It works on the islands and the pairs that can be joined
// (pairs of islands that see each other), with a lower and an upper bound on each pair's count.
#include <string>
#include <vector>

#include "game/model/LevelConfig.h"

class Grid;

// Which deduction gave a hint; the game turns it into a sentence.
enum EHintRule {
    HINT_RULE_NONE = 0,
    HINT_RULE_CLASSIC,             // the shipped levels' grading rules (one island and its neighbours)
    HINT_RULE_FULL_CAPACITY,       // what the island still needs equals what its neighbours can take
    HINT_RULE_NEIGHBOURS_FULL,     // e.g. a 4 with two neighbours: the limit to each of them
    HINT_RULE_EACH_NEIGHBOUR,      // e.g. a 3 with two neighbours: at least one to each
    HINT_RULE_AT_LEAST_ONE,        // the other neighbours cannot take it all: this one gets a bridge
    HINT_RULE_ISOLATION,           // a bridge elsewhere would close off a group
    HINT_RULE_LAST_LINK,           // the only way left between a group and the rest
    HINT_RULE_CONTRADICTION,       // the other choice leads to a contradiction a few steps on
    HINT_RULE_COUNT
};

// The text id of a rule's sentence ("HintRule..." in the text table).
const char* HintRuleTextId(EHintRule rule);

// Which deductions a hint may use: the classic set grades the shipped levels and must not change.
enum EHintRules { HINT_RULES_CLASSIC = 0, HINT_RULES_FULL = 1 };

struct HintMove {
    XY from;
    XY to;
    int count = 0;
};

struct HintStep {
    EHintRule rule = HINT_RULE_NONE;
    std::vector<XY> cells;        // the island first, then the others involved
    std::vector<HintMove> moves;  // bridges to add to the player's board
};

// Islands and joinable pairs of one puzzle, from its island numbers.
struct HintGraph {
    struct Edge {
        int a = 0, b = 0;  // islands, a first in scan order
    };
    LevelConfig config;
    std::vector<int> cellValues;           // per cell x + y * width: the island's number or 0
    std::vector<XY> pos;                   // island -> cell
    std::vector<int> need;                 // island -> number
    std::vector<int> islandAt;             // cell -> island, -1 for water
    std::vector<Edge> edges;
    std::vector<std::vector<int>> incident;   // island -> its edges, in direction order
    std::vector<std::vector<int>> crossings;  // edge -> the edges it crosses

    void Build(const LevelConfig& config, const std::vector<int>& cellValues);
    int EdgeBetween(int a, int b) const;  // -1 when the islands cannot be joined
    int Other(int e, int island) const { return edges[e].a == island ? edges[e].b : edges[e].a; }
};

struct HintBounds {
    std::vector<signed char> lo, hi;
    std::vector<signed char> why;  // per edge: the strongest rule that lowered hi
};

class HintSolver {
public:
    // One step from the player's bridges of the grid. False with solved = true when nothing is
    // left to place, false with solved = false when no deduction applies or the board does not
    // fit the puzzle (a bridge that no pair allows, a count over the limit).
    bool FindStep(const Grid& grid, bool& solved, HintStep& step);
    // Limits of the contradiction search (assumption depth); 0 turns it off.
    void SetSearchDepth(int depth) { _depth = depth; }

    // The graph of the last call, for the callers' own reports.
    const HintGraph& GetGraph() const { return _graph; }

private:
    bool _Prepare(const Grid& grid);
    bool _Step(HintBounds& b, HintStep& step);

    HintGraph _graph;
    std::vector<int> _signature;
    int _depth = 2;
};

// Exact count of a puzzle's solutions (islands' numbers, no crossing, all connected), stopping at
// limit. first receives the first solution's bridges (x1, y1, x2, y2, count per pair).
struct SolutionCount {
    int solutions = 0;
    bool aborted = false;  // the node budget ran out before the count was known
    std::vector<int> first;
};
SolutionCount CountPuzzleSolutions(const LevelConfig& config, const std::vector<int>& cellValues, int limit = 2,
                                   long nodeBudget = 2000000);
