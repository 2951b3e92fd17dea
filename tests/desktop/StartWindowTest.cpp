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
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/ProgressTimer.h"
#include "engine/desktop/DesktopBackend.h"
#include "game/screens/LoadingAnimation.h"
#include "game/screens/SpanGame.h"

namespace {

constexpr int WIDTH = GameWindowFixture::WIDTH;
constexpr int HEIGHT = GameWindowFixture::HEIGHT;

class StartWindowTest : public GameWindowFixture {
protected:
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

}  // namespace
