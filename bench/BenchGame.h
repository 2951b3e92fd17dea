#pragma once
// The whole game on the headless harness for a benchmark: a fresh writable folder, the real
// contents, run up to its first game mode with the tutorial marked done.
#include <filesystem>
#include <string>

#include "BenchResources.h"
#include "engine/base/Log.h"
#include "game/SpanGame.h"
#include "game/progress/SaveLegacy.h"
#include "tests/support/SpanGameRun.h"

class BenchGame {
public:
    static constexpr int WIDTH = 720;
    static constexpr int HEIGHT = 1280;

    // `renderer` draws the frames when given (it must outlive the run); else the backend's own.
    explicit BenchGame(const char* folderName, engine::Renderer* renderer = nullptr) {
        engine::SetLogToStderr(false);
        _folder = std::filesystem::temp_directory_path() / folderName;
        std::filesystem::create_directories(_folder);
        harness::RunOptions options;
        options.width = WIDTH;
        options.height = HEIGHT;
        options.renderer = renderer;
        options.resourceRoot = BenchResourceRoot();
        options.writablePath = _folder.string() + "/";
        options.decodeBetweenFrames = true;
        _run.StartGame(options);
        backend = _run.Backend();
        game = &_run.Game();
        _run.FramesUntil([this] { return game->GetCurGameMode() != nullptr; }, 600);
        if (game->_progress != nullptr) game->_progress->tutorialDone = true;
    }
    ~BenchGame() {
        _run.Stop();
        std::filesystem::remove_all(_folder);
    }
    BenchGame(const BenchGame&) = delete;
    BenchGame& operator=(const BenchGame&) = delete;

    void Frame() { _run.Frame(); }

    engine::HeadlessBackend* backend = nullptr;
    SpanGame* game = nullptr;

private:
    harness::SpanGameRun _run;
    std::filesystem::path _folder;
};
