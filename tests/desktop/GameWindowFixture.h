#pragma once
// The game object started in a hidden 540 x 960 window, with its progress in a folder of its own;
// frames run one turn of the main loop, and Capture reads back what one more frame draws.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "DesktopTestUtil.h"
#include "TestFolders.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/desktop/DesktopBackend.h"
#include "game/screens/SpanGame.h"

class GameWindowFixture : public ::testing::Test {
public:
    static constexpr int WIDTH = 540;
    static constexpr int HEIGHT = 960;

protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        _root = engine::FileUtils::Get().GetResourceRoot();
        engine::FileUtils::Get().SetResourceRoot(SPANWISE_RESOURCE_DIR);
        engine::FileUtils::Get().SetWritablePath(_folder.Path());
        engine::BackendOptions options;
        options.width = WIDTH;
        options.height = HEIGHT;
        backend = std::make_unique<engine::DesktopBackend>(options, engine::TestWindowOptions());
        game = std::make_unique<SpanGame>(nullptr);
        BeforeStart(*game);
        started = backend->Start(*game);
    }
    void TearDown() override {
        if (started) backend->Shutdown();
        if (game) game->Term();
        game.reset();
        backend.reset();
        engine::FileUtils::Get().SetResourceRoot(_root);
    }
    // What a test changes in the game object before it starts (its first mode, say).
    virtual void BeforeStart(SpanGame& game) { (void)game; }

    void Frame() {
        backend->PollEvents();
        backend->RunFrame(1.f / 60);
    }
    // Draws one more frame and reads it back before it is presented (rows top first).
    void Capture(std::vector<uint8_t>& pixels) {
        backend->PollEvents();
        engine::Director::Get().DrawScene(0);
        int w = 0, h = 0;
        ASSERT_TRUE(backend->ReadPixels(pixels, w, h));
        ASSERT_EQ(w, WIDTH);
        ASSERT_EQ(h, HEIGHT);
    }

    ScopedFilePaths _paths;
    ScopedTempFolder _folder{"game-window"};
    std::string _root;
    std::unique_ptr<engine::DesktopBackend> backend;
    std::unique_ptr<SpanGame> game;
    bool started = false;
};
