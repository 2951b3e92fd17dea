// The program: builds the game object and hands it to the engine's start entry.
//   spanwise [--headless] [--frames N] [--size WxH] [--screenshot FILE] [--bench-frames N]
//            [--safe-insets L,T,R,B] [--showcase] [--bench-scene] [--instant] [--level PACK:LEVEL]
//            [--report-frames] [--draw-every-frame] [--version] [-h | --help]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Application.h"
#include "engine/platform/FileUtils.h"
#include "engine/base/Log.h"
#include "framework/save/kvSaveLegacy.h"
#include "game/model/PackTable.h"
#include "game/board/GMGame.h"
#include "game/SpanGame.h"
#include "src/Autoplay.h"
#include "src/CrashReport.h"
#include "src/DesktopHost.h"
#include "src/OnlineSwitches.h"
#ifdef SPANWISE_HAVE_DESKTOP
#include "engine/desktop/DesktopBackend.h"
#include "samples/showcase/Showcase.h"
#endif

namespace {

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
    // Starts on this level instead of the main menu (-1: not asked for).
    int levelPack = -1;
    int level = -1;
};

void PrintUsage() {
    std::fprintf(stderr,
                 "usage: spanwise [--headless] [--frames N] [--size WxH] [--screenshot FILE] [--bench-frames N]\n"
                 "                [--safe-insets L,T,R,B] [--showcase] [--bench-scene] [--instant]\n"
                 "                [--level PACK:LEVEL] [--report-frames] [--draw-every-frame] [--version] [-h | --help]\n%s",
                 OnlineSwitches::Usage());
}

// --help, -h and --version are answered before anything else starts. True when one was given.
bool AnswerInfoOptions(int argc, char** argv, int& code) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--version") {
            std::printf("spanwise %s\n", SPANWISE_VERSION);
            code = 0;
            return true;
        }
        if (arg == "--help" || arg == "-h") {
            std::printf(
                "spanwise: the bridges puzzle game.\n"
                "usage: spanwise [options]\n"
                "  --headless            run without a window (frames stepped in memory, nothing drawn on screen)\n"
                "  --frames N            stop after N frames (default: run until the window is closed)\n"
                "  --size WxH            window size in pixels, kept exactly (default: a phone shape fitted to the display)\n"
                "  --screenshot FILE     write the last frame to FILE as a PNG (with --frames, default 1 frame)\n"
                "  --bench-frames N      draw N frames as fast as possible and print frame-time figures\n"
                "  --safe-insets L,T,R,B pretend the screen has notches of these sizes (pixels)\n"
                "  --showcase            show the engine showcase instead of the game\n"
                "  --bench-scene         show the sprite benchmark scene (with --bench-frames: measure it)\n"
                "  --instant             run as the instant application\n"
                "  --level PACK:LEVEL    start on this level (both counted from 0) instead of the main menu\n"
                "  --report-frames       print, once a second, the frames drawn and skipped and the CPU time used\n"
                "  --draw-every-frame    draw every frame, changed or not (to compare with drawing on change)\n"
                "  --autoplay            play every level headless through the touch path, one process per pack\n"
                "  --packs A-B           with --autoplay: only packs A to B (ids 0 to 17)\n"
                "  --threads N           with --autoplay: at most N packs at once (default: one per core)\n"
                "  --version             print the version and exit\n"
                "  -h, --help            print this help and exit\n"
                "%s"
                "environment:\n"
                "  SPANWISE_RESOURCES    the resources folder (default: resources/ next to the program,\n"
                "                        or share/spanwise/resources under its install prefix)\n"
                "  SPANWISE_DATA_DIR     where progress is saved (default: $XDG_DATA_HOME/spanwise or\n"
                "                        ~/.local/share/spanwise)\n",
                OnlineSwitches::Help());
            code = 0;
            return true;
        }
    }
    return false;
}

// The folder of the running program, ending with "/"; "" when it cannot be told.
std::string ProgramFolder() {
    std::vector<char> path(4096);
    ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (n <= 0) return "";
    std::string exe(path.data(), size_t(n));
    return exe.substr(0, exe.find_last_of('/') + 1);
}

// The resources are found where the program is, so a build, an installed copy or a moved folder
// all run: SPANWISE_RESOURCES when set, else resources/ beside the program, else the install
// prefix's share/spanwise/resources. A folder counts when it holds the file "version".
bool FindResources() {
    std::vector<std::string> searched;
    const char* asked = std::getenv("SPANWISE_RESOURCES");
    if (asked && *asked) {
        searched.push_back(asked);
    } else {
        std::string folder = ProgramFolder();
        searched.push_back(folder + "resources");
        searched.push_back(folder + "../share/spanwise/resources");
    }
    engine::FileUtils& files = engine::FileUtils::Get();
    for (const std::string& candidate : searched) {
        if (files.IsDirectoryExist(candidate) && files.IsFileExist(candidate + "/version")) {
            files.SetResourceRoot(candidate);
            return true;
        }
    }
    std::string list;
    for (const std::string& candidate : searched) list += (list.empty() ? "" : ", ") + candidate;
    std::fprintf(stderr, "spanwise: no resources folder found; searched %s\n", list.c_str());
    std::fprintf(stderr, "set SPANWISE_RESOURCES to the folder that holds the game's resources\n");
    return false;
}

// One game per progress folder: a second one would overwrite the first one's progress.
bool LockProgressFolder(kvSaveFolderLock& lock) {
    std::string folder = engine::FileUtils::Get().GetWritablePath();
    if (lock.Acquire(folder)) return true;
    std::fprintf(stderr, "spanwise: the game is already running (its progress folder %s is in use)\n",
                 folder.c_str());
    return false;
}

// Reads an integer option value; false when it is missing or not a whole number.
bool ReadInt(int argc, char** argv, int& i, int& out) {
    if (i + 1 >= argc) {
        return false;
    }
    char* end = nullptr;
    long value = std::strtol(argv[i + 1], &end, 10);
    if (end == argv[i + 1] || *end != '\0' || value < 0 || value > 1000000000L) {
        return false;
    }
    out = static_cast<int>(value);
    ++i;
    return true;
}

bool ReadString(int argc, char** argv, int& i, std::string& out) {
    if (i + 1 >= argc || argv[i + 1][0] == '\0') {
        return false;
    }
    out = argv[++i];
    return true;
}

// "WxH" with both sides between 1 and 16384 pixels.
bool ReadSize(int argc, char** argv, int& i, int& width, int& height) {
    std::string text;
    if (!ReadString(argc, argv, i, text)) {
        return false;
    }
    int w = 0, h = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%dx%d%c", &w, &h, &tail) != 2 || w < 1 || h < 1 || w > 16384 || h > 16384) {
        return false;
    }
    width = w;
    height = h;
    return true;
}

// "PACK:LEVEL", both counted from 0.
bool ReadLevel(int argc, char** argv, int& i, int& pack, int& level) {
    std::string text;
    if (!ReadString(argc, argv, i, text)) {
        return false;
    }
    char* end = nullptr;
    long p = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != ':' || p < 0 || p > 1000) {
        return false;
    }
    const char* rest = end + 1;
    long l = std::strtol(rest, &end, 10);
    if (end == rest || *end != '\0' || l < 0 || l > 100000) {
        return false;
    }
    // Refused here with a reason: the board would otherwise open an empty grid under a made-up number.
    if (p >= PackTable::NB_PACKS || l >= PackTable::Get(int(p)).nbLevels) {
        if (p >= PackTable::NB_PACKS) {
            std::fprintf(stderr, "no pack %ld: packs are 0 to %d\n", p, PackTable::NB_PACKS - 1);
        } else {
            std::fprintf(stderr, "no level %ld in pack %ld: its levels are 0 to %d\n", l, p,
                         PackTable::Get(int(p)).nbLevels - 1);
        }
        return false;
    }
    pack = int(p);
    level = int(l);
    return true;
}

bool ReadInsets(int argc, char** argv, int& i, float insets[4]) {
    std::string text;
    if (!ReadString(argc, argv, i, text)) {
        return false;
    }
    float v[4];
    char tail = 0;
    if (std::sscanf(text.c_str(), "%f,%f,%f,%f%c", &v[0], &v[1], &v[2], &v[3], &tail) != 4) {
        return false;
    }
    for (int k = 0; k < 4; ++k) {
        if (!(v[k] >= 0 && v[k] <= 16384)) {
            return false;
        }
        insets[k] = v[k];
    }
    return true;
}

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool ok = true;
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--frames") {
            ok = ReadInt(argc, argv, i, options.frames);
        } else if (arg == "--size") {
            ok = ReadSize(argc, argv, i, options.width, options.height);
            options.sizeGiven = true;
        } else if (arg == "--screenshot") {
            ok = ReadString(argc, argv, i, options.screenshot);
        } else if (arg == "--bench-frames") {
            ok = ReadInt(argc, argv, i, options.benchFrames) && options.benchFrames > 0;
        } else if (arg == "--safe-insets") {
            ok = ReadInsets(argc, argv, i, options.insets);
        } else if (arg == "--showcase") {
            options.showcase = true;
        } else if (arg == "--bench-scene") {
            options.benchScene = true;
        } else if (arg == "--level") {
            ok = ReadLevel(argc, argv, i, options.levelPack, options.level);
        } else if (arg == "--instant") {
            options.instant = true;
        } else if (arg == "--report-frames") {
            options.reportFrames = true;
        } else if (arg == "--draw-every-frame") {
            options.drawEveryFrame = true;
        } else if (OnlineSwitches::Parse(argc, argv, i, ok)) {
            // the online stand-ins' switches
        } else {
            std::fprintf(stderr, "unknown option %s\n", arg.c_str());
            return false;
        }
        if (!ok) {
            std::fprintf(stderr, "bad value for %s\n", arg.c_str());
            return false;
        }
    }
    return true;
}

// The program plays the host activity's part: it answers the game's platform messages and, as the
// host does at start, tells the game its cache folder, version name and whether it is instant.
std::unique_ptr<DesktopHost> StartDesktopHost(const Options& options) {
    auto host = std::make_unique<DesktopHost>(engine::FileUtils::Get().GetWritablePath());
    host->Install();
    host->SendStartMessages(SPANWISE_VERSION, options.instant);
    return host;
}

// The game itself, with the desktop as its host; the progress is saved on the way out.
int RunSpanGame(const Options& options, const engine::BackendOptions& backend) {
    OnlineSwitches::Install();
    SpanGame game(nullptr);
    if (options.levelPack >= 0) {
        GMGame::_id_pack = options.levelPack;
        GMGame::_id_level = options.level;
        game._startingGameMode = SpanGame::GAMEMODE_GAME;
    }
    std::unique_ptr<DesktopHost> host = StartDesktopHost(options);
    int code = engine::RunApplication(game, backend);
    game.Term();
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    int code = 0;
    if (AnswerInfoOptions(argc, argv, code)) return code;
    if (IsAutoplay(argc, argv)) return FindResources() ? RunAutoplay(argc, argv) : 1;
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        PrintUsage();
        return 2;
    }
    crashreport::Install(SPANWISE_VERSION);
    engine::LogLevelled(engine::LogLevel::Debug, "main", "starting the game");
    if (!FindResources()) return 1;

    engine::BackendOptions backend;
    backend.title = "Spanwise";
    backend.frames = options.frames;
    backend.width = options.width;
    backend.height = options.height;
    backend.drawEveryFrame = options.drawEveryFrame;
#ifdef SPANWISE_HAVE_DESKTOP
    if (!options.headless) {
        engine::DesktopOptions desktop;
        for (int k = 0; k < 4; ++k) desktop.insets[k] = options.insets[k];
        desktop.screenshotPath = options.screenshot;
        desktop.reportFrames = options.reportFrames;
        // A size asked for is kept exactly (screenshots, measurements); the default fits the display.
        desktop.fitToDisplay = !options.sizeGiven && options.benchFrames < 0;
        if (!options.screenshot.empty() && backend.frames < 0) backend.frames = 1;
        if (options.benchFrames > 0) {
            desktop.bench = true;
            backend.frames = options.benchFrames;
        }
        backend.createBackend = engine::DesktopBackend::Factory(desktop);
    }
#endif
    if (!options.screenshot.empty() && backend.frames == 0) {
        std::fprintf(stderr, "--screenshot needs at least one frame\n");
        return 2;
    }
    if (options.headless && (!options.screenshot.empty() || options.benchFrames > 0)) {
        std::fprintf(stderr, "--screenshot and --bench-frames need the window\n");
        return 2;
    }

    std::unique_ptr<engine::Application> app;
#ifdef SPANWISE_HAVE_DESKTOP
    if (options.showcase || options.benchScene) {
        app = std::make_unique<engine::ShowcaseApp>(options.benchScene);
    }
#endif
    if (app) {
        return engine::RunApplication(*app, backend);
    }
    kvSaveFolderLock lock;
    if (!LockProgressFolder(lock)) return 1;
    return RunSpanGame(options, backend);
}
