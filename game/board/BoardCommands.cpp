/*
 * Adds the console commands that open a level, solve the board or show a hint. Each handler
 * returns the text of its answer, errors included, and reaches the play mode through GMGame.
 */
#include "game/board/BoardCommands.h"

#include <cstdio>
#include <string>
#include <vector>

#include "framework/core/kvConsole.h"
#include "game/board/GMGame.h"
#include "game/model/PackTable.h"

namespace {

using Args = std::vector<std::string>;

// Accepts a whole number and nothing after it: "12" fills one field and passes, "12x" also fills
// tail and is refused. On failure `out` is left alone.
bool ReadNumber(const std::string& text, int& out) {
    int value = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%d%c", &value, &tail) != 1) return false;
    out = value;
    return true;
}

// "level PACK LEVEL" or "level PACK:LEVEL" (the overlay's prompt has no colon key).
std::string Level(const Args& args) {
    Args words = args;
    if (words.size() == 1) {
        size_t colon = words[0].find(':');
        // "3:14" becomes "3" and "14"; a single word without a colon falls through to the usage
        // text.
        if (colon != std::string::npos) words = {words[0].substr(0, colon), words[0].substr(colon + 1)};
    }
    int pack = -1, level = -1;
    if (words.size() != 2 || !ReadNumber(words[0], pack) || !ReadNumber(words[1], level)) {
        return "usage: level PACK LEVEL (both from 0)";
    }
    if (pack < 0 || pack >= PackTable::NB_PACKS) return "no pack " + words[0];
    // Looks the pack up only after its index was found in range.
    if (level < 0 || level >= PackTable::Get(pack).nbLevels) return "no level " + words[1] + " in pack " + words[0];
    GMGame::LaunchLevel(pack, level);
    return "opening level " + std::to_string(level) + " of pack " + std::to_string(pack);
}

std::string Solve(const Args&) {
    // A refused solve gets the same answer as having no play mode.
    if (GMGame::Get == nullptr || !GMGame::Get->DEBUG_Solve()) return "no level being played";
    return "solved";
}

std::string Hint(const Args&) {
    if (GMGame::Get == nullptr) return "no level being played";
    return GMGame::Get->DEBUG_Hint();
}

}  // namespace

void AddBoardCommands(kvConsole& console) {
    console.AddCommand("level", "level PACK LEVEL: opens that level (both from 0)", Level);
    console.AddCommand("solve", "solve: the board is given its solution", Solve);
    console.AddCommand("hint", "hint: shows the next hint and says why", Hint);
}
