#pragma once
// A launched game on the headless backend with one game mode that records its UI messages and
// resolution changes: the managers run as they do in the game, and input arrives as the engine
// delivers it (queued, then handed over at the start of the next frame).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/FreshStart.h"
#include "engine/render/TextureCache.h"
#include "framework/core/kvGame.h"
#include "framework/core/kvGameMode.h"
#include "tests/support/HeadlessRun.h"

namespace headless_game {

// Everything the modes and listeners of a test heard, in order.
inline std::vector<std::string>& Heard() {
    static std::vector<std::string> heard;
    return heard;
}

class RecordingMode : public kvGameMode {
public:
    bool UICallback(const std::string& message) override {
        Heard().push_back("ui " + message);
        return true;
    }
    void OnResolutionChange() override { Heard().push_back("mode"); }
};

class Game : public kvGame {
public:
    Game() : kvGame(nullptr) {}
    kvGameMode* CreateGameMode(int) override { return new RecordingMode(); }
    std::string GetAndroidPackage() override { return "com.test"; }
    std::string GetGameShortName() override { return "tst"; }
    std::string GetGameNameLocId() override { return "store_gamename"; }
    bool UICallback(const std::string& message, kvUIType type) override {
        Heard().push_back("game " + message + " " + std::to_string(static_cast<int>(type)));
        return kvGame::UICallback(message, type);
    }
};

class Fixture : public ::testing::Test {
protected:
    static constexpr int WIDTH = 800;
    static constexpr int HEIGHT = 600;

    // `dpi` 254 makes one centimetre 100 pixels.
    void Launch(float dpi = 254.0f) {
        Heard().clear();
        harness::RunOptions options;
        options.width = WIDTH;
        options.height = HEIGHT;
        options.dpi = dpi;
        options.resourceRoot = SPANWISE_RESOURCE_DIR;
        ASSERT_TRUE(_run.Start(std::make_unique<Game>(), options));
        _backend = _run.Backend();
        _game = static_cast<Game*>(_run.Game());
        _game->SetGameModeId(1);
        Frame();
        Heard().clear();
    }
    void TearDown() override {
        _run.Stop();
        engine::FreshStart();
    }
    void Frame(float dt = 1.0f / 60.0f) { _run.Frame(dt); }
    void Frames(int n, float dt = 1.0f / 60.0f) { _run.Frames(n, dt); }
    // Window pixels (y down) to the game's screen pixels (y up), for a view at one design unit
    // per pixel.
    static engine::Vec2 Screen(float x, float y) { return engine::Vec2(x, HEIGHT - y); }

    harness::HeadlessRun _run;
    engine::HeadlessBackend* _backend = nullptr;
    Game* _game = nullptr;
};

}  // namespace headless_game
