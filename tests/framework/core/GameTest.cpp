/*
 * Runs a whole game on a headless backend and checks how kvGame switches modes, loads contents,
 * runs managers and passes on messages from the platform. The fixture builds a fresh backend and
 * game for each test, Launch starts them, and Frame steps time by a chosen amount, so a request
 * made between frames takes effect in a later step. Small recording classes stand in for modes,
 * managers, contents and the loading animation; the modes write to one shared event list, the
 * others keep their own counters. Tests that care about a single step clear that list just before
 * it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/platform/FreshStart.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/platform/View.h"
#include "engine/headless/HeadlessBackend.h"
#include "framework/core/kvAudio.h"
#include "framework/core/kvConsole.h"
#include "framework/core/kvDebug.h"
#include "framework/core/kvGame.h"
#include "framework/core/kvGameMode.h"
#include "framework/core/kvGenerics.h"
#include "framework/core/kvGraphics.h"
#include "framework/core/kvInput.h"
#include "framework/online/kvAds.h"
#include "framework/online/kvAnalytics.h"
#include "framework/online/kvCloudSave.h"
#include "framework/online/kvFirebase.h"
#include "framework/online/kvGPG.h"
#include "framework/online/kvLeaderboards.h"
#include "framework/online/kvMoreGames.h"
#include "framework/online/kvNet.h"
#include "framework/online/kvNotifications.h"
#include "framework/online/kvShare.h"
#include "framework/save/kvSave.h"
#include "framework/ui/kvButtonLayerSelector.h"
#include "framework/ui/kvSwipes.h"
#include "framework/ui/kvUI.h"
#include "TestFolders.h"
#include "tests/support/HeadlessRun.h"
#include "tests/support/LogCapture.h"

namespace {

// Kept outside the modes so that entries written by a destructor can still be read once the mode
// is gone.
std::vector<std::string> g_events;

class TestMode : public kvGameMode {
public:
    explicit TestMode(int id) : _id(id) {
        ++created;
        g_events.push_back("create " + std::to_string(id));
    }
    ~TestMode() override { g_events.push_back("destroy " + std::to_string(_id)); }
    void Install() override {
        // The base class runs first, so an install or uninstall entry means that the base part has
        // already returned.
        kvGameMode::Install();
        g_events.push_back("install " + std::to_string(_id));
    }
    void Uninstall() override {
        kvGameMode::Uninstall();
        g_events.push_back("uninstall " + std::to_string(_id));
    }
    void Update(float dt) override {
        kvGameMode::Update(dt);
        ++updates;
    }
    bool UICallback(const std::string& message) override {
        g_events.push_back("ui " + message);
        // Just one text counts as handled. For other texts the result is false but the event is
        // still recorded, which tells a message the mode declined from one that did not reach it.
        return message == "handled";
    }
    void OnResolutionChange() override { g_events.push_back("resolution " + std::to_string(_id)); }
    int _id;
    int updates = 0;
    // Counts constructions over all instances, so a rebuilt mode shows up as 2 even though the
    // first one is destroyed. SetUp sets it back to zero.
    static int created;
};
int TestMode::created = 0;

class TestGame : public kvGame {
public:
    TestGame() : kvGame(nullptr) {}
    // Hands over a bare new object that the tests do not delete; the "destroy" events show when
    // the game lets it go.
    kvGameMode* CreateGameMode(int id) override { return new TestMode(id); }
    std::string GetAndroidPackage() override { return "com.test"; }
    std::string GetGameShortName() override { return "tst"; }
    std::string GetGameNameLocId() override { return "store_gamename"; }
    // The unchecked cast holds because CreateGameMode builds nothing but TestMode. A null current
    // mode stays null, so callers assert on it before reading members.
    TestMode* Mode() const { return static_cast<TestMode*>(_curGameMode); }
};

// Fades and progress values go to separate lists, so a test can compare the fades exactly without
// knowing how many progress updates came between them.
class RecordingAnimation : public kvLoadingAnimation {
public:
    void FadeIn() override { calls.push_back("in"); }
    void Update(float percent) override { percents.push_back(percent); }
    void FadeOut() override { calls.push_back("out"); }
    std::vector<std::string> calls;
    std::vector<float> percents;
};

class CountingManager : public kvManager {
public:
    void Install() override { ++installs; }
    void Update(float dt) override {
        (void)dt;
        ++updates;
    }
    void PostUpdate(float dt) override {
        (void)dt;
        ++postUpdates;
    }
    int installs = 0, updates = 0, postUpdates = 0;
};

// Appends another manager to the game from inside its first update.
class AppendingManager : public kvManager {
public:
    AppendingManager(kvGame* game, kvManager* other) : _game(game), _other(other) {}
    void Update(float dt) override {
        (void)dt;
        // The pointer is cleared after the first use, so the other manager is added once however
        // many frames follow.
        if (_other != nullptr) {
            _game->AddManager(_other);
            _other = nullptr;
        }
    }

private:
    kvGame* _game;
    kvManager* _other;
};

// Finishes loading only when told to, like a texture whose decoding is still running.
class HeldContent : public kvContent {
public:
    using kvContent::kvContent;
    void Load() override {
        ++loads;
        _loadTime = 0.0f;
        // The flag is read at the moment of loading. By default the content is loaded on return;
        // with release false it stays in progress until a LoadUpdate finds the flag set, so a test
        // must clear the flag before the frame that starts the load.
        _state = release ? STATE_LOADED : STATE_IN_PROGRESS;
    }
    void LoadUpdate(float dt) override {
        // The base runs first so that the state set below is the one that stands when release is
        // true.
        kvContent::LoadUpdate(dt);
        if (release) {
            _state = STATE_LOADED;
        }
    }
    void Unload() override {
        ++unloads;
        kvContent::Unload();
    }
    bool release = true;
    int loads = 0, unloads = 0;
};

class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The director is shared by the whole process, so it is reset before a backend and a game
        // are built on it.
        engine::Director::Get().Reset();
        // The game's own resources: the graphics manager loads its blank texture at launch.
        engine::FileUtils::Get().SetResourceRoot(SPANWISE_RESOURCE_DIR);
        // Taken before the backend and the game exist, and handed to EndGame in TearDown.
        _hostFiles = harness::HostFiles::Now();
        g_events.clear();
        TestMode::created = 0;
        // These two are static and outlive a game; left set, one test's origin could be reported
        // in the next.
        kvGame::_notification_origin.clear();
        kvGame::_notification_origin_delay = 0.0f;
        engine::BackendOptions options;
        options.width = 800;
        options.height = 600;
        _backend = std::make_unique<engine::HeadlessBackend>(options);
        _game = std::make_unique<TestGame>();
        // The animation is a member of the fixture, so it is still alive when TearDown gives up
        // the game that was handed its address.
        _game->SetLoadingAnimation(&_animation);
    }
    void TearDown() override {
        // Both pointers are moved out, so the fixture holds neither backend nor game when
        // FreshStart runs.
        harness::EndGame(std::move(_backend), true, std::move(_game), _hostFiles);
        engine::FreshStart();
    }
    // Kept out of SetUp so that a test can first set search paths, request a mode or add managers,
    // and see what the start makes of them.
    void Launch() { ASSERT_TRUE(_backend->Start(*_game)); }
    void Frame(float dt = 1.0f / 60.0f) { _backend->Step(dt); }
    void Frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) {
            Frame(dt);
        }
    }

    std::unique_ptr<engine::HeadlessBackend> _backend;
    std::unique_ptr<TestGame> _game;
    RecordingAnimation _animation;
    harness::HostFiles _hostFiles;
};

}  // namespace

TEST_F(GameTest, LaunchSetsUpTheViewSearchPathsAndManagersInOrder) {
    // Set before the launch, which is expected to put the "hd" folder ahead of the plain one:
    // "res/" becomes "res/hd/" followed by "res/".
    engine::FileUtils::Get().SetSearchPaths({"res/"});
    engine::LogCapture log;
    Launch();
    engine::View* view = engine::Director::Get().GetView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetDesignResolutionSize(), view->GetFrameSize());
    EXPECT_EQ(view->GetResolutionPolicy(), engine::EResolutionPolicy::NO_BORDER);
    EXPECT_NEAR(engine::Director::Get().GetAnimationInterval(), 1.0 / 60.0, 1e-6);
    const std::vector<std::string> paths = {"res/hd/", "res/"};
    EXPECT_EQ(engine::FileUtils::Get().GetSearchPaths(), paths);
    EXPECT_EQ(engine::Director::Get().GetRunningScene(), _game->GetScene());

    std::vector<std::string> names;
    for (kvManager* manager : _game->_managers) {
        // Dereferencing gives the dynamic type, so the list names the concrete managers. That is
        // why the first entry is kvGenericsImpl. Adding or moving a framework manager means
        // changing the expected list too.
        names.push_back(typeid(*manager).name());
    }
    const std::vector<std::string> expected = {
        typeid(kvGenericsImpl).name(),  typeid(kvConsole).name(),     typeid(kvSave).name(),
        typeid(kvDebug).name(),         typeid(kvUI).name(),
        typeid(kvButtonLayerSelector).name(), typeid(kvGraphics).name(), typeid(kvAudio).name(),
        typeid(kvCloudSave).name(),     typeid(kvGPG).name(),         typeid(kvInput).name(),
        typeid(kvSwipes).name(),        typeid(kvFirebase).name(),    typeid(kvAnalytics).name(),
        typeid(kvAds).name(),           typeid(kvNet).name(),         typeid(kvMoreGames).name(),
        typeid(kvNotifications).name(), typeid(kvShare).name(),       typeid(kvLeaderboards).name(),
    };
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(_game->_loc._languageSet);
}

TEST_F(GameTest, FirstFrameStartsTheFirstSwitch) {
    // A request made before the launch is kept: Launch itself builds no mode, and the first frame
    // does.
    _game->SetGameModeId(1);
    Launch();
    EXPECT_EQ(_game->GetCurGameMode(), nullptr);
    Frame();
    ASSERT_NE(_game->Mode(), nullptr);
    EXPECT_EQ(_game->Mode()->_id, 1);
    EXPECT_EQ(_game->Mode()->GetName(), "game mode");
    EXPECT_EQ(_game->GetScene()->GetChildByTag(kvGame::GAME_MODE_TAG), _game->Mode());
    EXPECT_TRUE(_game->Mode()->_installed);
    EXPECT_EQ(_game->Mode()->updates, 1);  // installed and updated in the frame it was made
}

TEST_F(GameTest, RequestingTheCurrentModeRebuildsIt) {
    Launch();
    _game->SetGameModeId(1);
    Frame();
    _game->SetGameModeId(1);
    // Asking for the running mode sets the current id to -1 inside the call, while the mode object
    // lives on until the next frame, as the "uninstall 1" recorded after the clear shows.
    EXPECT_EQ(_game->_curGameModeId, -1);
    g_events.clear();
    Frame();
    ASSERT_NE(_game->Mode(), nullptr);
    EXPECT_EQ(TestMode::created, 2);
    EXPECT_EQ(_game->_curGameModeId, 1);
    // The old mode is uninstalled and destroyed before its successor is created, so two modes with
    // the same id do not overlap.
    const std::vector<std::string> expected = {"uninstall 1", "destroy 1", "create 1", "install 1"};
    EXPECT_EQ(g_events, expected);
}

TEST_F(GameTest, InstantSwitchFadesOutWithoutFadingIn) {
    Launch();
    _game->SetGameModeId(1);
    Frame();
    EXPECT_NE(_game->Mode(), nullptr);
    // With no contents to load, the switch is over in one frame. FadeOut still comes without a
    // FadeIn before it, so a loading animation has to cope with that.
    const std::vector<std::string> expected = {"out"};
    EXPECT_EQ(_animation.calls, expected);
    EXPECT_TRUE(_animation.percents.empty());
}

TEST_F(GameTest, OnlyTheLastOfTwoRequestsCountsAndEarlierContentsStay) {
    HeldContent a("a"), b("b");
    kvContentList listA{&a}, listB{&b};
    Launch();
    _game->SetGameModeId(1, &listA);
    _game->SetGameModeId(2);
    Frames(5);
    ASSERT_NE(_game->Mode(), nullptr);
    EXPECT_EQ(_game->Mode()->_id, 2);
    // Mode 1 was replaced before a frame ran, so it was not even constructed.
    EXPECT_EQ(TestMode::created, 1);
    EXPECT_EQ(a.loads, 1);  // the earlier request's contents went with the later id

    _game->SetGameModeId(1, &listA);
    _game->SetGameModeId(2, &listB);  // gives its own: replaces them
    Frames(5);
    EXPECT_EQ(_game->Mode()->_id, 2);
    // Content a was loaded in the first round. The list that counts now holds just b, so the
    // switch unloads a and loads b.
    EXPECT_EQ(a.unloads, 1);
    EXPECT_EQ(b.loads, 1);
}

TEST_F(GameTest, SharedContentIsNeitherUnloadedNorReloaded) {
    HeldContent shared("shared"), onlyOne("one"), onlyTwo("two");
    kvContentList one{&shared, &onlyOne}, two{&shared, &onlyTwo};
    Launch();
    _game->SetGameModeId(1, &one);
    Frames(6);
    ASSERT_NE(_game->Mode(), nullptr);
    // Going from {shared, one} to {shared, two}, the game should act on the difference alone:
    // unload one, load two, and leave shared as it is.
    _game->SetGameModeId(2, &two);
    Frames(6);
    ASSERT_NE(_game->Mode(), nullptr);
    EXPECT_EQ(_game->Mode()->_id, 2);
    EXPECT_EQ(shared.loads, 1);
    EXPECT_EQ(shared.unloads, 0);
    EXPECT_EQ(onlyOne.unloads, 1);
    EXPECT_TRUE(onlyTwo.IsLoaded());
    // Both loads were quicker than the loading screen's delay: it never showed, and went.
    EXPECT_EQ(_animation.calls, (std::vector<std::string>{"out", "out"}));
}

TEST_F(GameTest, PermanentContentStaysLoadedAcrossSwitches) {
    HeldContent permanent("permanent", true), plain("plain");
    kvContentList first{&permanent, &plain};
    Launch();
    _game->SetGameModeId(1, &first);
    Frames(6);
    // Permanent contents are left out of the current list, so a later switch finds just plain
    // there to unload.
    EXPECT_EQ(_game->_curContents, (kvContentList{&plain}));
    // None of these three switches brings contents. The first drops plain and the others find
    // nothing left, hence a single unload at the end.
    for (int id : {2, 1, 2}) {
        _game->SetGameModeId(id);
        Frames(4);
        ASSERT_NE(_game->Mode(), nullptr);
        EXPECT_EQ(_game->Mode()->_id, id);
    }
    EXPECT_TRUE(permanent.IsLoaded());
    EXPECT_EQ(permanent.loads, 1);
    EXPECT_EQ(permanent.unloads, 0);
    EXPECT_EQ(plain.unloads, 1);
}

TEST_F(GameTest, NoModeDuringLoadingAndUIMessagesAreRefused) {
    HeldContent slow("slow");
    slow.release = false;
    kvContentList contents{&slow};
    Launch();
    _game->SetGameModeId(1);
    Frame();
    ASSERT_NE(_game->Mode(), nullptr);
    EXPECT_TRUE(_game->UICallback("handled", KVUI_BUTTON));
    EXPECT_FALSE(_game->UICallback("", KVUI_BUTTON));

    _game->SetGameModeId(2, &contents);
    // The content cannot finish while release is false, so however many frames run, the game stays
    // between the two modes: the old one is already gone and the new one not yet built.
    Frames(10);
    EXPECT_EQ(_game->GetCurGameMode(), nullptr);
    EXPECT_EQ(_game->GetScene()->GetChildByTag(kvGame::GAME_MODE_TAG), nullptr);
    EXPECT_FALSE(_game->UICallback("handled", KVUI_BUTTON));
    // The same message is tried on the game and through the UI manager, since both routes end at
    // the mode and must refuse while there is none.
    EXPECT_FALSE(kvUI::Get->UICallback("handled", KVUI_BUTTON));

    slow.release = true;
    Frames(2);
    ASSERT_NE(_game->Mode(), nullptr);
    EXPECT_EQ(_game->Mode()->_id, 2);
    EXPECT_TRUE(kvUI::Get->UICallback("handled", KVUI_BUTTON));
}

TEST_F(GameTest, RequestsDuringLoadingWaitForTheLoadingToEnd) {
    HeldContent slow("slow"), later("later");
    slow.release = false;
    kvContentList contents{&slow}, laterList{&later};
    engine::LogCapture log;
    Launch();
    _game->SetGameModeId(1, &contents);
    Frames(3);
    // Refused for now because a load is running, but the id and the list are recorded, as the
    // final checks show.
    _game->SetGameModeId(2, &laterList);
    EXPECT_TRUE(log.Contains("can't change game mode right now with contents"));
    // Replaces id 2 from the line before but brings no list, so laterList stays recorded. Mode 1
    // is therefore built when slow finishes and built again with later loaded: two creations, one
    // load.
    _game->SetGameModeId(1);  // the mode being loaded, asked for again
    Frames(3);
    // A recorded list must not start loading while the current load is still held.
    EXPECT_EQ(later.loads, 0);
    slow.release = true;
    Frame();  // the load completes and the mode is built in the same frame
    ASSERT_NE(_game->Mode(), nullptr);
    EXPECT_EQ(_game->Mode()->_id, 1);  // never a mode for id -1
    EXPECT_FALSE(log.Contains("no game mode for id -1"));
    Frames(4);
    EXPECT_EQ(_game->Mode()->_id, 1);  // then rebuilt, with the recorded contents
    EXPECT_EQ(TestMode::created, 2);
    EXPECT_EQ(later.loads, 1);
}

// A load that lasts shows the loading screen once it has lasted the delay, and the screen follows
// the progress.
TEST_F(GameTest, LoadingAnimationFollowsTheLoaderProgress) {
    HeldContent a("a", false, 0.5f), b("b");
    a.release = false;
    kvContentList contents{&a, &b};
    Launch();
    _game->SetGameModeId(1, &contents);
    // Two steps of 0.1 s make 0.2 s, short of the 0.25 s delay; the next two bring it to 0.4 s,
    // and the fade-in must have happened by then, once.
    Frames(2, 0.1f);
    EXPECT_TRUE(_animation.calls.empty()) << "not yet a quarter second";
    Frames(2, 0.1f);
    EXPECT_EQ(_animation.calls, (std::vector<std::string>{"in"}));
    Frames(2, 0.1f);
    a.release = true;
    Frames(20, 0.1f);
    ASSERT_NE(_game->Mode(), nullptr);
    ASSERT_FALSE(_animation.percents.empty());
    // Equal neighbours are allowed, because progress can stand still while a is held. The loop
    // starts at 1 since each value is compared with the one before it.
    for (size_t i = 1; i < _animation.percents.size(); ++i) {
        EXPECT_GE(_animation.percents[i], _animation.percents[i - 1]);
    }
    EXPECT_FLOAT_EQ(_animation.percents.back(), 1.0f);
    EXPECT_EQ(_animation.calls, (std::vector<std::string>{"in", "out"}));
}

TEST_F(GameTest, ManagersRunEveryFrameEvenWithoutAMode) {
    CountingManager mine, front;
    _game->AddManager(&mine);
    // The flag puts this manager at the front although it is added second. The null that follows
    // must leave the list as it is.
    _game->AddManager(&front, true);
    _game->AddManager(nullptr);
    Launch();
    ASSERT_GE(_game->_managers.size(), 2u);
    EXPECT_EQ(_game->_managers[0], &front);  // the game's own, ahead of the framework's
    EXPECT_EQ(_game->_managers[1], &mine);
    EXPECT_EQ(mine.installs, 1);
    Frames(3);
    EXPECT_EQ(_game->GetCurGameMode(), nullptr);
    // Three frames give exactly three updates, so the launch itself does not count as one.
    EXPECT_EQ(mine.updates, 3);
    EXPECT_EQ(mine.postUpdates, 3);

    // A manager appended while the list is walked is updated in that same walk.
    CountingManager late;
    AppendingManager appender(_game.get(), &late);
    _game->AddManager(&appender);
    Frame();
    EXPECT_EQ(late.updates, 1);
    EXPECT_EQ(late.postUpdates, 1);
    // Term uninstalls them but leaves them alone: they belong to the game.
    _backend->Shutdown();
    // The managers are locals of this test, so the game has to drop its pointers to them here,
    // before they go out of scope.
    _game->Term();
    EXPECT_TRUE(_game->_managers.empty());
}

TEST_F(GameTest, ManagerAndModeFaultsAreLogged) {
    engine::LogCapture log;
    _game->AddManager(nullptr);
    EXPECT_TRUE(log.Contains("invalid manager"));
    // Made directly rather than through the game, so the test holds these references itself and
    // gives them up with Release at the end.
    TestMode* a = new TestMode(7);
    TestMode* b = new TestMode(8);
    CountingManager shared;
    a->AddManager(&shared);
    b->AddManager(&shared);
    b->AddManager(nullptr);
    // Adding a manager to a second mode is logged but still goes through, and the newer mode
    // becomes the parent. The two "invalid manager" entries come from the game and from b, which
    // report null with the same text.
    EXPECT_EQ(log.Count("already a parent?"), 1);
    EXPECT_EQ(log.Count("invalid manager"), 2);
    EXPECT_EQ(shared._parent, b);
    EXPECT_EQ(b->_managers.size(), 1u);
    a->Release();
    b->Release();
}

TEST_F(GameTest, VersionFileIsReadAndItsAbsenceLogged) {
    ScopedTempFolder folder("spanwise-version");
    ASSERT_TRUE(folder.Made());
    engine::FileUtils& files = engine::FileUtils::Get();
    std::string root = files.GetResourceRoot();
    // The folder is still empty, so the first launch finds no version file. The old root is put
    // back at the end of the test.
    files.SetResourceRoot(folder.Path());
    {
        engine::LogCapture log;
        Launch();
        EXPECT_TRUE(log.Contains("could not load version"));
        EXPECT_TRUE(_game->_version.empty());
    }
    _backend->Shutdown();
    _game->Term();
    // The assignment constructs the new game before it destroys the old one, so for a moment both
    // exist. The old one has already been through Term by then.
    _game = std::make_unique<TestGame>();
    // The name is appended without a separator, so Path() has to end with one.
    ASSERT_TRUE(files.WriteStringToFile("1.2.3", folder.Path() + "version"));
    engine::LogCapture log;
    Launch();
    EXPECT_EQ(_game->_version, "1.2.3");
    EXPECT_FALSE(log.Contains("could not load version"));
    files.SetResourceRoot(root);
}

TEST_F(GameTest, NotificationOriginIsReportedOnceAfterItsDelay) {
    engine::LogCapture log;
    Launch();
    kvGame::_notification_origin = "daily";
    kvGame::_notification_origin_delay = 3.0f;
    Frames(5, 0.5f);  // 2.5 s
    EXPECT_EQ(log.CountContaining("event notification_origin"), 0);
    // The sixth step brings the total to exactly 3.0 s. Multiples of 0.5 are exact in binary, so
    // this checks that reaching the delay is enough and that it need not be passed.
    Frame(0.5f);
    EXPECT_EQ(log.Count("event notification_origin origin=daily"), 1);
    EXPECT_EQ(kvGame::_notification_origin, "");
    EXPECT_EQ(kvGame::_notification_origin_delay, 0.0f);
    Frames(10, 0.5f);
    // Searches for the start of the line alone, so a second report with the now empty origin would
    // be counted too.
    EXPECT_EQ(log.CountContaining("event notification_origin"), 1);
}

TEST_F(GameTest, WindowSizeChangeReachesTheModeOnTheNextFrame) {
    Launch();
    _game->SetGameModeId(1);
    Frame();
    g_events.clear();
    _backend->SetFrameSize(600, 800);
    Frame();
    // A single entry means that the mode was told of the new size and neither uninstalled nor
    // rebuilt for it.
    EXPECT_EQ(g_events, (std::vector<std::string>{"resolution 1"}));
    engine::View* view = engine::Director::Get().GetView();
    EXPECT_EQ(view->GetFrameSize(), engine::Size(600, 800));
    EXPECT_EQ(view->GetDesignResolutionSize(), engine::Size(600, 800));
    EXPECT_EQ(kvGraphics::Get->_orientation, 2);
    Frame();
    EXPECT_EQ(g_events.size(), 1u);  // no change, no broadcast
}

TEST_F(GameTest, BackgroundStopsFramesAndSoundForegroundResumes) {
    Launch();
    kvAudio::Get->Preload("music");
    int music = kvAudio::Get->Play("music", true);
    ASSERT_TRUE(kvAudio::Get->IsPlaying(music));
    _game->ApplicationDidEnterBackground();
    EXPECT_FALSE(engine::Director::Get().IsAnimating());
    EXPECT_FALSE(kvAudio::Get->IsPlaying(music));
    _game->ApplicationWillEnterForeground();
    EXPECT_TRUE(engine::Director::Get().IsAnimating());
}

TEST_F(GameTest, QuitUninstallsTheModeAndEndsTheDirector) {
    Launch();
    _game->SetGameModeId(1);
    Frame();
    g_events.clear();
    // No frame is stepped afterwards, so uninstalling and destroying the mode must happen inside
    // Quit.
    _game->Quit();
    EXPECT_EQ(_game->GetCurGameMode(), nullptr);
    EXPECT_EQ(g_events, (std::vector<std::string>{"uninstall 1", "destroy 1"}));
    EXPECT_TRUE(engine::Director::Get().IsEnding());
}

TEST_F(GameTest, UIQuitMessagesAreHandledByTheUIManager) {
    Launch();
    _game->SetGameModeId(1);
    Frame();
    // Answering "no" is still handled, by the UI manager itself, and leaves the director running.
    // The "yes" comes last because it puts the director into its ending state.
    EXPECT_TRUE(kvUI::Get->UICallback("quit_popup:no", KVUI_POPUP_ANSWER));
    EXPECT_FALSE(engine::Director::Get().IsEnding());
    EXPECT_FALSE(kvUI::Get->UICallback("kvgame:back", KVUI_BACK));  // reaches the mode, unhandled
    EXPECT_EQ(g_events.back(), "ui kvgame:back");
    EXPECT_TRUE(kvUI::Get->UICallback("quit_popup:yes", KVUI_POPUP_ANSWER));
    EXPECT_TRUE(engine::Director::Get().IsEnding());
}

TEST_F(GameTest, TermDestroysTheFrameworkManagers) {
    Launch();
    EXPECT_NE(kvUI::Get, nullptr);
    EXPECT_NE(kvGraphics::Get, nullptr);
    _game->Term();
    EXPECT_TRUE(_game->_managers.empty());
    // Term clears these static pointers, so code that may run after it has to expect null from
    // Get.
    EXPECT_EQ(kvUI::Get, nullptr);
    EXPECT_EQ(kvGraphics::Get, nullptr);
    EXPECT_EQ(kvAnalytics::Get, nullptr);
    EXPECT_EQ(kvGPG::Get, nullptr);
    EXPECT_EQ(kvGenerics::Get, nullptr);
    EXPECT_EQ(kvSave::Get, nullptr);
}

TEST_F(GameTest, SecondGameTakesOverAndIdentityAnswers) {
    engine::LogCapture log;
    {
        TestGame second;
        EXPECT_TRUE(log.Contains("already existing singleton"));
        EXPECT_EQ(kvGame::Get, &second);
    }
    // Destroying the second game clears the pointer instead of giving it back to the first, which
    // still exists and answers the calls below.
    EXPECT_EQ(kvGame::Get, nullptr);
    EXPECT_EQ(_game->GetPlatformShortName(), "and");
    EXPECT_TRUE(_game->CanQuit());
    // The key is the one TestGame returns from GetGameNameLocId, so the lookup goes through the
    // game's own text table.
    _game->_loc._texts["store_gamename"] = "Spanwise";
    EXPECT_EQ(_game->GetGameNameLocalized(), "Spanwise");
}
