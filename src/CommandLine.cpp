/*
 * Turns the program's arguments into an Options value, and prints the usage and help texts from
 * the same table rows. Parse looks each argument up with Find, takes the next argument as its
 * value where the row names one, and passes the pair to ReadGameOption or OnlineSwitches::Apply
 * according to the row's reader. The value readers check the whole text before they store
 * anything, and return false when it is bad. Usage and Help walk the table in its own order, so a
 * row's position decides where it is printed.
 */
#include "src/CommandLine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/model/PackTable.h"
#include "game/model/PuzzleId.h"
#include "src/OnlineSwitches.h"

namespace CommandLine {
namespace {

// The online rows share this text as their section, and Help prints it once as a heading above the
// run of them.
constexpr const char* ONLINE_SECTION = "online stand-ins (to reach every path of the ads and the cloud by hand)";
// The help's option column: "  " then the name and argument padded to this width.
constexpr size_t HELP_COLUMN = 21;
// Counted without the newline: a line of exactly 100 characters is still allowed.
constexpr size_t USAGE_WIDTH = 100;

// Whole numbers from 0 to 10^9.
bool ReadCount(const char* text, int& out) {
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    // With no digits end stays at text, and with trailing characters it stops before the
    // terminator, so both an empty text and "12x" are refused. A number too large for long comes
    // back as LONG_MAX, which is also over the limit, so the cast to int below cannot overflow.
    if (end == text || *end != '\0' || value < 0 || value > 1000000000L) return false;
    out = static_cast<int>(value);
    return true;
}

// "WxH" with both sides between 1 and 16384 pixels.
bool ReadSize(const char* text, int& width, int& height) {
    int w = 0, h = 0;
    char tail = 0;
    // The extra %c catches anything after the height: "800x600" fills two fields and passes,
    // "800x600p" fills three and is refused. The caller's width and height are written only after
    // every check.
    if (std::sscanf(text, "%dx%d%c", &w, &h, &tail) != 2 || w < 1 || h < 1 || w > 16384 || h > 16384) return false;
    width = w;
    height = h;
    return true;
}

// "PACK:LEVEL", both counted from 0.
bool ReadLevel(const char* text, int& pack, int& level) {
    char* end = nullptr;
    long p = std::strtol(text, &end, 10);
    // The pack number must stop right at the colon. The bound of 1000 here and of 100000 below
    // only keep the numbers small enough for int; the real limits come from the catalogue further
    // down.
    if (end == text || *end != ':' || p < 0 || p > 1000) return false;
    const char* rest = end + 1;
    long l = std::strtol(rest, &end, 10);
    if (end == rest || *end != '\0' || l < 0 || l > 100000) return false;
    // Refused here with a reason: the board would otherwise open an empty grid under a made-up number.
    if (p >= PackTable::NB_PACKS) {
        std::fprintf(stderr, "no pack %ld: packs are 0 to %d\n", p, PackTable::NB_PACKS - 1);
        return false;
    }
    // The pack is already known to be in the table, so it can be used to look up the number of
    // levels. Keep this check after the one above.
    if (l >= PackTable::Get(int(p)).nbLevels) {
        std::fprintf(stderr, "no level %ld in pack %ld: its levels are 0 to %d\n", l, p,
                     PackTable::Get(int(p)).nbLevels - 1);
        return false;
    }
    pack = int(p);
    level = int(l);
    return true;
}

bool ReadInsets(const char* text, float insets[4]) {
    float v[4];
    char tail = 0;
    // The order is left, top, right, bottom, as the option's argument name L,T,R,B says. A fifth
    // field read into tail means trailing text, so "0,80,0,40" passes and "0,80,0,40,5" does not.
    if (std::sscanf(text, "%f,%f,%f,%f%c", &v[0], &v[1], &v[2], &v[3], &tail) != 4) return false;
    for (int k = 0; k < 4; ++k) {
        // Written as a negated range because every comparison with NaN is false: "nan", which %f
        // can read, is refused here, while a test for v < 0 or v > 16384 would let it through.
        if (!(v[k] >= 0 && v[k] <= 16384)) return false;
    }
    // Copied only once all four have passed, so a bad last value leaves the earlier insets as they
    // were.
    for (int k = 0; k < 4; ++k) insets[k] = v[k];
    return true;
}

// A puzzle ID that reads and has exactly one solution; refused with the reason, never opened as an
// empty or ambiguous board.
bool ReadPuzzle(const char* text, Options& o) {
    PuzzleBoard parsed;
    std::string error;
    // On failure the options are untouched and the reason goes to stderr; Parse then adds its own
    // "bad value" line.
    if (!ParsePuzzleId(text, parsed, error)) {
        std::fprintf(stderr, "puzzle ID refused: %s\n", error.c_str());
        return false;
    }
    o.puzzleGiven = true;
    o.puzzleConfig = parsed.config;
    o.puzzleSolution = parsed.solution;
    return true;
}

// A game option's value (null for a switch) into the options; false when it is bad.
bool ReadGameOption(const std::string& name, const char* value, Options& o) {
    // Expects the table's main name, not an alias, and a non-null value for each option that has
    // an argument. Parse ensures both, which is why the branches below use value without testing
    // it.
    if (name == "--headless") {
        o.headless = true;
    } else if (name == "--frames") {
        return ReadCount(value, o.frames);
    } else if (name == "--size") {
        o.sizeGiven = true;
        return ReadSize(value, o.width, o.height);
    } else if (name == "--screenshot") {
        o.screenshot = value;
    } else if (name == "--bench-frames") {
        // Zero is refused here although ReadCount accepts it, since a benchmark needs at least one
        // frame; --frames 0 does pass.
        return ReadCount(value, o.benchFrames) && o.benchFrames > 0;
    } else if (name == "--safe-insets") {
        return ReadInsets(value, o.insets);
    } else if (name == "--showcase") {
        o.showcase = true;
    } else if (name == "--bench-scene") {
        o.benchScene = true;
    } else if (name == "--instant") {
        o.instant = true;
    } else if (name == "--level") {
        return ReadLevel(value, o.levelPack, o.level);
    } else if (name == "--puzzle") {
        return ReadPuzzle(value, o);
    } else if (name == "--report-frames") {
        o.reportFrames = true;
    } else if (name == "--draw-every-frame") {
        o.drawEveryFrame = true;
    } else if (name == "--console") {
        o.console = true;
    } else if (name == "--debug-overlay") {
        o.debugOverlay = true;
    } else if (name == "--script") {
        o.script = value;
    } else if (name == "--ui-dump") {
        o.uiDump = value;
    } else {
        // Reached when a row is marked GAME but has no branch above; Parse would report it as a
        // bad value. A new GAME row therefore needs a branch here as well as its line in the
        // table.
        return false;
    }
    return true;
}

// The option as Help lists it: "-h, --help" with an alias, "--frames N" with an argument.
std::string Term(const Option& option) {
    std::string term = option.alias != nullptr ? std::string(option.alias) + ", " + option.name : option.name;
    if (option.argument != nullptr) term += std::string(" ") + option.argument;
    return term;
}

// The option as the usage line shows it: "[-h | --help]" or "[--frames N]".
std::string Bracketed(const Option& option) {
    std::string text = "[";
    if (option.alias != nullptr) text += std::string(option.alias) + " | ";
    text += option.name;
    if (option.argument != nullptr) text += std::string(" ") + option.argument;
    return text + "]";
}

// `words` after `head`, wrapped before USAGE_WIDTH with continuation lines indented to `indent`.
std::string Wrapped(const std::string& head, const std::vector<std::string>& words, size_t indent) {
    // text gathers the whole result while line holds just the current output line, whose length
    // decides the wrapping.
    std::string text = head, line = head;
    for (const std::string& word : words) {
        // The 1 is the space before the word: on a line of 90 characters a word of 9 still fits
        // (100), a word of 10 starts a new line. The second test keeps a word from being wrapped
        // when the line is no longer than the indentation, as with the 15 characters of "usage:
        // spanwise", whose first option stays beside it.
        if (line.size() + 1 + word.size() > USAGE_WIDTH && line.size() > indent) {
            text += "\n" + std::string(indent, ' ');
            line = std::string(indent, ' ');
        } else {
            text += " ";
            line += " ";
        }
        text += word;
        line += word;
    }
    return text + "\n";
}

}  // namespace

// Built on the first call and never changed afterwards, so the pointers Find returns stay valid.
// Each row gives name, alias, argument, help, reader and section. Rows of one section must stay
// together, or Help prints the heading again, and rows without a section belong before the others,
// or they would appear under the last heading.
const std::vector<Option>& Table() {
    using R = EReader;
    static const std::vector<Option> table = {
        {"--headless", nullptr, nullptr, "run without a window (frames stepped in memory, nothing drawn on screen)",
         R::GAME, nullptr},
        {"--frames", nullptr, "N", "stop after N frames (default: run until the window is closed)", R::GAME, nullptr},
        {"--size", nullptr, "WxH",
         "window size in pixels, kept exactly (default: a phone shape fitted to the display)", R::GAME, nullptr},
        {"--screenshot", nullptr, "FILE", "write the last frame to FILE as a PNG (with --frames, default 1 frame)",
         R::GAME, nullptr},
        {"--bench-frames", nullptr, "N", "draw N frames as fast as possible and print frame-time figures", R::GAME,
         nullptr},
        {"--safe-insets", nullptr, "L,T,R,B", "pretend the screen has notches of these sizes (pixels)", R::GAME,
         nullptr},
        {"--showcase", nullptr, nullptr, "show the engine showcase instead of the game", R::GAME, nullptr},
        {"--bench-scene", nullptr, nullptr, "show the sprite benchmark scene (with --bench-frames: measure it)",
         R::GAME, nullptr},
        {"--instant", nullptr, nullptr, "run as the instant application", R::GAME, nullptr},
        {"--level", nullptr, "PACK:LEVEL", "start on this level (both counted from 0) instead of the main menu",
         R::GAME, nullptr},
        {"--puzzle", nullptr, "ID",
         "start on the puzzle of this puzzle ID (the Bridges form of the open puzzle collection, such as 7x7m2:...)",
         R::GAME, nullptr},
        {"--report-frames", nullptr, nullptr,
         "print, once a second, the frames drawn and skipped and the CPU time used", R::GAME, nullptr},
        {"--draw-every-frame", nullptr, nullptr, "draw every frame, changed or not (to compare with drawing on change)",
         R::GAME, nullptr},
        {"--console", nullptr, nullptr, "read developer commands from standard input (try: help)", R::GAME, nullptr},
        {"--debug-overlay", nullptr, nullptr, "start with the developer overlay shown (F12 shows and hides it)",
         R::GAME, nullptr},
        {"--script", nullptr, "FILE",
         "run the steps of FILE (size, insets, tap, drag, key, wait, frames, until, shot, dump, level, quit)",
         R::GAME, nullptr},
        {"--ui-dump", nullptr, "FILE",
         "write the visible scene as JSON to FILE at the end of the run (after --frames, default 60, or --script)",
         R::GAME, nullptr},
        {"--autoplay", nullptr, nullptr, "play every level headless through the touch path, one process per pack",
         R::AUTOPLAY, nullptr},
        {"--packs", nullptr, "A-B", "with --autoplay: only packs A to B (ids 0 to 17)", R::AUTOPLAY, nullptr},
        {"--threads", nullptr, "N", "with --autoplay: at most N packs at once (default: one per core)", R::AUTOPLAY,
         nullptr},
        {"--autoplay-folder", nullptr, "DIR", "with --autoplay: play in DIR/pack-N, keeping each pack's progress file (default: a private "
         "temporary folder, removed at the end)",
         R::AUTOPLAY, nullptr},
        {"--autoplay-pack", nullptr, "N", "with --autoplay: play pack N in this process (how the packs are started)",
         R::AUTOPLAY, nullptr},
        {"--version", nullptr, nullptr, "print the version and exit", R::INFO, nullptr},
        {"--help", "-h", nullptr, "print this help and exit", R::INFO, nullptr},
        {"--online", nullptr, "FILE", "a scenario file (see framework/online/kvOnlineScenario.h)", R::ONLINE,
         ONLINE_SECTION},
        {"--ads-fail", nullptr, "CODE", "every ad load fails with this SDK error (a number or a name: NoFill ...)",
         R::ONLINE, ONLINE_SECTION},
        {"--ads-show-fail", nullptr, "CODE", "every show fails with this error", R::ONLINE, ONLINE_SECTION},
        {"--ads-delay", nullptr, "SECONDS", "how long a load takes", R::ONLINE, ONLINE_SECTION},
        {"--ads-card", nullptr, "SECONDS", "how long the house card stays up", R::ONLINE, ONLINE_SECTION},
        {"--ads-never-close", nullptr, nullptr, "the card goes away but the ad never reports its close", R::ONLINE,
         ONLINE_SECTION},
        {"--cloud-dir", nullptr, "DIR", "the snapshot folder (profiles given the same one share their cloud)",
         R::ONLINE, ONLINE_SECTION},
        {"--cloud-delay", nullptr, "MS", "added before every cloud step", R::ONLINE, ONLINE_SECTION},
        {"--cloud-sign-in", nullptr, "ok|fail|cancel", "how signing in ends", R::ONLINE, ONLINE_SECTION},
        {"--cloud-fail-read", nullptr, "N", "the next N snapshot reads fail", R::ONLINE, ONLINE_SECTION},
        {"--cloud-fail-commit", nullptr, "N", "the next N snapshot commits fail", R::ONLINE, ONLINE_SECTION},
        {"--cloud-empty-first", nullptr, nullptr, "the first read finds an empty snapshot", R::ONLINE,
         ONLINE_SECTION},
        {"--cloud-connect", nullptr, nullptr, "signs in at start, as for a player who signed in before", R::ONLINE,
         ONLINE_SECTION},
    };
    return table;
}

// Compares the whole argument, so "--frames=10" is not found: a value has to be an argument of its
// own.
const Option* Find(const std::string& arg) {
    for (const Option& option : Table()) {
        if (arg == option.name || (option.alias != nullptr && arg == option.alias)) return &option;
    }
    return nullptr;
}

bool Parse(int argc, char** argv, Options& options) {
    // Starts at 1 to skip the program's name. Reading stops at the first bad option, and whatever
    // was stored before it stays in options.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const Option* option = Find(arg);
        // The autoplay's options mean nothing to the game itself.
        if (option == nullptr || option->reader == EReader::AUTOPLAY) {
            std::fprintf(stderr, "unknown option %s\n", arg.c_str());
            return false;
        }
        // These do nothing here, so they may stand beside other options without being refused as
        // unknown.
        if (option->reader == EReader::INFO) continue;
        const char* value = nullptr;
        bool ok = true;
        if (option->argument != nullptr) {
            // A value is the next argument, never an empty one.
            ok = i + 1 < argc && argv[i + 1][0] != '\0';
            // Moving i past the value keeps it from being looked up as an option: in "--frames 10
            // --headless" the 10 is used up here and the loop goes on with --headless. A value
            // that begins with dashes is taken as it stands.
            if (ok) value = argv[++i];
        }
        if (ok) {
            // The row's own name is passed on instead of the typed text, so an alias reaches the
            // readers under its main name. value is null here just for switches.
            ok = option->reader == EReader::ONLINE ? OnlineSwitches::Apply(option->name, value)
                                                   : ReadGameOption(option->name, value, options);
        }
        // Also reached when the value is missing or empty, in which case neither reader was
        // called.
        if (!ok) {
            std::fprintf(stderr, "bad value for %s\n", arg.c_str());
            return false;
        }
    }
    return true;
}

std::string Usage() {
    std::vector<std::string> program, autoplay;
    for (const Option& option : Table()) {
        if (option.reader == EReader::AUTOPLAY) {
            // --autoplay itself is left out of the list because the head of the second usage line
            // already spells it.
            if (std::strcmp(option.name, "--autoplay") != 0) autoplay.push_back(Bracketed(option));
        } else {
            program.push_back(Bracketed(option));
        }
    }
    // 16 is the length of "usage: spanwise" plus a space, so continuation lines start under the
    // first option; the second head is padded with seven spaces to match.
    return Wrapped("usage: spanwise", program, 16) + Wrapped("       spanwise --autoplay", autoplay, 16);
}

std::string Help() {
    std::string text = "spanwise: the bridges puzzle game.\nusage: spanwise [options]\n";
    const char* section = nullptr;
    for (const Option& option : Table()) {
        // The null test comes first because strcmp needs two real strings. Comparing the text
        // means that equal headings held at different addresses still count as one section.
        if (option.section != nullptr && (section == nullptr || std::strcmp(section, option.section) != 0)) {
            text += std::string(option.section) + ":\n";
        }
        section = option.section;
        // Help texts line up after 2 + 21 + 1 characters: "--frames N" has 10, so 12 spaces follow
        // it, and "--safe-insets L,T,R,B" has exactly 21 and gets one. The length test below also
        // keeps the unsigned subtraction from wrapping round for longer terms.
        const std::string term = Term(option);
        // Past the column the text follows after two spaces, as the manual page's writer reads it.
        text += "  " + term + (term.size() <= HELP_COLUMN ? std::string(HELP_COLUMN - term.size() + 1, ' ') : "  ") +
                option.help + "\n";
    }
    text +=
        "environment:\n"
        "  SPANWISE_RESOURCES    the resources folder (default: resources/ next to the program,\n"
        "                        or share/spanwise/resources under its install prefix)\n"
        "  SPANWISE_DATA_DIR     where progress is saved (default: $XDG_DATA_HOME/spanwise or\n"
        "                        ~/.local/share/spanwise)\n";
    return text;
}

}  // namespace CommandLine
