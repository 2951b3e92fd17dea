#pragma once
// A level as the generator and the checker see it: the grid size, the rule variant and the solution
// bridges, with the islands and the candidate bridges (pairs of islands that see each other) derived.
#include <cstdint>
#include <string>
#include <vector>

namespace levelgen {

struct Dir {
    int dx;
    int dy;
};

// Direction table of the game (index order matters for every tie-break).
Dir DirFromIndex(int nbDirections, int index);

struct SolBridge {
    int x1, y1, x2, y2, count;
};

struct Level {
    int w = 0;
    int h = 0;
    int maxBridges = 2;
    int nbDirections = 4;
    std::vector<SolBridge> bridges;

    int Cells() const { return w * h; }
    // Island numbers per cell (x + y * w), from the solution bridges.
    std::vector<int> Values() const;
};

// One pair of islands that can be joined: consecutive islands along a forward direction.
struct Edge {
    int a;  // island index (smaller cell key first)
    int b;
    int dir;  // forward direction index
};

// The puzzle seen from its island numbers only (what the player gets).
struct Puzzle {
    int w = 0, h = 0, maxBridges = 2, nbDirections = 4;
    std::vector<int> cellOf;   // island index -> cell
    std::vector<int> value;    // island index -> number
    std::vector<int> islandAt; // cell -> island index or -1
    std::vector<Edge> edges;
    std::vector<std::vector<int>> crossings;  // edge -> edges it crosses
    std::vector<std::vector<int>> incident;   // island -> edges

    static Puzzle FromValues(int w, int h, int maxBridges, int nbDirections, const std::vector<int>& cellValues);
    int Find(int a, int b) const;  // edge index joining islands a and b, -1 when none
};

// Segment test of the game: parallel never cross, both bounds inclusive.
bool SegmentsCross(double p1x, double p1y, double p2x, double p2y, double p3x, double p3y, double p4x, double p4y);

// Text form of a level line: x1,y1,x2,y2,count,... (no line feed).
std::string FormatLine(const Level& level);

// Strict reader for the checker: only decimal integers, a multiple of five. False with a reason.
bool ParseLine(const std::string& line, std::vector<int>& out, std::string& error);

// Canonical key of the island layout (cells and numbers) over the symmetries that keep the size,
// so a mirror or rotation of a level gives the same key.
std::string CanonicalKey(int w, int h, const std::vector<int>& cellValues);

// Rule check of a solution: cells inside, aligned pairs, counts in range, no island under a bridge,
// no crossing, no pair listed twice, every island connected. Empty string when sound.
std::string CheckRules(const Level& level);

}  // namespace levelgen
