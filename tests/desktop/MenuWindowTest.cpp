// The three menu pages and the tutorial's first page drawn in a real window, in portrait and landscape, in English and French.
// With $SPANWISE_MENU_SCREENSHOTS set to a folder, each page is saved there as
// "<page>_<language>_<orientation>.png" for looking at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "GameWindowFixture.h"
#include "engine/render/Image.h"
#include "game/board/GMGame.h"
#include "game/menus/GMMainMenu.h"
#include "game/progress/SaveLegacy.h"
#include "game/SpanGame.h"

namespace {

// The name ends up both in the gtest parameter name and in the picture's file name, so it may hold
// only letters, digits and underscores.
struct Screen {
    const char* name;
    int width, height;
};

class MenuWindowTest : public GameWindowFixture,
                       public ::testing::WithParamInterface<std::tuple<const char*, Screen>> {
protected:
    // LC_ALL outranks LANG and the other LC_ variables, and the final 1 replaces any inherited
    // value, so the test parameter alone picks the locale.
    void BeforeStart(SpanGame& game) override {
        (void)game;
        setenv("LC_ALL", std::get<0>(GetParam()), 1);
        // This static outlives a single game, so without the reset a value left by an earlier
        // parameter would carry over into this run.
        GMGame::_id_pack = -1;
    }
    SDL_Point WindowSize() const override {
        const Screen screen = std::get<1>(GetParam());
        return SDL_Point{screen.width, screen.height};
    }
    // The game is torn down while its locale is still set; only then is the variable removed, so
    // later tests in the same process do not inherit it.
    void TearDown() override {
        GameWindowFixture::TearDown();
        unsetenv("LC_ALL");
    }
    // The number of distinct colours drawn, after saving the picture when asked.
    size_t Photograph(const std::string& page) {
        std::vector<uint8_t> pixels;
        Capture(pixels);
        if (const char* folder = std::getenv("SPANWISE_MENU_SCREENSHOTS")) {
            const std::string language = std::string(std::get<0>(GetParam())).substr(0, 2);
            const SDL_Point size = WindowSize();
            engine::Image shot;
            // These are EXPECT and not ASSERT because gtest's ASSERT macros need a function
            // returning void, and this one returns the count.
            EXPECT_TRUE(shot.InitWithRawData(pixels.data(), size.x, size.y));
            EXPECT_TRUE(shot.SaveToFile(std::string(folder) + "/" + page + "_" + language + "_" +
                                        std::get<1>(GetParam()).name + ".png"));
        }
        std::set<uint32_t> colours;
        // Reads every seventh pixel at four bytes each, ignoring alpha. Both 540 and 960 leave a
        // remainder of 1 when divided by 7, so the sampled columns shift by one on each row
        // instead of forming fixed stripes. An empty buffer gives 0, which fails the callers'
        // check for more than 20.
        for (size_t i = 0; i + 3 < pixels.size(); i += 4 * 7)
            colours.insert(uint32_t(pixels[i]) << 16 | uint32_t(pixels[i + 1]) << 8 | pixels[i + 2]);
        return colours.size();
    }
};

TEST_P(MenuWindowTest, EachPageIsDrawn) {
    SKIP_WITHOUT_DISPLAY(started);
    // The wait is bounded: after 600 frames without a mode the cast below yields null and the
    // assertion ends the test.
    for (int i = 0; i < 600 && game->GetCurGameMode() == nullptr; ++i) Frames(1);
    auto* menu = dynamic_cast<GMMainMenu*>(game->GetCurGameMode());
    ASSERT_NE(menu, nullptr);
    Frames(30);
    EXPECT_GT(Photograph("mainmenu"), 20u);

    // Some progress, so that the list and the tiles show their marks.
    SaveLegacy& progress = *game->_progress;
    progress.tutorialDone = true;
    for (int level = 0; level < 40; ++level) progress.levelStates[0][size_t(level)] = 2;
    // Levels 0, 3, 6 up to 27 get state 1 and the other twenty get state 2, so both values occur
    // in one pack.
    for (int level = 0; level < 30; ++level) progress.levelStates[1][size_t(level)] = level % 3 == 0 ? 1 : 2;
    game->UICallback("play", KVUI_BUTTON);
    Frames(30);
    // A wrong page could still have plenty of colours, so the page is asserted before its picture
    // counts.
    ASSERT_EQ(menu->GetCurrentPage(), GMMainMenu::PAGE_PACK_LIST);
    EXPECT_GT(Photograph("packlist"), 20u);

    menu->_PackSelected(1);
    Frames(30);
    ASSERT_EQ(menu->GetCurrentPage(), GMMainMenu::PAGE_PACK_VIEW);
    EXPECT_GT(Photograph("packview"), 20u);

    // And the tutorial's first page over its self-solving level.
    game->UICallback("openpacklist", KVUI_BUTTON);
    Frames(30);
    game->UICallback("openmainmenu", KVUI_BUTTON);
    Frames(30);
    game->UICallback("howtoplay", KVUI_BUTTON);
    for (int i = 0; i < 600 && game->GetCurGameModeId() != SpanGame::GAMEMODE_GAME; ++i) Frames(1);
    Frames(200);
    // If the wait above ran out, the mode is not a GMGame and the test stops here instead of
    // photographing the menu.
    ASSERT_NE(dynamic_cast<GMGame*>(game->GetCurGameMode()), nullptr);
    EXPECT_GT(Photograph("tutorial"), 20u);
}

INSTANTIATE_TEST_SUITE_P(LanguagesAndOrientations, MenuWindowTest,
                         ::testing::Combine(::testing::Values("en_US.UTF-8", "fr_FR.UTF-8", "de_DE.UTF-8", "ru_RU.UTF-8",
                                                              "ja_JP.UTF-8"),
                                            ::testing::Values(Screen{"portrait", 540, 960},
                                                              Screen{"landscape", 960, 540})),
                         [](const auto& info) {
                             // gtest rejects dots and hyphens in these names, so "fr_FR.UTF-8"
                             // with portrait becomes "fr_portrait". Names must also be unique:
                             // adding a second locale that starts with "en" would clash.
                             return std::string(std::get<0>(info.param)).substr(0, 2) + "_" +
                                    std::get<1>(info.param).name;
                         });

}  // namespace
