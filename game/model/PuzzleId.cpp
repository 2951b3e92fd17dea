/*
 * Reads a puzzle ID into a board, writes a board back as an ID, and checks that a read puzzle has
 * a single solution. ReadPuzzleId parses the parameters, checks size and rules, then expands the
 * board text; ParsePuzzleId runs it first and passes the result to the solution counter. Both
 * directions flip the rows with the same formula, so a change to one must be made in the other.
 * Reading reports failure as false with a message, writing as an empty string.
 */
#include "game/model/PuzzleId.h"

#include <cctype>

#include "game/model/Grid.h"
#include "game/model/HintSolver.h"

namespace {

// The boards we can show and solve stay well below this.
const int kMinSide = 3;
const int kMaxSide = 40;
const int kMaxNumber = 35;  // 'Z'

bool ReadNumber(const std::string& s, size_t& at, int& out) {
    // The cast matters because isdigit is undefined for negative char values, which pasted
    // non-ASCII text can produce.
    if (at >= s.size() || !std::isdigit(static_cast<unsigned char>(s[at]))) return false;
    long v = 0;
    while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at]))) {
        v = v * 10 + (s[at++] - '0');
        // Stopping here keeps v far from overflow however many digits follow. On failure the
        // position may already have moved.
        if (v > 100000) return false;
    }
    out = static_cast<int>(v);
    return true;
}

bool Fail(std::string& error, const std::string& message) {
    error = message;
    return false;
}

}  // namespace

bool ReadPuzzleId(const std::string& idIn, PuzzleBoard& out, std::string& error) {
    out = PuzzleBoard();
    // Pasted text often carries blanks or a line feed around the ID.
    const size_t first = idIn.find_first_not_of(" \t\r\n");
    const size_t last = idIn.find_last_not_of(" \t\r\n");
    // Blank input gives npos, which becomes an empty string and fails at the colon test.
    const std::string id = first == std::string::npos ? std::string() : idIn.substr(first, last - first + 1);
    const size_t colon = id.find(':');
    if (colon == std::string::npos) return Fail(error, "not a puzzle ID: no ':' between the parameters and the board");
    const std::string params = id.substr(0, colon);
    const std::string board = id.substr(colon + 1);
    size_t at = 0;
    int w = 0, h = 0;
    if (!ReadNumber(params, at, w)) return Fail(error, "not a puzzle ID: it must start with the size, such as 7x7");
    // A single number means a square board: "7:" is read as 7 by 7.
    h = w;
    if (at < params.size() && params[at] == 'x') {
        ++at;
        if (!ReadNumber(params, at, h)) return Fail(error, "not a puzzle ID: the size has no height");
    }
    int maxBridges = 2, directions = 4;
    bool noLoops = false;
    while (at < params.size()) {
        const char c = params[at++];
        int value = 0;
        if (c == 'L') {
            // Only noted here and refused after the loop, so a malformed parameter is reported
            // before an unsupported rule.
            noLoops = true;
        } else if (c == 'm' || c == 'i' || c == 'e' || c == 'd' || c == 'D') {
            // All five letters must carry a number, but only those of 'm' and 'D' are kept; the
            // others are read and dropped.
            if (!ReadNumber(params, at, value)) {
                return Fail(error, std::string("not a puzzle ID: '") + c + "' in the parameters needs a number");
            }
            if (c == 'm') maxBridges = value;
            if (c == 'D') directions = value;
        } else {
            return Fail(error, std::string("not a puzzle ID: unknown parameter '") + c + "'");
        }
    }
    // Checked before any cell is stored: ReadNumber lets sides up to 100000 through, while this
    // caps the board at 1600 cells.
    if (w < kMinSide || h < kMinSide || w > kMaxSide || h > kMaxSide) {
        return Fail(error, "not a puzzle ID: the size must be from 3x3 to 40x40");
    }
    if (maxBridges != 2 && maxBridges != 3) {
        return Fail(error, "rule not supported: a bridge limit of " + std::to_string(maxBridges) +
                               " (this game plays with 2 or 3)");
    }
    if (noLoops) return Fail(error, "rule not supported: no loops (this game allows loops)");
    if (directions != 4 && directions != 8) {
        return Fail(error, "rule not supported: " + std::to_string(directions) + " directions (4 or 8)");
    }
    std::vector<int> cells;
    cells.reserve(static_cast<size_t>(w) * h);
    const size_t total = static_cast<size_t>(w) * h;
    for (char c : board) {
        if (c >= 'a' && c <= 'z') {
            // A letter stands for its place in the alphabet, so 'c' adds three water cells. '0' is
            // not accepted as water.
            cells.insert(cells.end(), static_cast<size_t>(c - 'a' + 1), 0);
        } else if (c >= '1' && c <= '9') {
            cells.push_back(c - '0');
        } else if (c >= 'A' && c <= 'Z') {
            cells.push_back(c - 'A' + 10);
        } else {
            return Fail(error, std::string("not a puzzle ID: unexpected character '") + c + "' in the board");
        }
        // Testing inside the loop stops a long text early, at most 26 cells past the total.
        if (cells.size() > total) return Fail(error, "not a puzzle ID: the board is longer than its size");
    }
    if (cells.size() < total) return Fail(error, "not a puzzle ID: the board is shorter than its size");
    out.config = LevelConfig(XY(w, h), maxBridges, directions);
    // An ID lists the rows from the top of the board down; our grids count rows from the bottom
    // up, as the renderer draws them, so the board looks the same in both programs.
    out.cellValues.assign(total, 0);
    // On a 7x7 board the first character's cell, c = 0, lands at 0 + 6 * 7 = 42, the start of the
    // top row, and c = 48 lands at 6.
    for (size_t c = 0; c < total; ++c) out.cellValues[c % w + (h - 1 - c / w) * static_cast<size_t>(w)] = cells[c];
    return true;
}

bool ParsePuzzleId(const std::string& id, PuzzleBoard& out, std::string& error) {
    if (!ReadPuzzleId(id, out, error)) return false;
    // Two solutions are enough to show that a puzzle is not unique, so no higher count is needed.
    const SolutionCount count = CountPuzzleSolutions(out.config, out.cellValues, 2);
    // Tested before the counts, since an unfinished search proves neither zero nor one solution.
    // From here on a failure leaves config and cellValues filled but solution empty.
    if (count.aborted) return Fail(error, "puzzle too hard to check: no answer within the search limit");
    if (count.solutions == 0) return Fail(error, "puzzle has no solution");
    if (count.solutions > 1) return Fail(error, "puzzle has more than one solution");
    out.solution = count.first;
    return true;
}

std::string FormatPuzzleId(const LevelConfig& config, const std::vector<int>& cellValues) {
    std::string id = std::to_string(config.size.x) + "x" + std::to_string(config.size.y) + "m" +
                     std::to_string(config.maxBridges);
    // Four directions are the reader's default, so only eight are written.
    if (config.nbDirections == 8) id += "D8";
    id += ':';
    int run = 0;
    const size_t total = static_cast<size_t>(std::max(config.size.x, 0)) * std::max(config.size.y, 0);
    // At least 1, so that the divisions below are defined even for an empty size.
    const size_t w = static_cast<size_t>(std::max(config.size.x, 1));
    // Runs one step past the last cell so that a run of water at the end is still written.
    for (size_t c = 0; c <= total; ++c) {
        // Rows from the top down (see ReadPuzzleId).
        const size_t cell = c < total ? c % w + (total / w - 1 - c / w) * w : total;
        // Cells beyond a short cellValues count as water.
        const int v = cell < total && cell < cellValues.size() ? cellValues[cell] : 0;
        if (c < total && v <= 0) {
            ++run;
            continue;
        }
        // Long runs are split: 30 empty cells become 'z' for 26 and 'd' for the remaining 4.
        for (; run > 0; run -= 26) id += static_cast<char>('a' + std::min(run, 26) - 1);
        run = 0;
        if (c == total) break;
        if (v > kMaxNumber) return std::string();
        // 7 is written as '7' and 12 as 'A' + 2 = 'C'.
        id += static_cast<char>(v < 10 ? '0' + v : 'A' + v - 10);
    }
    return id;
}

std::string FormatPuzzleId(const Grid& grid) {
    std::vector<int> values(static_cast<size_t>(grid.GetNbCells()));
    for (int c = 0; c < grid.GetNbCells(); ++c) values[c] = grid.GetIsland(c)->value;
    return FormatPuzzleId(grid.GetConfig(), values);
}
