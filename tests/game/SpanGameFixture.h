#pragma once
// The game object launched on the headless backend, with the progress in a folder of its own and
// every sound it starts recorded. Frames let background decoding finish first, as the wall time
// of a real frame would.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestFolders.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/FreshStart.h"
#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/headless/HeadlessBackend.h"
#include "game/board/GMGame.h"
#include "game/menus/GMMainMenu.h"
#include "game/SpanGame.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SpanGameRun.h"

// Every sound the game starts, by file.
class RecordingAudio : public engine::AudioBackend {
public:
    explicit RecordingAudio(std::vector<std::string>* played) : _played(played) {}
    bool Preload(const std::string&) override { return true; }
    bool Play(int, const std::string& path, bool, float) override {
        _played->push_back(path);
        return true;
    }
    void SetVolume(int, float) override {}
    void Pause(int) override {}
    void Resume(int) override {}
    void Stop(int) override {}
    void Uncache(const std::string&) override {}
    void UncacheAll() override {}

private:
    std::vector<std::string>* _played;
};

// The game, with every UI message it is given kept in order.
class RecordingSpanGame : public SpanGame {
public:
    RecordingSpanGame() : SpanGame(nullptr) {}
    bool UICallback(const std::string& message, kvUIType type) override {
        heard.push_back(message);
        return SpanGame::UICallback(message, type);
    }
    std::vector<std::string> heard;
};

class SpanGameFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(_folder.Made());
        _writable = _folder.Path();
        UseFiles();
    }
    void TearDown() override {
        _run.Stop();
        engine::FreshStart();
    }
    // The resources and the progress folder, as the program sets them before the game starts.
    void UseFiles() {
        engine::FileUtils::Get().SetResourceRoot(SPANWISE_RESOURCE_DIR);
        engine::FileUtils::Get().SetWritablePath(_writable);
    }
    // A stand-in image in the texture cache under the name the game asks for, and under the file's
    // path when the resources ship that image, since the cache keys a shipped file by its path.
    void FakeTexture(const std::string& name, int width = 64, int height = 16) {
        engine::Texture2D* texture = engine::Texture2D::CreateSolid(width, height, {200, 40, 40, 255});
        for (const std::string& key : {name, engine::FileUtils::Get().FullPathForFilename(name)}) {
            if (key.empty()) continue;
            engine::TextureCache::Get().AddTexture(texture, key);
        }
    }
    // The game on the main menu (no level played yet), every sound it starts recorded. `renderer`
    // draws the frames when given (the test keeps it alive); else the backend's own.
    void Launch(int width = 720, int height = 1280, engine::Renderer* renderer = nullptr) {
        UseFiles();
        engine::AudioEngine::SetBackend(std::make_unique<RecordingAudio>(&played));
        harness::RunOptions options;
        options.width = width;
        options.height = height;
        options.renderer = renderer;
        options.decodeBetweenFrames = true;
        options.drawEveryFrame = _drawEveryFrame;
        ASSERT_TRUE(_run.StartGame(std::make_unique<RecordingSpanGame>(), options));
        _backend = _run.Backend();
        game = static_cast<RecordingSpanGame*>(&_run.Game());
    }
    // The game ended as the program ends it; the files stay for a look or the next launch.
    void Stop() {
        _run.Stop();
        _backend = nullptr;
        game = nullptr;
    }
    // Background decoding finishes between frames, as the wall time of a real frame allows.
    void Frame() { _run.Frame(); }
    // Frames until a game mode is in the scene; false when none came.
    bool RunToGameMode(int maxFrames = 600) {
        return _run.FramesUntil([this] { return game->GetCurGameMode() != nullptr; }, maxFrames);
    }
    GMMainMenu* Menu() const { return dynamic_cast<GMMainMenu*>(game->GetCurGameMode()); }
    // The loading screen from the switch's first frame and one content a frame, for tests of how it
    // looks while loading (a quick start shows it briefly or not at all). Before the first frame.
    void ShowLoadingAtOnce() {
        game->_loadingScreenDelay = 0;
        game->_contentLoader._frameBudget = 0;
    }

    ScopedTempFolder _folder{"spangame"};
    // Draws frames that changed nothing too (tests that hold each frame's drawing to a reference).
    bool _drawEveryFrame = false;
    ScopedFilePaths _paths;
    // The progress folder the next launch uses.
    std::string _writable;
    std::vector<std::string> played;
    engine::LogCapture log;
    harness::SpanGameRun _run;
    engine::HeadlessBackend* _backend = nullptr;
    RecordingSpanGame* game = nullptr;
};

// The most common name for the fixture in the game's own tests.
using SpanGameTest = SpanGameFixture;
