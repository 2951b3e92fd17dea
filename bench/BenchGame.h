#pragma once
// The whole game on the headless backend for a benchmark: a fresh writable folder, the real
// contents, run up to its first game mode with the tutorial marked done.
#include <filesystem>
#include <memory>
#include <string>

#include "BenchResources.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"
#include "engine/headless/HeadlessBackend.h"
#include "game/board/GMGame.h"
#include "game/progress/SaveLegacy.h"
#include "game/SpanGame.h"

class BenchGame {
public:
    static constexpr int WIDTH = 720;
    static constexpr int HEIGHT = 1280;

    // `renderer` draws the frames when given (it must outlive the run); else the backend's own.
    explicit BenchGame(const char* folderName, engine::Renderer* renderer = nullptr) {
        engine::SetLogToStderr(false);
        _folder = std::filesystem::temp_directory_path() / folderName;
        std::filesystem::create_directories(_folder);
        engine::FileUtils::Get().SetResourceRoot(BenchResourceRoot());
        engine::FileUtils::Get().SetWritablePath(_folder.string() + "/");
        engine::Director::Get().Reset();
        engine::BackendOptions options;
        options.width = WIDTH;
        options.height = HEIGHT;
        backend = std::make_unique<engine::HeadlessBackend>(options, renderer);
        GMGame::_id_pack = -1;
        game = std::make_unique<SpanGame>(nullptr);
        backend->Start(*game);
        for (int i = 0; i < 600 && game->GetCurGameMode() == nullptr; ++i) Frame();
        if (game->_progress != nullptr) game->_progress->tutorialDone = true;
    }
    ~BenchGame() {
        backend->Shutdown();
        game->Term();
        game.reset();
        backend.reset();
        std::filesystem::remove_all(_folder);
    }
    BenchGame(const BenchGame&) = delete;
    BenchGame& operator=(const BenchGame&) = delete;

    void Frame() {
        engine::TextureCache::Get().WaitForAsyncDecodes();
        backend->Step(1.0f / 60.0f);
    }

    std::unique_ptr<engine::HeadlessBackend> backend;
    std::unique_ptr<SpanGame> game;

private:
    std::filesystem::path _folder;
};
