// The ad state machines over the desktop ad provider: the path of an interstitial from creation
// to close, each SDK failure and its retry, the show failures and the ad that never closes, and
// frames that must neither count time twice nor spin.
#include "framework/online/kvAds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OnlineAdsTestUtil.h"
#include "TestFolders.h"
#include "engine/platform/FreshStart.h"
#include "engine/platform/FileUtils.h"
#include "engine/base/Ref.h"
#include "engine/base/Log.h"
#include "framework/online/kvAnalytics.h"
#include "tests/support/LogCapture.h"

namespace {

// Fixture that drives kvAds by hand: a test sets the provider's options, calls Install, then
// advances time with Run, RunUntil or single Update calls. Nothing moves between those calls,
// which lets the tests check the state just before and just after a time limit. Announced events
// collect in `events` as "kind event" texts.
class AdsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.Made());
        engine::FileUtils::Get().SetWritablePath(folder.Path());
        // The house card writes with the game's font.
        engine::FileUtils::Get().AddSearchPath(std::string(SPANWISE_RESOURCE_DIR) + "/");
    }
    // The house card's nodes are autoreleased; no frame loop drains them here.
    void TearDown() override {
        // The ads go before the fixture's members are destroyed: `events` is declared after `ads`
        // and would be destroyed first, while the callback installed in `ads` still writes to it.
        ads.reset();
        engine::FreshStart();
    }
    void Install() {
        // The old object is destroyed before the new one is built; assigning the result of
        // make_unique directly would let the two exist together for a moment.
        ads.reset();
        ads = std::make_unique<kvAds>();
        // The callback is in place before ads->Install(), so an event raised during installation
        // is recorded as well.
        ads->_eventCallback = [this](kvAdType kind, kvAdsEvent event) {
            events.push_back(std::string(kvAdTypeName(kind)) + " " + kvAdsEventName(event));
        };
        ads->Install();
    }
    kvAdBase& Interstitial() { return *ads->Ad(ADTYPE_INTERSTITIAL); }
    // Frames of the headless frame time until `seconds` have passed.
    void Run(float seconds) {
        // Rounds to the nearest whole number of frames, so a quotient that falls slightly below an
        // integer does not lose a frame.
        for (int frames = int(seconds / DesktopAds::DT + 0.5f); frames > 0; --frames) ads->Update(DesktopAds::DT);
    }
    // Runs frames until the state is reached; false after `limit` seconds.
    bool RunUntil(kvAdState state, float limit) {
        // The state is tested before each frame, so a state already reached costs no time. The
        // test after the loop covers the last frame.
        for (float t = 0; t < limit; t += DesktopAds::DT) {
            if (Interstitial().GetState() == state) return true;
            ads->Update(DesktopAds::DT);
        }
        return Interstitial().GetState() == state;
    }

    ScopedFilePaths paths;
    ScopedTempFolder folder{"ads"};
    DesktopAds desktop;
    std::unique_ptr<kvAds> ads;
    std::vector<std::string> events;
};

TEST_F(AdsTest, InterstitialFromCreationToCloseAndAFreshObject) {
    kvAnalytics analytics;
    engine::LogCapture log;
    Install();
    EXPECT_EQ(Interstitial().GetState(), ADSTATE_TO_INITIALIZE);
    ASSERT_TRUE(RunUntil(ADSTATE_INITIALIZED, 1.0f));
    Run(1.0f);
    EXPECT_EQ(Interstitial().GetState(), ADSTATE_INITIALIZED);  // waits for a load request
    // Load only files a request; the state changes in the next Update.
    EXPECT_TRUE(Interstitial().Load());
    ads->Update(DesktopAds::DT);
    EXPECT_EQ(Interstitial().GetState(), ADSTATE_LOADING_AD);
    Run(0.9f);
    EXPECT_EQ(Interstitial().GetState(), ADSTATE_LOADING_AD);  // the provider's load delay is 1 s
    ASSERT_TRUE(RunUntil(ADSTATE_LOADED_AD, 0.2f));
    Interstitial().Show();
    ads->Update(DesktopAds::DT);
    EXPECT_EQ(Interstitial().GetState(), ADSTATE_SHOWING_AD);
    EXPECT_TRUE(desktop.Provider().IsCardShown());
    EXPECT_EQ(events, std::vector<std::string>{"interstitial shown_ad"});
    // One frame of the 5 s has already passed, so 4.9 s more ends just before the card closes and
    // the next 0.2 s takes it past that point.
    Run(4.9f);
    EXPECT_EQ(Interstitial().GetState(), ADSTATE_SHOWING_AD);  // the card stays up 5 s
    ASSERT_TRUE(RunUntil(ADSTATE_INITIALIZING, 0.2f));         // closed, reported, re-created
    EXPECT_FALSE(desktop.Provider().IsCardShown());
    EXPECT_EQ(events, (std::vector<std::string>{"interstitial shown_ad", "interstitial closed_ad"}));
    EXPECT_TRUE(log.Contains("event ads ad_type=interstitial ad_state=LOADING_AD result=Success"));
    EXPECT_TRUE(log.Contains("event ad_view info=interstitial"));

    // A click closes the next one at once.
    ASSERT_TRUE(RunUntil(ADSTATE_INITIALIZED, 1.0f));
    Interstitial().Load();
    ASSERT_TRUE(RunUntil(ADSTATE_LOADED_AD, 2.0f));
    Interstitial().Show();
    ads->Update(DesktopAds::DT);
    // Closing the card changes nothing in kvAds by itself; the Update that follows notices it,
    // long before the 5 s are over.
    desktop.Provider().CloseCard();
    ads->Update(DesktopAds::DT);
    EXPECT_EQ(Interstitial().GetState(), ADSTATE_INITIALIZING);
    EXPECT_EQ(events.back(), "interstitial closed_ad");
}

// Runs the whole failure path for each named load error and for 42, a code without a name that
// must be reported as "Other". Each round installs a new kvAds, so no state or waiting time
// carries over.
TEST_F(AdsTest, EachLoadFailureWaitsThirtySecondsThenStartsAgain) {
    struct Case {
        int code;
        const char* result;
    } cases[] = {{ADERROR_UNINITIALIZED, "Uninitialized"},   {ADERROR_ALREADY_INITIALIZED, "AlreadyInitialized"},
                 {ADERROR_LOAD_IN_PROGRESS, "LoadInProgress"}, {ADERROR_INTERNAL_ERROR, "InternalError"},
                 {ADERROR_INVALID_REQUEST, "InvalidRequest"}, {ADERROR_NETWORK_ERROR, "NetworkError"},
                 {ADERROR_NO_FILL, "NoFill"},                 {ADERROR_NO_WINDOW_TOKEN, "NoWindowToken"},
                 {42, "Other"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        // Options for the next provider are set on `desktop` before Install; those of the running
        // provider are changed through Provider() further down.
        desktop.Options().loadError = c.code;
        Install();
        ASSERT_TRUE(RunUntil(ADSTATE_INITIALIZED, 1.0f));
        Interstitial().Load();
        ASSERT_TRUE(RunUntil(ADSTATE_FAILURE, 2.0f));
        EXPECT_EQ(Interstitial().loadResult, c.result);
        // 29.9 s and then 0.2 s more bracket the 30 s wait. Only leaving FAILURE is checked after
        // it, since the retry may have passed through several states by then.
        Run(29.9f);
        EXPECT_EQ(Interstitial().GetState(), ADSTATE_FAILURE);
        Run(0.2f);
        EXPECT_NE(Interstitial().GetState(), ADSTATE_FAILURE);
        // The retry starts from a fresh SDK object and succeeds once the network is back.
        desktop.Provider().Options().loadError = ADERROR_NONE;
        ASSERT_TRUE(RunUntil(ADSTATE_INITIALIZED, 1.0f));
        Interstitial().Load();
        EXPECT_TRUE(RunUntil(ADSTATE_LOADED_AD, 2.0f));
        desktop.Options().loadError = ADERROR_NONE;
    }
}

TEST_F(AdsTest, ShowThatFailsOrNeverClosesEndsInFailureAndIsAnnounced) {
    for (bool neverCloses : {false, true}) {
        SCOPED_TRACE(neverCloses ? "never closes" : "show fails");
        events.clear();
        // Both options are written in each round, so the first round's show error cannot leak into
        // the second.
        desktop.Options().showError = neverCloses ? ADERROR_NONE : ADERROR_NO_WINDOW_TOKEN;
        desktop.Options().neverReportClose = neverCloses;
        Install();
        ASSERT_TRUE(RunUntil(ADSTATE_INITIALIZED, 1.0f));
        Interstitial().Load();
        ASSERT_TRUE(RunUntil(ADSTATE_LOADED_AD, 2.0f));
        Interstitial().Show();
        ads->Update(DesktopAds::DT);
        if (neverCloses) {
            EXPECT_EQ(Interstitial().GetState(), ADSTATE_SHOWING_AD);
            // The limit for an ad that never reports its close is 180 s: still showing after 179.9
            // s, failed within the next 0.2 s.
            Run(179.9f);
            EXPECT_EQ(Interstitial().GetState(), ADSTATE_SHOWING_AD);
            Run(0.2f);
            EXPECT_EQ(events, (std::vector<std::string>{"interstitial shown_ad", "interstitial show_failed"}));
        } else {
            EXPECT_EQ(Interstitial().showResult, "NoWindowToken");
            // A show that fails at once must not announce shown_ad first, so show_failed is the
            // only event.
            EXPECT_EQ(events, std::vector<std::string>{"interstitial show_failed"});
        }
        EXPECT_EQ(Interstitial().GetState(), ADSTATE_FAILURE);
    }
}

TEST_F(AdsTest, DisabledWithoutUnitIdOrWhenTheSdkFails) {
    Install();
    EXPECT_EQ(ads->Ad(ADTYPE_REWARDED)->GetState(), ADSTATE_DISABLED);
    // A disabled ad refuses the load request, and frames do not bring it back.
    EXPECT_FALSE(ads->Ad(ADTYPE_REWARDED)->Load());
    Run(1.0f);
    EXPECT_EQ(ads->Ad(ADTYPE_REWARDED)->GetState(), ADSTATE_DISABLED);

    desktop.Options().sdkFails = true;
    Install();
    for (kvAdType kind : {ADTYPE_INTERSTITIAL, ADTYPE_REWARDED, ADTYPE_BANNER}) {
        EXPECT_EQ(ads->Ad(kind)->GetState(), ADSTATE_DISABLED) << kvAdTypeName(kind);
    }
    engine::LogCapture log;
    // A kind outside the known ones logs an error and yields the rewarded ad, so the caller still
    // gets an object.
    EXPECT_EQ(ads->Ad(7), ads->Ad(ADTYPE_REWARDED));
    EXPECT_TRUE(log.Contains("should not happen"));
}

TEST_F(AdsTest, RewardedVideoRewardsOnlyWhenWatchedToTheEnd) {
    // The unit id has to be set before Install; without one the rewarded ad ends up DISABLED, as
    // the previous test shows.
    kvAds::RewardedId = "rewarded-unit";
    Install();
    kvAdBase& rewarded = *ads->Ad(ADTYPE_REWARDED);
    for (bool watched : {true, false}) {
        events.clear();
        // In the first round the request comes straight after Install, without waiting for
        // INITIALIZED, so it has to be remembered until the ad can load. The second round uses the
        // same object and shows that it can load again.
        rewarded.Load();
        // RunUntil watches only the interstitial, hence this loop; its 300 frames keep a stuck ad
        // from hanging the test.
        for (int i = 0; i < 300 && rewarded.GetState() != ADSTATE_LOADED_AD; ++i) ads->Update(DesktopAds::DT);
        ASSERT_EQ(rewarded.GetState(), ADSTATE_LOADED_AD);
        rewarded.Show();
        ads->Update(DesktopAds::DT);
        ASSERT_EQ(rewarded.GetState(), ADSTATE_SHOWING_AD);
        if (!watched) desktop.Provider().CloseCard();
        // 5.1 s is past the card's full time. In the round closed early it also leaves time for a
        // reward that must not come.
        Run(5.1f);
        EXPECT_EQ(rewarded.GetState(), ADSTATE_INITIALIZED);  // the rewarded object is kept
        std::vector<std::string> expected = {"rewarded shown_ad", "rewarded closed_ad"};
        // The reward is announced after the close, so code that acts on closed_ad cannot know yet
        // whether one follows.
        if (watched) expected.push_back("rewarded reward");
        EXPECT_EQ(events, expected);
    }
}

// A step whose SDK call fails at once, with a frame long enough to end the failure wait.
class FailingAd : public kvAdBase {
public:
    FailingAd() : kvAdBase(ADTYPE_INTERSTITIAL, "unit", false) {}
    // Counts the passes of the state machine and leaves the work to the base class, so a test can
    // see how many one Update needs.
    void _UpdateStateMachine(float dt) override {
        ++runs;
        kvAdBase::_UpdateStateMachine(dt);
    }
    bool _InitializationComplete(std::string& result) override {
        result = "NetworkError";
        // true means the step has finished, not that it succeeded; the result text makes it a
        // failure.
        return true;
    }
    kvAdState _GetNextAdState() override { return ADSTATE_TO_INITIALIZE; }
    int runs = 0;
};

TEST_F(AdsTest, AFrameCountsItsTimeOnceAndCannotSpin) {
    FailingAd ad;
    ad.Update(0.25f);  // TO_INITIALIZE -> INITIALIZING -> FAILURE in one frame
    EXPECT_EQ(ad.GetState(), ADSTATE_FAILURE);
    // The 0.25 s is not credited to the state entered during that frame; only the next frame
    // counts towards the wait.
    EXPECT_EQ(ad.stateTime, 0.0f);
    ad.Update(0.25f);
    EXPECT_EQ(ad.stateTime, 0.25f);
    ad.runs = 0;
    // 1000 s ends the failure wait, and the restart fails in the same frame. If the new FAILURE
    // inherited those 1000 s, its wait would be over at once too and the machine would loop
    // without end.
    ad.Update(1000.0f);  // the retry fails at once, again and again
    EXPECT_EQ(ad.GetState(), ADSTATE_FAILURE);
    EXPECT_EQ(ad.stateTime, 0.0f);
    EXPECT_LE(ad.runs, 10);
}

// The status decides, since the error code is 0 in all three calls: a pending future leaves the
// text alone, and an invalid one counts as finished, so that a caller does not wait for it
// forever.
TEST_F(AdsTest, FutureResultTexts) {
    std::string result = "unchanged";
    EXPECT_FALSE(kvAdSdk::_CheckFutureCompleted({kvAdFuture::PENDING, 0}, result));
    EXPECT_EQ(result, "unchanged");
    EXPECT_TRUE(kvAdSdk::_CheckFutureCompleted({kvAdFuture::INVALID, 0}, result));
    EXPECT_EQ(result, "FutureInvalid");
    EXPECT_TRUE(kvAdSdk::_CheckFutureCompleted({kvAdFuture::COMPLETE, 0}, result));
    EXPECT_EQ(result, "Success");
}

}  // namespace
