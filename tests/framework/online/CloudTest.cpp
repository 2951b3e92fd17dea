// The cloud service over the desktop provider: sign-in outcomes, sign-out, loads and saves handed
// to the receivers on the main thread, the commit rules that protect cloud progress, and the
// cloud-save front's errors and analytics.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "OnlineTestUtil.h"
#include "engine/platform/FileUtils.h"
#include "engine/base/Log.h"
#include "framework/core/kvGame.h"
#include "framework/core/kvLoc.h"
#include "framework/online/kvAnalytics.h"
#include "framework/online/kvCloudSave.h"
#include "framework/online/kvGPG.h"
#include "framework/online/kvLeaderboards.h"
#include "tests/support/LogCapture.h"

namespace {

// Records each event with the thread it arrived on.
class Receiver : public kvGPGCbk {
public:
    // Registration is static and needs no kvGPG object, so one Receiver goes on listening while
    // Start replaces the service.
    Receiver() { kvGPG::AddCallbacks(this); }
    ~Receiver() override { kvGPG::RemoveCallbacks(this); }
    void kvGPGGameLoaded(bool ok) override { _Add(std::string("loaded ") + (ok ? "ok" : "fail")); }
    void kvGPGConnected(bool ok, const std::string& message) override {
        // The message follows after one space and only when there is one, so a success reads
        // "connected ok" and a cancelled sign-in "connected fail no_connection\nERROR_CANCELED".
        _Add(std::string("connected ") + (ok ? "ok" : "fail") + (message.empty() ? "" : " " + message));
    }
    void kvGPGDisconnected() override { _Add("disconnected"); }
    void kvGPGGameSaved(bool ok) override { _Add(std::string("saved ") + (ok ? "ok" : "fail")); }

    std::vector<std::string> events;
    // Sticky: clearing events leaves it set, so one stray callback at any point of a test is still
    // seen in TearDown.
    bool offMainThread = false;

private:
    void _Add(const std::string& event) {
        if (std::this_thread::get_id() != _main) offMainThread = true;
        events.push_back(event);
    }
    // Taken when the fixture is built, which happens on the thread that runs the test body and
    // calls Update.
    std::thread::id _main = std::this_thread::get_id();
};

// Copies the characters without a terminating zero: "first" becomes five bytes.
std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Members are destroyed in reverse order of declaration, so the front and the service go before
// the provider, the receiver and the temporary folder declared above them. Keep gpg and cloudSave
// below those when adding members.
class CloudTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here leaves SetUp before the writable path is changed, and gtest then
        // skips the test body.
        ASSERT_TRUE(_folder.Made());
        engine::FileUtils::Get().SetWritablePath(_folder.Path());
        // The flag is static and outlives the fixture; without saving it here, a test that plays
        // an instant app would change the tests after it.
        _instant = kvGame::_googleplay_instant;
    }
    void TearDown() override {
        kvGame::_googleplay_instant = _instant;
        EXPECT_FALSE(receiver.offMainThread);
    }
    // Builds kvGPG (and the front) on the desktop provider and lets its silent sign-in at start
    // run out; what that brought is moved to startEvents.
    void Start() {
        // Both old objects are gone before new ones are built, so two services never overlap
        // within the fixture. The front goes first, the reverse of the order they are built in.
        cloudSave.reset();
        gpg.reset();
        receiver.events.clear();
        gpg = std::make_unique<kvGPG>();
        cloudSave = std::make_unique<kvCloudSave>();
        // The front is built before Install, so it already exists when the result of the silent
        // sign-in is delivered.
        gpg->Install();
        cloud.Settle(*gpg);
        startEvents = receiver.events;
        receiver.events.clear();
        // The failed silent sign-in can leave its message with the front; a test must see only the
        // errors it causes itself.
        cloudSave->SetLastError("");
    }
    // Reads the file whole, line breaks included. If the file does not exist the result is an
    // empty string, so a search for an event fails instead of crashing.
    std::string AnalyticsLog() {
        std::ifstream in(_folder.Path() + kvAnalytics::LOG_FILE);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    ScopedFilePaths _paths;
    ScopedTempFolder _folder{"cloudtest"};
    bool _instant = false;
    Receiver receiver;
    DesktopCloud cloud;
    std::unique_ptr<kvGPG> gpg;
    std::unique_ptr<kvCloudSave> cloudSave;
    std::vector<std::string> startEvents;
};

TEST_F(CloudTest, SignInOutcomes) {
    // The cases share one service and run in this order: the failing one starts from CONNECTED,
    // left by the first, so a failed Connect must also end an earlier connection.
    struct Case {
        kvGPGDesktopOptions::ESignIn outcome;
        kvGPGConnectionState state;
        std::string event;
    } cases[] = {
        {kvGPGDesktopOptions::SIGN_IN_OK, GPG_CONNECTED, "connected ok"},
        {kvGPGDesktopOptions::SIGN_IN_FAIL, GPG_DISCONNECTED, "connected fail no_connection\nERROR_NETWORK_OPERATION_FAILED"},
        {kvGPGDesktopOptions::SIGN_IN_CANCEL, GPG_DISCONNECTED, "connected fail no_connection\nERROR_CANCELED"},
    };
    Start();
    // Never signed in on this profile: the silent sign-in at start asks for a real one.
    EXPECT_EQ(gpg->GetConnectionState(), GPG_DISCONNECTED);
    EXPECT_EQ(startEvents, std::vector<std::string>{"connected fail no_connection\nERROR_NOT_AUTHORIZED"});
    for (const Case& c : cases) {
        receiver.events.clear();
        cloudSave->SetLastError("");
        cloud.Provider().SetSignInOutcome(c.outcome);
        // With the provider held, the result cannot arrive yet, which proves that Connect itself
        // calls no receiver.
        cloud.Provider().Hold();
        gpg->Connect();
        EXPECT_TRUE(receiver.events.empty());
        cloud.Provider().Release();
        // Waits for the provider without calling Update. The state has already changed by then,
        // while the event is still queued; code that reads the state can therefore be ahead of the
        // callbacks.
        cloud.Provider().WaitIdle();
        EXPECT_EQ(gpg->GetConnectionState(), c.state);
        EXPECT_TRUE(receiver.events.empty()) << "events wait for the main thread's update";
        gpg->Update(0.016f);
        EXPECT_EQ(receiver.events, std::vector<std::string>{c.event});
        // The front keeps the failure's message for the dialog.
        EXPECT_EQ(cloudSave->GetLastError(), c.state == GPG_CONNECTED ? "" : c.event.substr(std::string("connected fail ").size()));
    }
}

// The main menu shows "connect" while DISCONNECTED: a successful sign-in must never pass there.
TEST_F(CloudTest, ConnectionStatesOfSignInAndSignOut) {
    Start();
    // The capture begins after Start, so the transitions of the silent sign-in are not among the
    // steps. The log is used because CONNECTING and DISCONNECTING are over before Settle returns
    // and a look at the state afterwards would miss them.
    engine::LogCapture log;
    gpg->Connect();
    cloud.Settle(*gpg);
    gpg->Disconnect();
    cloud.Settle(*gpg);
    cloud.Provider().SetSignInOutcome(kvGPGDesktopOptions::SIGN_IN_FAIL);
    gpg->Connect();
    cloud.Settle(*gpg);
    std::vector<std::string> steps;
    for (const std::string& line : log.Messages()) {
        // rfind with position 0 can match only at the start of the line, so this is a "starts
        // with" test.
        if (line.rfind("connection ", 0) == 0) steps.push_back(line);
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"connection DISCONNECTED -> CONNECTING", "connection CONNECTING -> CONNECTED",
                                               "connection CONNECTED -> DISCONNECTING",
                                               "connection DISCONNECTING -> DISCONNECTED",
                                               "connection DISCONNECTED -> CONNECTING",
                                               "connection CONNECTING -> DISCONNECTED"}));
}

TEST_F(CloudTest, SignInIsRememberedUntilSignOut) {
    Start();
    cloud.SignInAndMerge(*gpg);
    // Only the service and the front are rebuilt; the provider object and the folder stay, and
    // with them the remembered sign-in.
    Start();  // the next run signs in by itself
    EXPECT_EQ(gpg->GetConnectionState(), GPG_CONNECTED);
    EXPECT_EQ(startEvents, std::vector<std::string>{"connected ok"});

    gpg->Disconnect();
    cloud.Settle(*gpg);
    EXPECT_EQ(gpg->GetConnectionState(), GPG_DISCONNECTED);
    EXPECT_EQ(receiver.events.back(), "disconnected");
    Start();
    EXPECT_EQ(gpg->GetConnectionState(), GPG_DISCONNECTED);
    // One event and a DISCONNECTED state: the silent sign-in was tried and refused, and outside an
    // instant app no interactive attempt follows it.
    EXPECT_EQ(startEvents.size(), 1u);
}

TEST_F(CloudTest, FailedAutomaticSignInOfAnInstantAppTriesOneInteractiveSignIn) {
    kvGame::_googleplay_instant = true;
    // Sets the outcome of the interactive sign-in. The silent one on a fresh profile fails with
    // ERROR_NOT_AUTHORIZED whatever is set here, so the two error texts tell which attempt an
    // event belongs to.
    cloud.Options().signIn = kvGPGDesktopOptions::SIGN_IN_FAIL;
    Start();  // the silent sign-in's failure is delivered; the retry starts at its delivery
    ASSERT_EQ(startEvents, (std::vector<std::string>{"connected fail no_connection\nERROR_NOT_AUTHORIZED"}));
    cloud.Settle(*gpg);
    EXPECT_EQ(receiver.events, (std::vector<std::string>{"connected fail no_connection\nERROR_NETWORK_OPERATION_FAILED"}));
    receiver.events.clear();
    EXPECT_EQ(gpg->GetConnectionState(), GPG_DISCONNECTED);
    // An interactive sign-in that fails is not retried.
    gpg->Connect();
    cloud.Settle(*gpg);
    // A second event would mean that this failure had started another attempt, and with a lasting
    // network error the attempts would never end.
    EXPECT_EQ(receiver.events.size(), 1u);
}

TEST_F(CloudTest, LoadDeliversBytesAndKeepsThemOnFailure) {
    Start();
    cloud.SignInAndMerge(*gpg);  // nothing stored yet: an empty snapshot
    EXPECT_TRUE(gpg->_loadedData.empty());
    // The nearest float is about 7199.9995 s, or 7199999.5 ms. Rounding would store 7200000, a
    // full second hour that was not yet played.
    gpg->SaveGame(Bytes("first"), "d", 1, 7199.9996f);
    cloud.Settle(*gpg);
    DesktopCloud::Stored stored = cloud.Read("save");
    EXPECT_EQ(stored.meta["played_time_ms"], 7199999);  // truncated to whole milliseconds

    receiver.events.clear();
    gpg->LoadGame("save");
    // The flag is set by the call itself, before any Update, so a caller can rely on it right
    // after LoadGame.
    EXPECT_TRUE(gpg->IsLoading());
    cloud.Settle(*gpg);
    EXPECT_FALSE(gpg->IsLoading());
    EXPECT_EQ(gpg->_loadedData, Bytes("first"));
    EXPECT_GT(gpg->_lastModified, 1000000000);

    cloud.Provider().FailNextReads(1);
    gpg->LoadGame();
    cloud.Settle(*gpg);
    // After a failed load the old bytes are still there, so only _loadOk tells whether _loadedData
    // came from the latest load.
    EXPECT_FALSE(gpg->_loadOk);
    EXPECT_EQ(gpg->_loadedData, Bytes("first"));
    EXPECT_EQ(receiver.events, (std::vector<std::string>{"loaded ok", "loaded fail"}));
}

TEST_F(CloudTest, FailuresReachTheFrontAndAnalytics) {
    kvAnalytics analytics;
    kvLoc loc;
    // The front's error is this localized text, looked up by key, and not a message from the
    // provider.
    loc._texts["cstoclouderror"] = "Could not save to the cloud";
    Start();
    cloud.SignInAndMerge(*gpg);
    cloud.Provider().FailNextCommits(1);
    engine::LogCapture capture;
    gpg->SaveGame(Bytes("x"));
    cloud.Settle(*gpg);
    EXPECT_EQ(capture.Count("cloud commit failed: trying again in 2 s"), 1);
    EXPECT_EQ(receiver.events.back(), "saved fail");
    // A commit that waits for its retry does not count as saving. The retry has not run when
    // Settle returns, which is why nothing is stored below.
    EXPECT_FALSE(gpg->IsSaving());
    EXPECT_EQ(cloudSave->GetLastError(), "Could not save to the cloud");
    EXPECT_FALSE(cloud.Read().exists);

    cloud.Provider().FailNextReads(1);
    std::vector<std::string> heard;
    // The callback runs during Settle and writes to a local by reference, so Settle has to come
    // before heard goes out of scope. A failed load still calls back, once, with an empty list.
    cloudSave->LoadFromCloud([&](const std::vector<std::vector<uint8_t>>& list, bool ok) {
        heard.push_back(std::string(ok ? "ok " : "fail ") + std::to_string(list.size()));
    });
    cloud.Settle(*gpg);
    EXPECT_EQ(heard, std::vector<std::string>{"fail 0"});
    std::string log = AnalyticsLog();
    EXPECT_NE(log.find("\"id\":\"ui:cloud_save:save_err\""), std::string::npos);
    EXPECT_NE(log.find("\"id\":\"ui:cloud_save:load_err\""), std::string::npos);
}

TEST_F(CloudTest, NothingIsCommittedWithoutASignIn) {
    Start();
    gpg->SaveGame(Bytes("x"));
    // The save is refused at once and not queued, and the receivers get no "saved fail" for it
    // either.
    EXPECT_FALSE(gpg->IsSaving());
    cloud.Settle(*gpg);
    EXPECT_TRUE(receiver.events.empty());
    EXPECT_FALSE(cloud.Read().exists);
}

// The most harmful fault of a cloud copy: a fresh install (empty progress) signs in, and its first
// save replaces the progress of the account before the cloud copy was read and merged.
TEST_F(CloudTest, CloudProgressSurvivesAFreshInstallUntilItIsMerged) {
    for (bool failFirstRead : {false, true}) {
        SCOPED_TRACE(failFirstRead ? "first read fails" : "first read is slow");
        // A new cloud folder for each pass, so the progress merged at the end of the first pass
        // cannot help the second.
        ScopedTempFolder shared("shared");
        {
            // The first installation lives in its own block: its service and provider are
            // destroyed before the second one opens the same cloud folder.
            DesktopCloud before(shared.Path() + "cloud/");
            kvGPG old;
            old.Install();
            before.SignInAndMerge(old);
            old.SaveGame(Bytes("old progress"), "", 0, 500.0f);
            before.Settle(old);
        }
        ScopedTempFolder reinstall("reinstall");
        DesktopCloud after(shared.Path() + "cloud/", reinstall.Path());
        kvGPG gpg2;
        gpg2.Install();
        gpg2.Connect();
        after.Settle(gpg2);
        ASSERT_EQ(gpg2.GetConnectionState(), GPG_CONNECTED);
        // Set only after the sign-in has settled, so that the failure is spent on the LoadGame
        // below.
        if (failFirstRead) after.Provider().FailNextReads(1);
        engine::LogCapture log;
        after.Provider().Hold();
        // The load is held and still open when the save comes in, which is the moment when an
        // early commit would overwrite "old progress".
        gpg2.LoadGame();
        gpg2.SaveGame(Bytes("new level only"), "", 0, 10.0f);  // a level solved meanwhile
        EXPECT_FALSE(gpg2.IsSaving());
        after.Provider().Release();
        after.Settle(gpg2);
        EXPECT_EQ(after.Read().bytes, Bytes("old progress"));
        if (failFirstRead) {
            EXPECT_FALSE(gpg2._loadOk);
            EXPECT_EQ(log.Count("cloud load failed: trying again in 2 s"), 1);
            // If this call were accepted after a failed load, the next save would be committed and
            // the stored progress lost.
            gpg2.CloudMerged();  // nothing was loaded: refused
            gpg2.SaveGame(Bytes("new level only"), "", 0, 20.0f);  // tries the load again
            after.Settle(gpg2);
            EXPECT_EQ(after.Read().bytes, Bytes("old progress"));
        }
        // Both passes meet here with the old progress loaded: the slow one from its first load,
        // the failing one from the load that the refused save started.
        ASSERT_TRUE(gpg2._loadOk);
        EXPECT_EQ(gpg2._loadedData, Bytes("old progress"));
        // Only now, after a successful load, does the merge open the way for commits, and the save
        // that follows replaces the cloud copy.
        gpg2.CloudMerged();
        gpg2.SaveGame(Bytes("old progress + new level"), "", 0, 510.0f);
        after.Settle(gpg2);
        EXPECT_EQ(after.Read().bytes, Bytes("old progress + new level"));
    }
}

TEST_F(CloudTest, OverlappingSavesCommitOneAtATimeAndTheNewestLast) {
    Start();
    cloud.SignInAndMerge(*gpg);
    receiver.events.clear();
    cloud.Provider().Hold();
    // "one" goes to the provider at once. "two" and "three" share a single waiting place, where
    // the later save replaces the earlier.
    gpg->SaveGame(Bytes("one"));
    gpg->SaveGame(Bytes("two"));
    gpg->SaveGame(Bytes("three"));
    EXPECT_TRUE(gpg->IsSaving());
    cloud.Provider().Release();
    cloud.Provider().WaitIdle();
    // Held again before Update, or the commit that Update starts could finish before the checks
    // below look at it.
    cloud.Provider().Hold();
    gpg->Update(0.016f);  // delivers the first commit and starts the next one
    EXPECT_EQ(cloud.Read().bytes, Bytes("one"));
    EXPECT_TRUE(gpg->IsSaving());  // "three" is on its way; "two" was replaced by it
    cloud.Provider().Release();
    cloud.Settle(*gpg);
    EXPECT_FALSE(gpg->IsSaving());
    EXPECT_EQ(cloud.Read().bytes, Bytes("three"));
    // Two commits, two events: the replaced save "two" is not reported to the receivers at all.
    EXPECT_EQ(receiver.events, (std::vector<std::string>{"saved ok", "saved ok"}));
}

TEST_F(CloudTest, SaveAndLoadFinishedInOneFrameArriveSaveFirst) {
    Start();
    cloud.SignInAndMerge(*gpg);
    receiver.events.clear();
    cloud.Provider().Hold();
    // The load is requested first and yet reported last: when both results wait for the same
    // Update, the order of delivery is fixed and does not follow the requests. The save is
    // accepted during the load because this sign-in was already merged.
    gpg->LoadGame();
    gpg->SaveGame(Bytes("x"));
    cloud.Provider().Release();
    cloud.Settle(*gpg);
    EXPECT_EQ(receiver.events, (std::vector<std::string>{"saved ok", "loaded ok"}));
}

TEST_F(CloudTest, SignOutAndNewSignInNeedANewMerge) {
    Start();
    cloud.SignInAndMerge(*gpg);
    gpg->Disconnect();
    cloud.Settle(*gpg);
    gpg->Connect();
    cloud.Settle(*gpg);
    // Permission to commit belongs to one sign-in. After a new one the cloud may hold other
    // progress, so the earlier merge no longer counts.
    EXPECT_FALSE(gpg->CanCommit());
    gpg->SaveGame(Bytes("unmerged"));
    cloud.Settle(*gpg);  // the refused save asked for the load
    EXPECT_FALSE(cloud.Read().exists);
    // Accepted although the cloud is empty: a load that succeeds with an empty snapshot counts as
    // loaded, unlike one that failed.
    gpg->CloudMerged();
    EXPECT_TRUE(gpg->CanCommit());
}

TEST_F(CloudTest, PlayTimeDescriptionCountsWholeHours) {
    kvLoc loc;
    // Only %d and %% are replaced; %s and %n must come out as plain text. Used directly as a
    // printf format, they would take arguments that nobody passed.
    loc._texts["cloudsave_playtime_hours"] = "%d h %s %n 100%%";
    struct Case {
        // 7199 s is one second short of two hours and gives 1, since the division by 3600 drops
        // the fraction.
        float seconds;
        std::string text;
    } cases[] = {{0.0f, "0 h %s %n 100%"}, {7199.0f, "1 h %s %n 100%"}, {7200.0f, "2 h %s %n 100%"}};
    for (const Case& c : cases) EXPECT_EQ(kvCloudSaveGPGInterface::PlayTimeDescription(c.seconds), c.text);
}

TEST_F(CloudTest, InstantAppLoadingScreenWaitsForARunningLoadAtMostThreeSeconds) {
    Start();
    cloud.SignInAndMerge(*gpg);
    kvCloudSaveContent content;
    content.Load();
    EXPECT_TRUE(content.IsLoaded());  // an installed app never waits
    kvGame::_googleplay_instant = true;
    content.Load();
    EXPECT_TRUE(content.IsLoaded());  // no load running
    cloud.Provider().Hold();
    gpg->LoadGame();
    content.Load();
    EXPECT_TRUE(content.IsInProgress());
    // 2.9 s is still under the limit of three seconds; the 0.2 s that follow make it 3.1 and end
    // the wait although the load is still held.
    content.LoadUpdate(2.9f);
    EXPECT_TRUE(content.IsInProgress());
    content.LoadUpdate(0.2f);
    EXPECT_TRUE(content.IsLoaded());
    content.Load();
    // The other way out of the wait: here the load finishes, and a mere 0.1 s of update is enough.
    cloud.Provider().Release();
    cloud.Settle(*gpg);
    content.LoadUpdate(0.1f);
    EXPECT_TRUE(content.IsLoaded());
}

TEST_F(CloudTest, LeaderboardsOpenAllBoardsWithoutIds) {
    Start();
    kvLeaderboards boards;
    engine::LogCapture log;
    // Without a list of boards the call opens all of them; after InitLeaderboards the same call
    // opens "best".
    boards.OpenUI();
    boards.InitLeaderboards({"best"});
    boards.OpenUI();
    boards.SubmitScore(1, 5);  // out of the list: nothing
    boards.SubmitScore(0, 5);
    // The whole log is compared, so a line written for the index past the end would fail the test.
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"leaderboards: all", "leaderboards: best", "leaderboards: score 5 to best"}));
}

}  // namespace
