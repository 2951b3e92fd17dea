// The program: builds the game object and hands it to the engine's start entry. Its options are
// the table in src/CommandLine.cpp (`spanwise --help` lists them).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Application.h"
#include "engine/platform/FileUtils.h"
#include "engine/base/Log.h"
#include "framework/core/kvConsole.h"
#include "framework/core/kvDebug.h"
#include "framework/save/kvSaveLegacy.h"
#include "game/SpanGame.h"
#include "game/board/GMGame.h"
#include "src/Autoplay.h"
#include "src/CommandLine.h"
#include "src/CrashReport.h"
#include "src/XdgPath.h"
#include "src/DesktopHost.h"
#include "src/OnlineSwitches.h"
#include "src/UIScript.h"
#include "engine/headless/HeadlessBackend.h"
#include "engine/headless/SoftwareRenderer.h"
#include "engine/platform/Director.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "framework/ui/kvInspector.h"
#ifdef SPANWISE_HAVE_DESKTOP
#include "engine/desktop/DesktopBackend.h"
#include "samples/showcase/Showcase.h"
#endif

namespace {

using CommandLine::Options;

void PrintUsage() { std::fputs(CommandLine::Usage().c_str(), stderr); }

// --help, -h and --version are answered before anything else starts. True when one was given.
bool AnswerInfoOptions(int argc, char** argv, int& code) {
    for (int i = 1; i < argc; ++i) {
        const CommandLine::Option* option = CommandLine::Find(argv[i]);
        if (option == nullptr || option->reader != CommandLine::EReader::INFO) continue;
        if (std::strcmp(option->name, "--version") == 0) {
            std::printf("spanwise %s\n", SPANWISE_VERSION);
        } else {
            std::fputs(CommandLine::Help().c_str(), stdout);
        }
        code = 0;
        return true;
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

// One game per progress folder: a second one would overwrite the first one's progress. Only a lock
// held by another live game means it is already running; a folder that cannot be used is named with
// its cause, and a file system without locks is only warned about. What writers killed mid-write
// left is removed once no other game can be writing.
bool LockProgressFolder(kvSaveFolderLock& lock) {
    std::string folder = engine::FileUtils::Get().GetWritablePath();
    switch (lock.Take(folder)) {
        case kvSaveFolderLock::Result::HELD:
            break;
        case kvSaveFolderLock::Result::UNSUPPORTED:
            std::fprintf(stderr, "spanwise: warning: %s; do not run two games on this folder at once\n",
                         lock.LastError().c_str());
            break;
        case kvSaveFolderLock::Result::IN_USE:
            std::fprintf(stderr, "spanwise: the game is already running (its progress folder %s is in use)\n",
                         folder.c_str());
            return false;
        case kvSaveFolderLock::Result::FAILED:
            std::fprintf(stderr, "spanwise: cannot use the progress folder %s (%s); set SPANWISE_DATA_DIR to a "
                         "folder the game may write to\n", folder.c_str(), lock.LastError().c_str());
            return false;
    }
    kvSaveFolderLock::RemoveLeftovers(folder);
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

// $XDG_CONFIG_HOME/spanwise/window (by default ~/.config/spanwise/window); "" without a home.
std::string WindowStatePath() { return XdgPath("XDG_CONFIG_HOME", ".config", "window"); }

// The steps of --script (and the dump of --ui-dump) with this program driving the frames: the
// window's frames as they come, or headless ones drawn by the software renderer so that `shot`
// has pixels.
int RunScripted(engine::Application& game, const Options& options, const engine::BackendOptions& backendOptions) {
    std::vector<UIScript::Step> steps;
    if (!options.script.empty()) {
        if (!UIScript::Load(options.script, steps)) return 2;
    } else {
        UIScript::Step frames;
        frames.verb = "frames";
        frames.args.push_back(std::to_string(options.frames >= 0 ? options.frames : 60));
        steps.push_back(frames);
    }
    engine::SoftwareRenderer software;
    std::unique_ptr<engine::Backend> backend;
    UIScript::Host host;
#ifdef SPANWISE_HAVE_DESKTOP
    if (backendOptions.createBackend) {
        backend = backendOptions.createBackend(backendOptions);
        auto* desktop = dynamic_cast<engine::DesktopBackend*>(backend.get());
        // Paced as the window's own loop is, so that loads finish in the frames a player waits.
        host.frame = [desktop](float dt) {
            const double start = desktop->GetTime();
            desktop->PollEvents();
            desktop->RunFrame(dt);
            desktop->WaitUntil(start + dt);
        };
        host.shot = [desktop](const std::string& path) {
            desktop->ScreenshotNextFrame(path);
            desktop->PollEvents();
            desktop->RunFrame(UIScript::Runner::FRAME_SECONDS);
            return desktop->GetExitCode() == 0;
        };
        host.resize = [desktop](int w, int h) { desktop->ResizeWindow(w, h); };
    }
#endif
    if (!backend) {
        auto headless = std::make_unique<engine::HeadlessBackend>(backendOptions, &software);
        engine::HeadlessBackend* h = headless.get();
        // Background decoding finishes between frames, as a real frame's wall time allows.
        host.frame = [h](float dt) {
            engine::TextureCache::Get().WaitForAsyncDecodes();
            h->Step(dt);
        };
        host.shot = [h, &software](const std::string& path) {
            engine::Director::Get().RequestRedraw();
            h->Step(UIScript::Runner::FRAME_SECONDS);
            engine::Image image;
            // The frames are opaque: their premultiplied pixels are the straight ones.
            return software.GetFrameWidth() > 0 &&
                   image.InitWithRawData(software.GetFramePixels().data(), software.GetFrameWidth(),
                                         software.GetFrameHeight()) &&
                   image.SaveToFile(std::filesystem::absolute(path).string());
        };
        host.resize = [h](int w, int ht) { h->DeliverFrameSize(w, ht); };
        backend = std::move(headless);
    }
    if (!backend || !backend->Start(game)) return 1;
    UIScript::Runner runner(*backend, host);
    int code = runner.Run(steps);
    if (code != 0) std::fprintf(stderr, "%s: %s\n", options.script.c_str(), runner.Error().c_str());
    if (code == 0 && !options.uiDump.empty() && !kvInspector::Dump(options.uiDump)) {
        std::fprintf(stderr, "could not write the ui dump %s\n", options.uiDump.c_str());
        code = 1;
    }
    backend->Shutdown();
    return code != 0 ? code : backend->GetExitCode();
}

// The game itself, with the desktop as its host; the progress is saved on the way out.
int RunSpanGame(const Options& options, const engine::BackendOptions& backend) {
    OnlineSwitches::Install();
    kvConsole::ReadStandardInput = options.console;
    kvDebug::ShowAtStart = options.debugOverlay;
    SpanGame game(nullptr);
    if (options.levelPack >= 0) game.StartAtLevel(options.levelPack, options.level);
    if (options.puzzleGiven) {
        OutsidePuzzle puzzle;
        puzzle.kind = PUZZLE_GIVEN;
        puzzle.config = options.puzzleConfig;
        puzzle.records = options.puzzleSolution;
        game.StartAtPuzzle(puzzle);
    }
    std::unique_ptr<DesktopHost> host = StartDesktopHost(options);
    const bool scripted = !options.script.empty() || !options.uiDump.empty();
    int code = scripted ? RunScripted(game, options, backend) : engine::RunApplication(game, backend);
    game.Term();
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    int code = 0;
    if (AnswerInfoOptions(argc, argv, code)) return code;
    if (IsAutoplay(argc, argv)) return FindResources() ? RunAutoplay(argc, argv) : 1;
    Options options;
    if (!CommandLine::Parse(argc, argv, options)) {
        PrintUsage();
        return 2;
    }
    crashreport::Install(SPANWISE_VERSION);
    engine::LogLevelled(engine::LogLevel::Debug, "main", "starting the game");
    if (!FindResources()) return 1;
    // Settled once: a relative SPANWISE_DATA_DIR names the same folder for the whole run.
    engine::FileUtils::Get().SetWritablePath(engine::FileUtils::Get().GetWritablePath());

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
        desktop.fitToDisplay = !options.sizeGiven && options.benchFrames < 0 && options.script.empty() &&
                               options.uiDump.empty();
        // A player's window comes back where it was left; a size asked for, a picture or a
        // measurement keeps to what it asked.
        if (desktop.fitToDisplay && options.screenshot.empty() && options.frames < 0)
            desktop.windowStateFile = WindowStatePath();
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
