/*
 * Startup prepares the view, the file search paths, the scene and the managers, then schedules
 * Update for every frame. Update first moves a game mode switch or its loading forward, then runs
 * the managers, the current mode and the managers' PostUpdate. A switch is spread over frames:
 * SetGameModeId only records the request, _CheckGameModeAndLoading queues the contents, removes
 * the old mode and drives the content loader, and _LoadNextGameMode builds the new mode once the
 * loader has finished. In between there is no current mode, so code here checks _curGameMode
 * before using it. Term uninstalls the managers and deletes those created here.
 */
#include "framework/core/kvGame.h"

#include <algorithm>

#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/actions/Scheduler.h"
#include "engine/platform/View.h"
#include "framework/core/kvAudio.h"
#include "framework/core/kvConsole.h"
#include "framework/core/kvDebug.h"
#include "framework/core/kvGameMode.h"
#include "framework/core/kvGenerics.h"
#include "framework/core/kvGraphics.h"
#include "framework/core/kvInput.h"
#include "framework/core/kvPlatformHost.h"
#include "framework/core/kvSingleton.h"
#include "framework/online/kvAds.h"
#include "framework/save/kvSave.h"
#include "framework/online/kvAnalytics.h"
#include "framework/online/kvCloudSave.h"
#include "framework/online/kvDeveloperCommands.h"
#include "framework/online/kvFirebase.h"
#include "framework/online/kvGPG.h"
#include "framework/online/kvLeaderboards.h"
#include "framework/online/kvMoreGames.h"
#include "framework/online/kvNet.h"
#include "framework/online/kvNotifications.h"
#include "framework/online/kvShare.h"
#include "framework/ui/kvButtonLayerSelector.h"
#include "framework/ui/kvSwipes.h"
#include "framework/ui/kvUI.h"

namespace {
const char* const kTag = "kvGame";
}

kvGame* kvGame::Get = nullptr;
std::string kvGame::_notification_origin;
float kvGame::_notification_origin_delay = 0.0f;
std::string kvGame::_cache_dir;
std::string kvGame::_version_name;
bool kvGame::_googleplay_instant = false;

kvGame::kvGame(const char* args) : _args(args != nullptr ? args : "") {
    kvRegisterSingleton(Get, this, kTag);
    if (_args.find("-instant") != std::string::npos) {
        _googleplay_instant = true;
    }
}

kvGame::~kvGame() {
    kvUnregisterSingleton(Get, this);
    // Before the other members go: the scene's nodes may still reach the contents and texts.
    _scene.Reset();
}

bool kvGame::ApplicationDidFinishLaunching() {
    engine::Director& director = engine::Director::Get();
    engine::View* view = director.GetView();
    // A view that has already been set on the director is kept; one is created only when there is
    // none.
    if (view == nullptr) {
        view = engine::View::Create("kvGame");
        director.SetView(view);
    }
    director.SetAnimationInterval(1.0f / 60.0f);
    engine::Size frame = view->GetFrameSize();
    // One design unit is one pixel.
    view->SetDesignResolutionSize(frame.width, frame.height, engine::EResolutionPolicy::NO_BORDER);
    director.SetContentScaleFactor(1.0f);

    // Every file is looked up in "hd/" first.
    engine::FileUtils& files = engine::FileUtils::Get();
    std::vector<std::string> paths = files.GetSearchPaths();
    std::string first = paths.empty() ? std::string() : paths.front();
    // With "assets/" as the first path, "assets/hd/" goes in front of it and "assets/" stays as
    // the fallback. Only the first path gets such a variant, and the plain joining relies on it
    // ending in a slash.
    paths.insert(paths.begin(), first + "hd/");
    files.SetSearchPaths(paths);

    // Has to come before the two calls below: it creates the scene that is run and the managers
    // that Update walks.
    Init();

    // Priority -1: ahead of the ordinary per-frame updates of scene nodes.
    director.GetScheduler().ScheduleUpdate(this, -1, false, [this](float dt) { Update(dt); });
    director.RunWithScene(_scene.Get());
    return true;
}

void kvGame::ApplicationDidEnterBackground() {
    engine::Director::Get().StopAnimation();
    if (kvAudio::Get != nullptr) {
        kvAudio::Get->OnEnterBackground();
    }
}

void kvGame::ApplicationWillEnterForeground() {
    engine::Director::Get().StartAnimation();
    if (kvAudio::Get != nullptr) {
        kvAudio::Get->OnEnterForeground();
    }
    // A cloud load or commit that failed while the player was away is tried at once.
    if (kvGPG::Get != nullptr) kvGPG::Get->RetryNow();
}

void kvGame::ApplicationScreenSizeChanged(int width, int height) {
    // kvGraphics notices the new size on its next update and tells the listeners.
    engine::View* view = engine::Director::Get().GetView();
    if (view != nullptr) {
        view->SetFrameSize(static_cast<float>(width), static_cast<float>(height));
    }
}

void kvGame::Init() {
    // Set before the managers exist, so one that asks for a text while installing gets the
    // device's language.
    _loc.SetLanguage(kvLoc::GetDeviceLanguage());
    if (_scene == nullptr) {
        _scene.Reset(engine::Scene::Create());
    }
    _CreateManagers();
    // Installing starts only after every manager in the table has been constructed, so an Install
    // can reach managers further down the table as well. The size is read again on each pass,
    // which also covers a manager appended by an Install.
    for (size_t i = 0; i < _managers.size(); ++i) {
        _managers[i]->Install();
    }
    if (kvConsole::Get != nullptr) kvAddDeveloperCommands(*kvConsole::Get);
    std::string version;
    if (kvGenerics::LoadFile("version", version, FILEFORMAT_PLAIN)) {
        _version = version;
    } else {
        KV_LOG(kTag, "could not load version");
    }
}

// The order of this table is the order in which the managers are constructed, installed, updated
// and, in Term, uninstalled and deleted. In Term a manager's Uninstall therefore can't count on
// those above it: kvConsole is already gone when kvDebug is uninstalled.
void kvGame::_CreateManagers() {
    std::unique_ptr<kvManager> created[] = {
        std::make_unique<kvGenericsImpl>(),
        std::make_unique<kvConsole>(),
        std::make_unique<kvSave>(),
        std::make_unique<kvDebug>(),
        std::make_unique<kvUI>(),
        std::make_unique<kvButtonLayerSelector>(),
        std::make_unique<kvGraphics>(),
        std::make_unique<kvAudio>(),
        std::make_unique<kvCloudSave>(),
        std::make_unique<kvGPG>(),
        std::make_unique<kvInput>(),
        std::make_unique<kvSwipes>(),
        std::make_unique<kvFirebase>(),
        std::make_unique<kvAnalytics>(),
        std::make_unique<kvAds>(),
        std::make_unique<kvNet>(),
        std::make_unique<kvMoreGames>(),
        std::make_unique<kvNotifications>(),
        std::make_unique<kvShare>(),
        std::make_unique<kvLeaderboards>(),
    };
    for (std::unique_ptr<kvManager>& manager : created) {
        // The raw pointer is taken before the move; moving the unique_ptr doesn't move the
        // manager, so the pointer in _managers stays valid.
        AddManager(manager.get());
        _ownedManagers.push_back(std::move(manager));
    }
}

void kvGame::Term() {
    for (size_t i = 0; i < _managers.size(); ++i) {
        kvManager* manager = _managers[i];
        manager->Uninstall();
        // Managers the game added itself are its members, not ours to delete; ours go in the
        // table's order, each right after its Uninstall.
        auto owned = std::find_if(_ownedManagers.begin(), _ownedManagers.end(),
                                  [manager](const std::unique_ptr<kvManager>& m) { return m.get() == manager; });
        if (owned != _ownedManagers.end()) {
            // The slot stays in the vector as null, so later searches go on working; the matching
            // pointer in _managers now dangles and must not be used before the list is cleared.
            owned->reset();
        }
    }
    _managers.clear();
    _ownedManagers.clear();
}

// Doesn't install the manager or take ownership: Init installs what is in the list by then, and
// the caller must keep the object alive until Term. Adding at the front while Update walks the
// list shifts it by one, so the manager being updated would be run a second time in that pass.
void kvGame::AddManager(kvManager* manager, bool atFront) {
    if (manager == nullptr) {
        KV_LOG(kTag, "invalid manager");
        return;
    }
    if (atFront) {
        _managers.insert(_managers.begin(), manager);
    } else {
        _managers.push_back(manager);
    }
}

void kvGame::Update(float dt) {
    if (kvPlatformHost::Get != nullptr) {
        kvPlatformHost::Get->Update();
    }
    // Comes before the managers, so they see the outcome of a mode switch in the same frame.
    _CheckGameModeAndLoading(dt);
    // By index, re-reading the size: a manager may be appended while the list is walked.
    for (size_t i = 0; i < _managers.size(); ++i) {
        _managers[i]->Update(dt);
    }
    // A mode that has been created but not yet installed is not updated.
    if (_curGameMode != nullptr && _curGameMode->_installed) {
        _curGameMode->Update(dt);
    }
    for (size_t i = 0; i < _managers.size(); ++i) {
        _managers[i]->PostUpdate(dt);
    }
    // A delay above 0 means an origin is waiting to be reported. It counts down in seconds and the
    // event is sent once, in the frame where it reaches 0; without kvAnalytics the origin is
    // dropped.
    if (_notification_origin_delay > 0.0f) {
        _notification_origin_delay -= dt;
        if (_notification_origin_delay <= 0.0f) {
            if (kvAnalytics::Get != nullptr) {
                kvAnalytics::Get->AddEvent("notification_origin", "origin", _notification_origin);
            }
            _notification_origin.clear();
            _notification_origin_delay = 0.0f;
        }
    }
}

kvGameMode* kvGame::CreateGameMode(int id) {
    (void)id;
    // Null means there is no mode for this id: _LoadNextGameMode logs it and carries on without a
    // current mode.
    return nullptr;
}

void kvGame::SetGameModeId(int id, const kvContentList* contents) {
    if (contents != nullptr && !_contentLoader.IsIdle()) {
        KV_LOG(kTag, "can't change game mode right now with contents");
    }
    if (id == _curGameModeId) {
        // The switch is triggered by the two ids differing. With mode 3 running, a request for 3
        // leaves -1 as current and 3 as next, so the next check starts a switch.
        _curGameModeId = -1;  // asking for the current mode again rebuilds it
    }
    // With null the list prepared in _nextContents is used as it stands; it is emptied at each
    // switch, so if nothing has filled it since, the new mode gets no contents. A caller may also
    // pass _nextContents itself, which needs no copy.
    if (contents != nullptr && contents != &_nextContents) {
        _nextContents = *contents;
    }
    _nextGameModeId = id;
}

void kvGame::_CheckGameModeAndLoading(float dt) {
    // While the loader is busy no other switch begins; a request made meanwhile waits in
    // _nextGameModeId until the loader is idle again.
    if (!_contentLoader.IsIdle()) {
        _contentLoader.Update(dt);
        _loadingTime += dt;
        if (_loadingAnimation != nullptr) {
            // A load shorter than the delay never brings up the animation: with a delay of 0.5 s,
            // one that takes 0.3 s ends before FadeIn is called.
            if (!_loadingShown && _loadingTime >= _loadingScreenDelay) {
                _loadingShown = true;
                _loadingAnimation->FadeIn();
            }
            _loadingAnimation->Update(_contentLoader.GetPercent());
        }
        if (_contentLoader.IsFinished()) {
            _LoadNextGameMode();
        } else if (!_contentLoader.IsWaiting()) {
            // Work is left that a frame interval would only delay.
            engine::Director::Get().HurryNextFrame();
        } else {
            // The next step comes when the load in the background completes.
            engine::Director::Get().AwaitBackgroundWork();
        }
        return;
    }
    if (_nextGameModeId == _curGameModeId) {
        return;
    }
    _curGameModeId = _nextGameModeId;
    _loadingGameModeId = _curGameModeId;
    // A content in both lists cancels out and stays loaded.
    _contentLoader.AddToUnload(_curContents);
    // If the old mode used a menu sheet and a font and the new one uses the font and a level
    // sheet, the font is taken out of the unload queue again. Only the menu sheet is unloaded and
    // only the level sheet loaded.
    _contentLoader.AddToLoad(_nextContents);
    _curContents = _nextContents;
    _nextContents.clear();
    // Permanent contents are never unloaded by a later switch.
    _curContents.erase(std::remove_if(_curContents.begin(), _curContents.end(),
                                      [](kvContent* content) { return content->_permanent; }),
                       _curContents.end());
    if (_curGameMode != nullptr) {
        // The old mode leaves the scene before the loader's first update in the next frame, so its
        // nodes are not left showing contents that are being unloaded.
        _RemoveCurrentGameMode();
    }
    if (_contentLoader.HasQueued()) {
        // Called once both queues are complete, since it fixes the total for the progress. It also
        // takes the loader out of idle, which sends the following frames into the branch at the
        // top.
        _contentLoader.SetInited();
        _loadingTime = 0.f;
        _loadingShown = _loadingScreenDelay <= 0.f;
        if (_loadingAnimation != nullptr && _loadingShown) {
            _loadingAnimation->FadeIn();
        }
        return;
    }
    // Both modes need the same contents, or none, so the new mode is built in this very frame.
    _LoadNextGameMode();
}

void kvGame::_LoadNextGameMode() {
    if (_loadingAnimation != nullptr) {
        // Also reached when the animation was never faded in, after a short load or none at all.
        _loadingAnimation->FadeOut();
    }
    // Without this the loader would stay finished and the next frame would build the mode again.
    _contentLoader._state = kvContentLoader::STATE_IDLE;
    // The id the contents were loaded for: a request for that same id during the loading resets
    // _curGameModeId to -1 (and rebuilds the mode next frame), but must not build mode -1 now.
    _curGameMode = CreateGameMode(_loadingGameModeId);
    if (_curGameMode == nullptr) {
        KV_LOG(kTag, "no game mode for id %d", _loadingGameModeId);
        // _curGameModeId keeps the failed id, so creation isn't attempted again every frame; it
        // takes a new request.
        return;
    }
    _curGameMode->SetName("game mode");
    _curGameMode->Autorelease();
    // The tag is how _RemoveCurrentGameMode finds the mode again.
    _scene->AddChild(_curGameMode, 0, GAME_MODE_TAG);
}

void kvGame::_RemoveCurrentGameMode() {
    if (_scene != nullptr) {
        _scene->RemoveChildByTag(GAME_MODE_TAG, true);
    }
    // From here until the next mode is built, Update skips the mode and UICallback answers false.
    _curGameMode = nullptr;
}

bool kvGame::UICallback(const std::string& message, kvUIType type) {
    (void)type;
    if (_curGameMode == nullptr || message.empty()) {
        return false;
    }
    return _curGameMode->UICallback(message);
}

std::string kvGame::GetGameNameLocalized() { return _loc.GetText(GetGameNameLocId()); }

void kvGame::Quit() {
    // Only the mode is taken down here; the managers stay installed until Term.
    _RemoveCurrentGameMode();
    engine::Director::Get().End();
}
