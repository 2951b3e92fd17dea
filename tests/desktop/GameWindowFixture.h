#pragma once
// The game object started in a hidden window (540 x 960 unless a test asks for another size),
// with its progress in a folder of its own; frames run one turn of the main loop, Capture reads
// back what one more frame draws, and the mouse is driven through events pushed into SDL's queue
// at window pixels read off the scene.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DesktopTestUtil.h"
#include "TestFolders.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/FreshStart.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/MenuItem.h"
#include "engine/desktop/DesktopBackend.h"
#include "engine/desktop/internal/SDLWindow.h"
#include "game/board/GMGame.h"
#include "game/board/GridRenderer.h"
#include "game/menus/MsgBox.h"
#include "game/SpanGame.h"
#include "tests/support/SpanGameRun.h"

class GameWindowFixture : public ::testing::Test {
public:
    static constexpr int WIDTH = 540;
    static constexpr int HEIGHT = 960;

protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        engine::FileUtils::Get().SetResourceRoot(SPANWISE_RESOURCE_DIR);
        engine::FileUtils::Get().SetWritablePath(_folder.Path());
        Launch([this](SpanGame& g) { BeforeStart(g); });
    }
    void TearDown() override {
        Close();
        engine::FreshStart();
    }
    // What a test changes in the game object before it starts (its first mode, say).
    virtual void BeforeStart(SpanGame& game) { (void)game; }
    // Makes the game start on a level of a pack, as the desktop's --level does.
    static void OnLevel(SpanGame& game, int pack, int level) { harness::StartOnLevel(game, pack, level); }
    // The size of the window the game starts in.
    virtual SDL_Point WindowSize() const { return SDL_Point{WIDTH, HEIGHT}; }

    // A new window and game object; `prepare` changes the game object before it starts.
    void Launch(const std::function<void(SpanGame&)>& prepare) {
        engine::BackendOptions options;
        const SDL_Point size = WindowSize();
        options.width = size.x;
        options.height = size.y;
        backend = std::make_unique<engine::DesktopBackend>(options, engine::TestWindowOptions());
        game = std::make_unique<SpanGame>(nullptr);
        prepare(*game);
        _hostFiles = harness::HostFiles::Now();
        started = backend->Start(*game);
    }
    // Ends the game and closes its window; the engine as fresh, the files as the launch found them.
    void Close() {
        if (backend) harness::EndGame(std::move(backend), started, std::move(game), _hostFiles);
        started = false;
    }
    // The game ended and started again in a new window (on the same progress folder unless the
    // test has moved it); `prepare` as for Launch.
    void Relaunch(const std::function<void(SpanGame&)>& prepare) {
        Close();
        Launch(prepare);
    }

    // Background decoding finishes between frames, as the wall time of a real frame (or the
    // main loop's rest after a frame that drew nothing) allows.
    void Frame() {
        engine::TextureCache::Get().WaitForAsyncDecodes();
        backend->PollEvents();
        backend->RunFrame(1.f / 60);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Draws one more frame and reads it back before it is presented (rows top first).
    void Capture(std::vector<uint8_t>& pixels) {
        backend->PollEvents();
        engine::Director::Get().DrawScene(0);
        int w = 0, h = 0;
        ASSERT_TRUE(backend->ReadPixels(pixels, w, h));
        const SDL_Point size = WindowSize();
        ASSERT_EQ(w, size.x);
        ASSERT_EQ(h, size.y);
    }

    // The play mode on the screen, null while another mode (or none) is.
    GMGame* Board() const { return dynamic_cast<GMGame*>(game->GetCurGameMode()); }
    // Frames until the play mode is up, then a few for its board to settle.
    void OpenBoard() {
        for (int i = 0; i < 600 && Board() == nullptr; ++i) Frame();
        ASSERT_NE(Board(), nullptr) << "the play mode never opened";
        Frames(5);
    }
    uint32_t Window() { return backend->GetWindow().GetWindowId(); }
    int WindowHeight() {
        int w = 0, h = 0;
        backend->GetWindow().GetDrawableSize(w, h);
        return h;
    }
    // Window pixel of a design-space point (y up, one unit per pixel).
    SDL_Point ToWindow(engine::Vec2 p) { return SDL_Point{int(p.x), WindowHeight() - int(p.y)}; }
    // Window pixel of a cell's centre on the board.
    SDL_Point Pixel(XY cell) {
        GridRenderer& r = Board()->GetRenderer();
        return ToWindow(r.GetRootNode()->ConvertToWorldSpace(r.GetPositionFromIsland(cell.x, cell.y)));
    }
    // The mouse moved to window pixel (x, y) with the left button held.
    void MouseMove(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.common.timestamp = SDL_GetTicks();
        e.motion.windowID = Window();
        e.motion.state = SDL_BUTTON_LMASK;
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
    }
    // The left button pressed on one cell, moved to another in four steps a frame apart, released.
    void DragMouse(XY from, XY to) {
        const SDL_Point a = Pixel(from), b = Pixel(to);
        engine::PushMouseButton(Window(), true, a.x, a.y);
        Frame();
        for (int i = 1; i <= 4; ++i) {
            MouseMove(a.x + (b.x - a.x) * i / 4, a.y + (b.y - a.y) * i / 4);
            Frame();
        }
        engine::PushMouseButton(Window(), false, b.x, b.y);
        Frames(2);
    }
    // A click at the centre of a node (a button).
    void Click(engine::Node* node) {
        ASSERT_NE(node, nullptr);
        const engine::Size size = node->GetContentSize();
        const SDL_Point at = ToWindow(node->ConvertToWorldSpace(engine::Vec2(size.width * 0.5f, size.height * 0.5f)));
        engine::PushMouseButton(Window(), true, at.x, at.y);
        Frame();
        engine::PushMouseButton(Window(), false, at.x, at.y);
        Frames(3);
    }
    // The message box's first button ("Next" on the completion box); null while no box is up.
    engine::Node* BoxButton() {
        engine::Node* box = game->GetScene()->GetChildByName(MsgBox::NODE_NAME);
        if (box == nullptr) return nullptr;
        engine::Node* next = nullptr;
        box->Enumerate([&](engine::Node* n) {
            if (next == nullptr && dynamic_cast<engine::MenuItem*>(n) && n->GetParent() != nullptr &&
                n->GetParent()->GetParent() != nullptr && n->GetParent()->GetParent()->GetName() == "stageb1") {
                next = n;
            }
        });
        return next;
    }

    ScopedFilePaths _paths;
    ScopedTempFolder _folder{"game-window"};
    harness::HostFiles _hostFiles;
    std::unique_ptr<engine::DesktopBackend> backend;
    std::unique_ptr<SpanGame> game;
    bool started = false;
};
