// The program: builds the game object and hands it to the engine's start entry.
//   spanwise [--headless] [--frames N] [--size WxH] [--screenshot FILE] [--bench-frames N]
//            [--safe-insets L,T,R,B] [--showcase] [--bench-scene] [--instant] [--level PACK:LEVEL]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine/Application.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "game/screens/GMGame.h"
#include "game/screens/SpanGame.h"
#include "src/DesktopHost.h"
#include "src/OnlineSwitches.h"
#ifdef SPANWISE_HAVE_DESKTOP
#include "engine/desktop/DesktopBackend.h"
#include "engine/desktop/Showcase.h"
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
    // Starts on this level instead of the main menu (-1: not asked for).
    int levelPack = -1;
    int level = -1;
};

void PrintUsage() {
    std::fprintf(stderr,
                 "usage: spanwise [--headless] [--frames N] [--size WxH] [--screenshot FILE] [--bench-frames N]\n"
                 "                [--safe-insets L,T,R,B] [--showcase] [--bench-scene] [--instant]\n"
                 "                [--level PACK:LEVEL]\n%s",
                 OnlineSwitches::Usage());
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
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        PrintUsage();
        return 2;
    }
    engine::LogLevelled(engine::LogLevel::Debug, "main", "starting the game");
    engine::FileUtils::Get().SetResourceRoot(SPANWISE_RESOURCE_DIR);

    engine::BackendOptions backend;
    backend.frames = options.frames;
    backend.width = options.width;
    backend.height = options.height;
#ifdef SPANWISE_HAVE_DESKTOP
    if (!options.headless) {
        engine::DesktopOptions desktop;
        for (int k = 0; k < 4; ++k) desktop.insets[k] = options.insets[k];
        desktop.screenshotPath = options.screenshot;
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
    return RunSpanGame(options, backend);
}
