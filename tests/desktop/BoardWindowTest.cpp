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
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/desktop/DesktopBackend.h"
#include "engine/desktop/internal/SDLWindow.h"
#include "engine/scene/MenuItem.h"
#include "game/board/GMGame.h"
#include "game/menus/MsgBox.h"
#include "game/progress/Packs.h"
#include "game/SpanGame.h"

namespace {

class BoardWindowTest : public GameWindowFixture {
protected:
    void BeforeStart(SpanGame& game) override { OnLevel(game, 0, 0); }
};

TEST_F(BoardWindowTest, ALevelIsPlayedWithTheMouseAndPhotographedMidPlay) {
    SKIP_WITHOUT_DISPLAY(started);
    OpenBoard();
    std::vector<uint8_t> before;
    Capture(before);
    Grid& grid = Board()->GetGrid();
    // Every other bridge of the solution, at its full count: the level is half done.
    std::vector<std::pair<XY, XY>> placed;
    const std::vector<SolutionMove> moves = grid.GetSolutionMoves();
    for (size_t k = 0; k < moves.size(); k += 2) {
        for (int n = 0; n < moves[k].count; ++n) DragMouse(moves[k].from, moves[k].to);
        placed.push_back({moves[k].from, moves[k].to});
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
    OpenBoard();
    for (const SolutionMove& m : Board()->GetGrid().GetSolutionMoves()) {
        for (int n = 0; n < m.count; ++n) DragMouse(m.from, m.to);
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
    // The box rests at the top of the screen without covering the finished board's top row.
    engine::Node* box = game->GetScene()->GetChildByName(MsgBox::NODE_NAME);
    ASSERT_NE(box, nullptr);
    GridRenderer& renderer = Board()->GetRenderer();
    const int topRow = Board()->GetGrid().GetConfig().size.y - 1;
    const engine::Vec2 topCell = renderer.GetRootNode()->ConvertToWorldSpace(renderer.GetPositionFromIsland(0, topRow));
    const float islandTop = topCell.y + float(renderer._GetVerticalSpacing()) * 0.5f;
    EXPECT_GE(box->GetPositionY(), islandTop) << "the box's bottom edge, against the top of the top row's islands";
    // A click on the box's Next button.
    engine::Node* next = BoxButton();
    ASSERT_NE(next, nullptr);
    Click(next);
    Frames(27);
    EXPECT_EQ(GMGame::_id_level, 1);
    EXPECT_EQ(Board()->GetState(), GS_PLAYING);
    EXPECT_FALSE(Board()->GetGrid().IsCompleted());
}

}  // namespace
