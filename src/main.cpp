// The program: builds the game object and hands it to the engine's start entry.
//   spanwise [--headless] [--frames N]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/Application.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "src/BootGame.h"

namespace {

struct Options {
    bool headless = false;
    int frames = -1;
};

void PrintUsage() { std::fprintf(stderr, "usage: spanwise [--headless] [--frames N]\n"); }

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

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--frames") {
            if (!ReadInt(argc, argv, i, options.frames)) {
                return false;
            }
        } else {
            std::fprintf(stderr, "unknown option %s\n", arg.c_str());
            return false;
        }
    }
    return true;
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
    // No backend factory means the headless backend, the only one so far.

    BootGame game(nullptr);
    int code = engine::RunApplication(game, backend);
    game.Term();
    return code;
}
