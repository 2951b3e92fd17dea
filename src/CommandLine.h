#pragma once
// The program's command line. One table holds every option with its argument's name and a
// one-line description; the parser, the usage line and --help (and through it the manual page)
// are all made from it, so they cannot disagree.
#include <string>
#include <vector>

#include "game/model/LevelConfig.h"

namespace CommandLine {

struct Options {
    bool headless = false;
    int frames = -1;
    int width = 720;  // a phone held upright
    int height = 1280;
    std::string screenshot;
    int benchFrames = -1;
    float insets[4] = {0, 0, 0, 0};
    bool sizeGiven = false;
    bool showcase = false;
    bool benchScene = false;
    bool instant = false;  // run as the instant application
    bool reportFrames = false;
    bool drawEveryFrame = false;
    bool console = false;       // developer commands read from standard input
    bool debugOverlay = false;  // the developer overlay shown from the start
    std::string script;  // steps to run (src/UIScript.h)
    std::string uiDump;  // the visible scene written as JSON at the end of the run
    // Starts on this level instead of the main menu (-1: not asked for).
    int levelPack = -1;
    int level = -1;
    // Starts on the puzzle of a puzzle ID (--puzzle), read and proved unique while parsing.
    bool puzzleGiven = false;
    LevelConfig puzzleConfig;
    std::vector<int> puzzleSolution;
};

// Who reads an option.
enum class EReader {
    GAME,      // Parse, into Options
    ONLINE,    // Parse, into the online stand-ins (OnlineSwitches)
    AUTOPLAY,  // the autoplay's own parser, once --autoplay is on the line
    INFO,      // answered before anything starts (--version, --help)
};

struct Option {
    const char* name;      // "--frames"
    const char* alias;     // another spelling ("-h"), or null
    const char* argument;  // the value's name ("N"), null for a switch
    const char* help;      // one line
    EReader reader;
    // The heading --help puts the option under; null for the program's own list.
    const char* section;
};

const std::vector<Option>& Table();
// The option spelt `arg` (name or alias), or null.
const Option* Find(const std::string& arg);

// Reads the game's and the online stand-ins' options. Prints "unknown option %s" or "bad value
// for %s" (and for a level outside the catalogue, which one; for a puzzle ID, why it is refused)
// to stderr and returns false.
bool Parse(int argc, char** argv, Options& options);

// "usage: spanwise [--headless] ...", wrapped, with the autoplay's form on a line of its own.
std::string Usage();
// What --help prints: a line on the program, one line per option, the environment it reads.
std::string Help();

}  // namespace CommandLine
