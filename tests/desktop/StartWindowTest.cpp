// The game started in a real window: the loading screen's logo fills from the left in full colour
// over a faint copy, then the main menu opens, and nothing on the way is a warning or an error.
// The loading picture goes to $SPANWISE_START_SCREENSHOT when set (for looking at it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "GameWindowFixture.h"
#include "TestFolders.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/base/Log.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/desktop/DesktopBackend.h"
#include "engine/desktop/internal/SDLWindow.h"
#include "game/menus/LoadingAnimation.h"
#include "game/menus/MsgBox.h"
#include "game/menus/kvInterface.h"
#include "game/SpanGame.h"
#include "tests/support/LogCapture.h"

namespace {

constexpr int WIDTH = GameWindowFixture::WIDTH;
constexpr int HEIGHT = GameWindowFixture::HEIGHT;

class StartWindowTest : public GameWindowFixture {
protected:
    // The loading screen as it looks while loading: shown from the first frame, one content a
    // frame (a quick start would show it too briefly to photograph, or not at all).
    void BeforeStart(SpanGame& game) override {
        game._loadingScreenDelay = 0;
        game._contentLoader._frameBudget = 0;
    }
    engine::LogCapture log;
};

// The largest difference from the background colour over a column of the window, between rows
// y0 and y1 (top first): how strongly anything is drawn there.
int Strength(const std::vector<uint8_t>& pixels, int x, int y0, int y1, const uint8_t background[3]) {
    int strongest = 0;
    for (int y = std::max(0, y0); y < std::min(HEIGHT, y1); ++y) {
        const uint8_t* p = &pixels[(size_t(y) * WIDTH + size_t(x)) * 4];
        for (int k = 0; k < 3; ++k) strongest = std::max(strongest, std::abs(int(p[k]) - int(background[k])));
    }
    return strongest;
}

TEST_F(StartWindowTest, TheLogoFillsFromTheLeftThenTheMainMenuOpens) {
    SKIP_WITHOUT_DISPLAY(started);
    std::vector<uint8_t> pixels;
    float shownPercent = -1;
    for (int i = 0; i < 600 && game->GetCurGameMode() == nullptr; ++i) {
        Frame();
        engine::ProgressTimer* bar = game->_loadingAnim->GetBar();
        if (shownPercent < 0 && bar != nullptr && bar->GetPercentage() >= 30 && bar->GetPercentage() <= 80 &&
            game->GetCurGameMode() == nullptr) {
            Capture(pixels);
            // Read after the frame it drew: a load finishing in that frame moves the bar on.
            shownPercent = bar->GetPercentage();
            if (const char* path = std::getenv("SPANWISE_START_SCREENSHOT")) {
                engine::Image shot;
                ASSERT_TRUE(shot.InitWithRawData(pixels.data(), WIDTH, HEIGHT));
                ASSERT_TRUE(shot.SaveToFile(path));
            }
            // The logo's box on the screen, rows counted from the top.
            engine::Size size = bar->GetContentSize();
            engine::Vec2 low = bar->ConvertToWorldSpace(engine::Vec2::ZERO);
            engine::Vec2 high = bar->ConvertToWorldSpace(engine::Vec2(size.width, size.height));
            ASSERT_GT(high.x - low.x, 50) << "the logo is drawn at a readable size";
            const int top = HEIGHT - int(high.y), bottom = HEIGHT - int(low.y);
            const int filledEdge = int(low.x + (high.x - low.x) * shownPercent / 100);
            const uint8_t* corner = &pixels[0];  // the screen's background, far from the logo
            uint8_t background[3] = {corner[0], corner[1], corner[2]};
            int filled = 0, faint = 0;
            for (int x = int(low.x) + 1; x < filledEdge - 1; ++x) filled = std::max(filled, Strength(pixels, x, top, bottom, background));
            for (int x = filledEdge + 2; x < int(high.x) - 1; ++x) faint = std::max(faint, Strength(pixels, x, top, bottom, background));
            EXPECT_GT(filled, 100) << "the loaded part is in full colour";
            EXPECT_GT(faint, 5) << "the rest shows as a faint copy";
            EXPECT_LT(faint * 2, filled) << "the copy is much fainter than the loaded part";
        }
    }
    EXPECT_GE(shownPercent, 0) << "no loading frame half way";
    ASSERT_NE(game->GetCurGameMode(), nullptr) << "the main menu never opened";
    EXPECT_EQ(game->GetCurGameModeId(), SpanGame::GAMEMODE_MAINMENU);
    EXPECT_EQ(game->GetScene()->GetChildByName("loading_anim"), nullptr);
    for (const engine::LogEntry& entry : log.Entries()) {
        EXPECT_TRUE(entry.level != engine::LogLevel::Warning && entry.level != engine::LogLevel::Error)
            << entry.tag << ": " << entry.message;
    }
}

// A message box over the main menu, photographed once it has risen: its patterned panel at the
// top with the two buttons, the menu veiled in white below it. The picture goes to
// $SPANWISE_MSGBOX_SCREENSHOT when set.
TEST_F(StartWindowTest, AMessageBoxRisesOverTheMenuWithItsButtons) {
    SKIP_WITHOUT_DISPLAY(started);
    for (int i = 0; i < 600 && game->GetCurGameMode() == nullptr; ++i) Frame();
    ASSERT_NE(game->GetCurGameMode(), nullptr);
    std::vector<uint8_t> menu;
    Capture(menu);
    engine::Node* box = MsgBox::Show("Level completed!", "Next", "mb:next", "Menu", "mb:back", false, true, 0);
    ASSERT_NE(box, nullptr);
    for (int i = 0; i < 30; ++i) Frame();
    std::vector<uint8_t> pixels;
    Capture(pixels);
    if (const char* path = std::getenv("SPANWISE_MSGBOX_SCREENSHOT")) {
        engine::Image shot;
        ASSERT_TRUE(shot.InitWithRawData(pixels.data(), WIDTH, HEIGHT));
        ASSERT_TRUE(shot.SaveToFile(path));
    }
    const int boxBottom = int(box->GetContentSize().height);  // rows from the top
    ASSERT_LT(boxBottom, HEIGHT / 2);
    auto brightness = [&](const std::vector<uint8_t>& image, int x, int y) {
        const uint8_t* p = &image[(size_t(y) * WIDTH + size_t(x)) * 4];
        return int(p[0]) + int(p[1]) + int(p[2]);
    };
    // Below the box the menu shows through a dark veil: darker than it was.
    const int y = (boxBottom + HEIGHT) / 2;
    EXPECT_LT(brightness(pixels, 20, y), brightness(menu, 20, y));
    // The box itself is drawn over the menu, and differs from the veil.
    EXPECT_NE(brightness(pixels, 20, 4), brightness(pixels, 20, y));
    auto* ok = dynamic_cast<StageButton*>(box->GetChildByName("stageb1"));
    ASSERT_NE(ok, nullptr);
    engine::Vec2 centre = ok->ConvertToWorldSpace(engine::Vec2::ZERO);
    EXPECT_GT(HEIGHT - centre.y, 0);
    EXPECT_LT(HEIGHT - centre.y, boxBottom) << "the buttons rest inside the box";
}

}  // namespace
