// The game's ad pacing over the desktop ad provider: the gap of play time between interstitials,
// the daily cap, the close callback of the play mode, and what counts as a viewed ad.
#include "game/online/Ads.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <memory>

#include "OnlineAdsTestUtil.h"
#include "TestFolders.h"
#include "engine/platform/FreshStart.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/base/Ref.h"
#include "engine/platform/View.h"
#include "game/online/Config.h"
#include "game/progress/SaveLegacy.h"

namespace {

class AdsPacingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.Made());
        engine::FileUtils::Get().SetWritablePath(folder.Path());
        // The house card writes with the game's font.
        engine::FileUtils::Get().AddSearchPath(std::string(SPANWISE_RESOURCE_DIR) + "/");
        Config::_defaults.clear();
        day = 10;
        Ads::DayOfYear = [this]() { return day; };
    }
    void TearDown() override {
        gameAds.reset();
        ads.reset();
        config.reset();
        // The house card's nodes are autoreleased; no frame loop drains them here.
        engine::FreshStart();
        Config::_defaults.clear();
        Ads::DayOfYear = nullptr;
    }
    void Start(const std::string& overrides = "") {
        if (!overrides.empty()) std::ofstream(folder.Path() + Config::OVERRIDES_FILE) << overrides;
        config = std::make_unique<Config>();
        config->Init();
        ads = std::make_unique<kvAds>();
        gameAds = std::make_unique<Ads>();
        ads->_eventCallback = [this](kvAdType kind, kvAdsEvent event) { Ads::AdsCallback(kind, event, *gameAds); };
        ads->Install();
    }
    // One frame as the game runs it: the framework's ads, then the game's policy.
    void Frame() {
        ads->Update(DesktopAds::DT);
        gameAds->Update(DesktopAds::DT);
    }
    void Run(float seconds) {
        for (int frames = int(seconds / DesktopAds::DT + 0.5f); frames > 0; --frames) Frame();
    }
    bool RunUntilWanted(float limit) {
        for (float t = 0; t < limit; t += DesktopAds::DT) {
            if (gameAds->WantToPlayInterstitial()) return true;
            Frame();
        }
        return gameAds->WantToPlayInterstitial();
    }
    // Shows the interstitial and lets it run until its card closes by itself.
    void PlayOne(int& closes) {
        ASSERT_TRUE(gameAds->PlayInterstitialIfAvailable([&closes]() { ++closes; }));
        Run(desktop.Options().cardSeconds + 0.5f);
    }
    AdsSaveData& Data() { return gameAds->Data(); }

    ScopedFilePaths paths;
    ScopedTempFolder folder{"pacing"};
    DesktopAds desktop;
    int day = 10;
    std::unique_ptr<Config> config;
    std::unique_ptr<kvAds> ads;
    std::unique_ptr<Ads> gameAds;
};

TEST_F(AdsPacingTest, InterstitialsAreSixtySecondsOfPlayApartAndLoadedAheadOfTime) {
    Start();
    // Loaded at once (the gap counts from launch, and the load is asked 60 s ahead) but not shown
    // before 60 s of play.
    Run(2.0f);
    EXPECT_EQ(ads->Ad(ADTYPE_INTERSTITIAL)->GetState(), ADSTATE_LOADED_AD);
    EXPECT_FALSE(gameAds->WantToPlayInterstitial());
    int closes = 0;
    EXPECT_FALSE(gameAds->PlayInterstitialIfAvailable([&closes]() { ++closes; }));
    Run(57.0f);
    EXPECT_FALSE(gameAds->WantToPlayInterstitial());
    EXPECT_TRUE(RunUntilWanted(1.5f));

    PlayOne(closes);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(Data().interstitialsViewedToday, 1);
    EXPECT_EQ(Data().levelsSinceLastAd, 0);
    // The next one is requested as soon as this one closed, and ready long before the gap ends.
    Run(2.0f);
    EXPECT_EQ(ads->Ad(ADTYPE_INTERSTITIAL)->GetState(), ADSTATE_LOADED_AD);
    EXPECT_FALSE(gameAds->WantToPlayInterstitial());
    EXPECT_LT(Data().secondsSinceLastAd, 60.0f);
    EXPECT_TRUE(RunUntilWanted(60.0f));
    EXPECT_GE(Data().secondsSinceLastAd, 60.0f);
    // The callback ran once and was dropped: a later close does not call it again.
    EXPECT_EQ(closes, 1);
}

TEST_F(AdsPacingTest, DailyCapRefusesUntilTheDayChanges) {
    Start(R"({"INTERSTITIAL_ADS_PER_DAY": 3, "GAME_TIME_BETWEEN_ADS_SECONDS": 1})");
    int closes = 0;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(RunUntilWanted(5.0f)) << i;
        PlayOne(closes);
    }
    EXPECT_EQ(closes, 3);
    EXPECT_EQ(Data().interstitialsViewedToday, 3);
    Run(10.0f);
    EXPECT_FALSE(gameAds->WantToPlayInterstitial());
    EXPECT_FALSE(gameAds->PlayInterstitialIfAvailable([&closes]() { ++closes; }));
    day = 11;
    EXPECT_TRUE(RunUntilWanted(5.0f));
    EXPECT_EQ(Data().interstitialsViewedToday, 0);
    EXPECT_EQ(Data().currentDay, 11);
}

TEST_F(AdsPacingTest, NoDailyCapByDefault) {
    Start(R"({"GAME_TIME_BETWEEN_ADS_SECONDS": 1})");
    int closes = 0;
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(RunUntilWanted(5.0f)) << i;
        PlayOne(closes);
    }
    EXPECT_EQ(Data().interstitialsViewedToday, 5);
}

// A gap at the bottom of the int range (as a remote configuration might send) is summed in 64
// bits: it means no gap, never an overflow into a huge one.
TEST_F(AdsPacingTest, ExtremeGapsAreSummedWithoutOverflow) {
    Start();
    Config::_defaults["GAME_TIME_BETWEEN_ADS_SECONDS"] = std::numeric_limits<int32_t>::min();
    EXPECT_TRUE(RunUntilWanted(5.0f));
    Config::_defaults["GAME_TIME_BETWEEN_ADS_SECONDS"] = std::numeric_limits<int32_t>::max();
    Run(1.0f);
    EXPECT_FALSE(gameAds->WantToPlayInterstitial());
}

// An interstitial that never reached the screen is not counted and keeps the gap running; the
// play mode gets control back whether the show fails or the ad is never reported closed.
TEST_F(AdsPacingTest, FailedOrAbandonedAdHandsControlBackAndFailedOnesAreNotCounted) {
    for (bool neverCloses : {false, true}) {
        SCOPED_TRACE(neverCloses ? "never closes" : "show fails");
        desktop.Options().showError = neverCloses ? ADERROR_NONE : ADERROR_INTERNAL_ERROR;
        desktop.Options().neverReportClose = neverCloses;
        Start(R"({"GAME_TIME_BETWEEN_ADS_SECONDS": 1})");
        ASSERT_TRUE(RunUntilWanted(5.0f));
        int closes = 0;
        ASSERT_TRUE(gameAds->PlayInterstitialIfAvailable([&closes]() { ++closes; }));
        Frame();
        if (neverCloses) {
            EXPECT_EQ(Data().interstitialsViewedToday, 1);  // it did reach the screen
            Run(179.0f);
            EXPECT_EQ(closes, 0);
            Run(2.0f);
        } else {
            EXPECT_EQ(Data().interstitialsViewedToday, 0);
            EXPECT_GT(Data().secondsSinceLastAd, 1.0f);
        }
        EXPECT_EQ(closes, 1);
        gameAds.reset();
        ads.reset();
        config.reset();
    }
}

TEST_F(AdsPacingTest, BannerZoneDefaultsToAStripAtTheBottom) {
    Start();
    engine::View view("test", engine::Size(1080, 1920));
    engine::View* previous = engine::Director::Get().GetView();
    engine::Director::Get().SetView(&view);
    EXPECT_NEAR(gameAds->GetBannerTopAsRatio(), 1080.0f * 50 / 350 / 1920, 1e-5);
    engine::Director::Get().SetView(previous);
}

}  // namespace
