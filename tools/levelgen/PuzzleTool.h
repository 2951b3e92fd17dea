#pragma once
// The level tool's puzzle-ID commands: solving an ID and writing a shipped level's ID.
#include <cstdint>
#include <cstdio>
#include <string>

#include "game/model/HintSolver.h"
#include "game/model/PuzzleId.h"

namespace levelgen {

// What the full hint solver does from the empty board of a puzzle.
struct HintRun {
    bool finished = false;  // every island complete
    int steps = 0;
    int placed = 0;         // bridges laid (each parallel bridge counted)
    int total = 0;          // bridges the puzzle needs
    int wrong = 0;          // laid bridges the solution does not have (when a solution is given)
    double seconds = 0;     // time spent in the hint steps
    double slowest = 0;     // the longest step, in seconds
    int byRule[HINT_RULE_COUNT] = {};
};
// solution: x1, y1, x2, y2, count per pair, or empty when unknown.
HintRun RunHintSolver(const PuzzleBoard& parsed, const std::vector<int>& solution, EHintRules rules = HINT_RULES_FULL,
                      int maxSteps = 10000);

// `spanwise-levels solve ID`: the solution one pair a line ("x1,y1 x2,y2 count"), "solutions: N",
// then the hint solver's result. Returns 0 for one solution, 2 otherwise.
int SolvePuzzle(const std::string& id, FILE* out = stdout, FILE* err = stderr);

// `spanwise-levels id PACK:LEVEL`: the ID of a shipped level. Returns 0 when the level exists.
int PrintLevelId(const std::string& dir, const std::string& packLevel, FILE* out = stdout, FILE* err = stderr);

// `spanwise-levels hintrun FILE`: the full and the classic hint solvers over a file of IDs, one a
// line; prints the figures. Returns 0 when the full solver finishes every puzzle with one solution
// and lays no wrong bridge.
int HintRunFile(const std::string& path, FILE* out = stdout);

// `spanwise-levels hintrun --random N [--seed S]`: the same over N random puzzles with one solution
// (random grown solutions of every rule variant, 7x7 to 15x15, kept when the complete solver finds
// no other), whatever the classic rules make of them.
int HintRunRandom(int count, uint64_t seed, FILE* out = stdout);

}  // namespace levelgen
