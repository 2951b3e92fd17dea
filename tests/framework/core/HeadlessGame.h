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
#include "engine/render/TextureCache.h"
#include "engine/headless/HeadlessBackend.h"
#include "framework/core/kvGame.h"
#include "framework/core/kvGameMode.h"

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
        engine::Director::Get().Reset();
        engine::Director::Get().SetDPI(dpi);
        Heard().clear();
        _root = engine::FileUtils::Get().GetResourceRoot();
        engine::FileUtils::Get().SetResourceRoot(SPANWISE_RESOURCE_DIR);
        engine::BackendOptions options;
        options.width = WIDTH;
        options.height = HEIGHT;
        options.dpi = dpi;
        _backend = std::make_unique<engine::HeadlessBackend>(options);
        _game = std::make_unique<Game>();
        ASSERT_TRUE(_backend->Start(*_game));
        _game->SetGameModeId(1);
        Frame();
        Heard().clear();
    }
    void TearDown() override {
        if (_backend) {
            _backend->Shutdown();
            _game->Term();
            _game.reset();
            _backend.reset();
            engine::FileUtils::Get().SetResourceRoot(_root);
        }
    }
    void Frame(float dt = 1.0f / 60.0f) { _backend->Step(dt); }
    void Frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) {
            Frame(dt);
        }
    }
    // Window pixels (y down) to the game's screen pixels (y up), for a view at one design unit
    // per pixel.
    static engine::Vec2 Screen(float x, float y) { return engine::Vec2(x, HEIGHT - y); }

    std::unique_ptr<engine::HeadlessBackend> _backend;
    std::unique_ptr<Game> _game;
    std::string _root;
};

}  // namespace headless_game
