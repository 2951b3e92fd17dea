// The game in a real window: started on a level, played with the mouse, photographed mid-play
// and finished. The pictures go to $SPANWISE_BOARD_SCREENSHOT (mid-play; else a temporary folder)
// and $SPANWISE_BOARD_BOX_SCREENSHOT (the completion box) when set, for looking at them.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "GameWindowFixture.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/desktop/DesktopBackend.h"
#include "engine/MenuItem.h"
#include "game/screens/GMGame.h"
#include "game/screens/MsgBox.h"
#include "game/screens/Packs.h"
#include "game/screens/SpanGame.h"

namespace {

class BoardWindowTest : public GameWindowFixture {
protected:
    void BeforeStart(SpanGame& game) override {
        GMGame::_id_pack = 0;
        GMGame::_id_level = 0;
        game._startingGameMode = SpanGame::GAMEMODE_GAME;
    }
    GMGame* Board() const { return dynamic_cast<GMGame*>(game->GetCurGameMode()); }
    // Window pixel of a cell's centre (design space is y up at one unit per pixel).
    SDL_Point Pixel(XY cell) {
        GridRenderer& r = Board()->GetRenderer();
        engine::Vec2 p = r.GetRootNode()->ConvertToWorldSpace(r.GetPositionFromIsland(cell.x, cell.y));
        return SDL_Point{int(p.x), HEIGHT - int(p.y)};
    }
    void MouseMove(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.common.timestamp = SDL_GetTicks();
        e.motion.windowID = backend->GetWindow().GetWindowId();
        e.motion.state = SDL_BUTTON_LMASK;
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
    }
    void DragMouse(XY from, XY to) {
        const SDL_Point a = Pixel(from), b = Pixel(to);
        const uint32_t window = backend->GetWindow().GetWindowId();
        engine::PushMouseButton(window, true, a.x, a.y);
        Frame();
        for (int i = 1; i <= 4; ++i) {
            MouseMove(a.x + (b.x - a.x) * i / 4, a.y + (b.y - a.y) * i / 4);
            Frame();
        }
        engine::PushMouseButton(window, false, b.x, b.y);
        Frame();
        Frame();
    }
};

TEST_F(BoardWindowTest, ALevelIsPlayedWithTheMouseAndPhotographedMidPlay) {
    SKIP_WITHOUT_DISPLAY(started);
    for (int i = 0; i < 600 && Board() == nullptr; ++i) Frame();
    ASSERT_NE(Board(), nullptr) << "the play mode never opened";
    for (int i = 0; i < 5; ++i) Frame();
    std::vector<uint8_t> before;
    Capture(before);
    Grid& grid = Board()->GetGrid();
    // Every other bridge of the solution, at its full count: the level is half done.
    std::vector<std::pair<XY, XY>> placed;
    int k = 0;
    for (int i = 0; i < grid.GetNbCells(); ++i) {
        Island* island = grid.GetIsland(i);
        for (const Bridge& bridge : island->solvedBridges) {
            if (bridge.island1 != island || (k++ % 2) != 0) continue;
            for (int n = 0; n < bridge.count; ++n) DragMouse(bridge.island1->pos, bridge.island2->pos);
            placed.push_back({bridge.island1->pos, bridge.island2->pos});
        }
    }
    ASSERT_FALSE(placed.empty());
    for (const auto& pair : placed) {
        EXPECT_NE(grid.GetIsland(pair.first)->GetBridgeWithGivenIsland(*grid.GetIsland(pair.second), true), nullptr);
    }
    EXPECT_FALSE(grid.IsCompleted());
    // A hint: the solver's next island blinks blue inside a ring of dots.
    Board()->UICallback("hint");
    for (int i = 0; i < 3; ++i) Frame();
    std::vector<uint8_t> after;
    Capture(after);
    const char* env = std::getenv("SPANWISE_BOARD_SCREENSHOT");
    const std::string path = env != nullptr && *env ? std::string(env) : _folder.Path() + "board.png";
    engine::Image shot;
    ASSERT_TRUE(shot.InitWithRawData(after.data(), WIDTH, HEIGHT));
    ASSERT_TRUE(shot.SaveToFile(path));
    // Around the middle of each placed bridge the picture changed: the strips are drawn.
    for (const auto& pair : placed) {
        const SDL_Point a = Pixel(pair.first), b = Pixel(pair.second);
        const int cx = (a.x + b.x) / 2, cy = (a.y + b.y) / 2;
        int changed = 0;
        for (int dy = -12; dy <= 12; ++dy) {
            for (int dx = -12; dx <= 12; ++dx) {
                const size_t at = (size_t(cy + dy) * WIDTH + size_t(cx + dx)) * 4;
                changed += before[at] != after[at] || before[at + 1] != after[at + 1] || before[at + 2] != after[at + 2];
            }
        }
        EXPECT_GT(changed, 40) << pair.first.x << "," << pair.first.y << " - " << pair.second.x << "," << pair.second.y;
    }
}

TEST_F(BoardWindowTest, ALevelIsFinishedWithTheMouseAndNextOpensTheFollowingOne) {
    SKIP_WITHOUT_DISPLAY(started);
    for (int i = 0; i < 600 && Board() == nullptr; ++i) Frame();
    ASSERT_NE(Board(), nullptr) << "the play mode never opened";
    for (int i = 0; i < 5; ++i) Frame();
    Grid& grid = Board()->GetGrid();
    for (int i = 0; i < grid.GetNbCells(); ++i) {
        Island* island = grid.GetIsland(i);
        for (const Bridge& bridge : island->solvedBridges) {
            if (bridge.island1 != island) continue;
            for (int n = 0; n < bridge.count; ++n) DragMouse(bridge.island1->pos, bridge.island2->pos);
        }
    }
    EXPECT_EQ(Board()->GetState(), GS_COMPLETED);
    for (int i = 0; i < 200 && !Board()->IsMessageBoxOpen(); ++i) Frame();
    ASSERT_TRUE(Board()->IsMessageBoxOpen());
    EXPECT_EQ(Packs::_packs[0]->GetSave()[0], 2);
    EXPECT_TRUE(engine::FileUtils::Get().IsFileExist(_folder.Path() + "save"));
    for (int i = 0; i < 30; ++i) Frame();  // the box rises into place
    if (const char* path = std::getenv("SPANWISE_BOARD_BOX_SCREENSHOT")) {
        std::vector<uint8_t> pixels;
        Capture(pixels);
        engine::Image shot;
        ASSERT_TRUE(shot.InitWithRawData(pixels.data(), WIDTH, HEIGHT));
        ASSERT_TRUE(shot.SaveToFile(path));
    }
    // A click on the box's Next button.
    engine::Node* box = game->GetScene()->GetChildByName(MsgBox::NODE_NAME);
    ASSERT_NE(box, nullptr);
    engine::Node* next = nullptr;
    box->Enumerate([&](engine::Node* n) {
        if (next == nullptr && dynamic_cast<engine::MenuItem*>(n) && n->GetParent() != nullptr &&
            n->GetParent()->GetParent() != nullptr && n->GetParent()->GetParent()->GetName() == "stageb1") {
            next = n;
        }
    });
    ASSERT_NE(next, nullptr);
    const engine::Size size = next->GetContentSize();
    const engine::Vec2 centre = next->ConvertToWorldSpace(engine::Vec2(size.width * 0.5f, size.height * 0.5f));
    const uint32_t window = backend->GetWindow().GetWindowId();
    engine::PushMouseButton(window, true, int(centre.x), HEIGHT - int(centre.y));
    Frame();
    engine::PushMouseButton(window, false, int(centre.x), HEIGHT - int(centre.y));
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(GMGame::_id_level, 1);
    EXPECT_EQ(Board()->GetState(), GS_PLAYING);
    EXPECT_FALSE(Board()->GetGrid().IsCompleted());
}

}  // namespace
