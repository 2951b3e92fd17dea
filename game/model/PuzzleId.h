#pragma once
// Puzzle IDs in the open puzzle collection's Bridges form: parameters ("7x7m2": width x height,
// then m and the bridge limit), a colon, then the board row by row, a digit (or A = 10, B = 11,
// ...) for an island and a letter a..z for a run of 1..26 empty cells. The eight-direction rules
// have an ID of our own: "D8" after the parameters ("7x7m2D8:..."), which that program does not know.
#include <string>
#include <vector>

#include "game/model/LevelConfig.h"

class Grid;

struct PuzzleBoard {
    LevelConfig config;
    // Each cell's island number (x + y * width, y counted from the bottom row up as in every grid
    // of the game), 0 for water; the ID's first row is the top one, y = height - 1.
    std::vector<int> cellValues;
    std::vector<int> solution;    // x1, y1, x2, y2, count per pair: what Grid::ManualInit lays
};

// Reads the ID and proves that the puzzle has exactly one solution. False with a message for the
// player saying which: the ID does not parse, asks for rules we do not have (named), or the
// puzzle has no solution or several.
bool ParsePuzzleId(const std::string& id, PuzzleBoard& out, std::string& error);

// Reads the ID only: config and cellValues of out; the solution is left empty.
bool ReadPuzzleId(const std::string& id, PuzzleBoard& out, std::string& error);

// The ID of a board of island numbers; empty when a number cannot be written (over 35).
std::string FormatPuzzleId(const LevelConfig& config, const std::vector<int>& cellValues);
// The ID of a loaded level (the islands' numbers of the grid).
std::string FormatPuzzleId(const Grid& grid);
