// The desktop interstitial in the running game: a card of our own over the whole window that takes
// every touch, closed by a tap or when its time is up, and counted once it was on screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "OnlineAdsTestUtil.h"
#include "game/DrawnSpanGame.h"
#include "game/online/Ads.h"
#include "game/progress/SaveLegacy.h"

namespace {

// Runs the game with real drawing, so the card can be checked both as a node in the scene and as
// pixels in the frame. The desktop member exists before the test body starts, which lets a test
// change its options ahead of LaunchDrawn.
class HouseAdTest : public DrawnSpanGameFixture {
protected:
    static constexpr int WIDTH = 360;
    static constexpr int HEIGHT = 640;

    void LaunchDrawn() {
        DrawnSpanGameFixture::LaunchDrawn(WIDTH, HEIGHT);
    }
    kvAdBase& Interstitial() { return *kvAds::Get->Ad(ADTYPE_INTERSTITIAL); }
    bool CardInScene() {
        engine::Scene* scene = engine::Director::Get().GetRunningScene();
        return scene && scene->GetChildByName(kvAdsDesktop::CARD_NAME) != nullptr;
    }
    // Share of the frame's pixels in the card's dark blue.
    double CardShare() {
        // Four bytes make a pixel and the fourth is ignored. The colour must match exactly, so
        // blended edges and text do not count as card. An empty frame gives 0 instead of a
        // division by zero.
        const std::vector<uint8_t>& px = renderer.GetFramePixels();
        size_t dark = 0, total = px.size() / 4;
        for (size_t i = 0; i < total; ++i) {
            if (px[i * 4] == 18 && px[i * 4 + 1] == 26 && px[i * 4 + 2] == 48) ++dark;
        }
        return total ? double(dark) / double(total) : 0.0;
    }

    DesktopAds desktop;
};

TEST_F(HouseAdTest, CardCoversTheWindowTakesTheTapAndIsCountedOnce) {
    LaunchDrawn();
    // Loading takes a number of frames that is not fixed, so this waits for up to 300; the
    // assertion after it tells a failed load apart from a refused play.
    for (int i = 0; i < 300 && Interstitial().GetState() != ADSTATE_LOADED_AD; ++i) Frame();
    ASSERT_EQ(Interstitial().GetState(), ADSTATE_LOADED_AD);
    Ads::Get->Data().secondsSinceLastAd = 61.0f;  // a minute of play has passed
    int closes = 0;
    ASSERT_TRUE(Ads::Get->PlayInterstitialIfAvailable([&closes]() { ++closes; }));
    Frame();
    Frame();
    ASSERT_TRUE(CardInScene());
    EXPECT_GT(CardShare(), 0.5);
    Photograph("house-card.png");
    EXPECT_EQ(Ads::Get->Data().interstitialsViewedToday, 1);

    // A tap on the card closes it and nothing under it hears the touch.
    game->heard.clear();
    // Press and release go in separate frames, so the game sees a complete tap. The extra frame
    // afterwards lets the picture be drawn without the card.
    _backend->InjectTouchBegan(1, WIDTH / 2.0f, HEIGHT / 2.0f);
    Frame();
    _backend->InjectTouchEnded(1, WIDTH / 2.0f, HEIGHT / 2.0f);
    Frame();
    Frame();
    EXPECT_FALSE(CardInScene());
    EXPECT_LT(CardShare(), 0.01);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(game->heard.empty());
    // The view was counted while the card was up; closing it must not count it again.
    EXPECT_EQ(Ads::Get->Data().interstitialsViewedToday, 1);
    EXPECT_TRUE(log.Contains("event ad_view info=interstitial"));
}

TEST_F(HouseAdTest, CardGoesAwayByItselfWhenItsTimeIsUp) {
    desktop.Options().cardSeconds = 2.0f;
    LaunchDrawn();
    for (int i = 0; i < 300 && Interstitial().GetState() != ADSTATE_LOADED_AD; ++i) Frame();
    // Just above the 60 seconds that GAME_TIME_BETWEEN_ADS_SECONDS has by default, so the pause
    // between two ads does not hold this one back.
    Ads::Get->Data().secondsSinceLastAd = 61.0f;
    int closes = 0;
    ASSERT_TRUE(Ads::Get->PlayInterstitialIfAvailable([&closes]() { ++closes; }));
    // The card must survive these 60 frames and be gone after 75 more. At 60 frames a second that
    // checks it at 1 s and at 2.25 s, on either side of the 2 s set above.
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_TRUE(CardInScene());
    for (int i = 0; i < 75; ++i) Frame();
    EXPECT_FALSE(CardInScene());
    EXPECT_EQ(closes, 1);
}

TEST_F(HouseAdTest, CardSpeaksThePlayersLanguage) {
    struct Case {
        const char* locale;
        const char* tag;
        const char* hint;
    } cases[] = {{"fr_FR.UTF-8", "Pub", "Touchez pour continuer"}, {"ja_JP.UTF-8", "広告", "タップして続ける"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        // Set before the launch, so the game started in this pass finds the locale in its
        // environment.
        setenv("LC_ALL", c.locale, 1);
        LaunchDrawn();
        for (int i = 0; i < 300 && Interstitial().GetState() != ADSTATE_LOADED_AD; ++i) Frame();
        Ads::Get->Data().secondsSinceLastAd = 61.0f;
        ASSERT_TRUE(Ads::Get->PlayInterstitialIfAvailable([]() {}));
        Frame();
        Frame();
        engine::Node* card = engine::Director::Get().GetRunningScene()->GetChildByName(kvAdsDesktop::CARD_NAME);
        ASSERT_NE(card, nullptr);
        std::vector<std::string> texts;
        // Looks at the card's direct children only; a label nested deeper would not be found.
        for (engine::Node* n : card->GetChildren()) {
            if (auto* label = dynamic_cast<engine::Label*>(n)) texts.push_back(label->GetString());
        }
        auto shows = [&texts](const std::string& text) {
            return std::find(texts.begin(), texts.end(), text) != texts.end();
        };
        EXPECT_TRUE(shows(c.tag));
        EXPECT_TRUE(shows(c.hint));
        EXPECT_FALSE(shows("Tap to continue"));
        if (c.locale[0] == 'f') Photograph("house-card-fr.png");
        unsetenv("LC_ALL");
        // Each language needs a newly started game, so the fixture is cycled by hand. The calls
        // stay paired: the framework's own SetUp came before the loop, and its TearDown closes the
        // last SetUp made here.
        TearDown();
        SetUp();
    }
}

}  // namespace
