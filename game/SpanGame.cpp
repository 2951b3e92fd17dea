#include "game/SpanGame.h"

#include <algorithm>
#include <thread>
#include <vector>

#include "engine/platform/Director.h"
#include "engine/base/Log.h"
#include "framework/core/kvAudio.h"
#include "framework/core/kvConsole.h"
#include "framework/core/kvGameMode.h"
#include "framework/core/kvLoc.h"
#include "framework/core/kvTextIds.h"
#include "framework/online/kvAds.h"
#include "framework/online/kvAnalytics.h"
#include "framework/save/kvSaveLegacy.h"
#include "game/board/BoardCommands.h"
#include "game/board/GMGame.h"
#include "framework/ui/kvUIPopup.h"
#include "game/menus/GMMainMenu.h"
#include "game/GameTexts.h"
#include "game/GlobalsCommon.h"
#include "game/InspectorKinds.h"
#include "game/menus/LoadingAnimation.h"
#include "game/progress/Packs.h"
#include "game/progress/ProgressNotice.h"
#include "game/progress/ProgressView.h"
#include "game/progress/SaveLegacy.h"
#include "game/menus/kvInterface.h"

namespace {

const char* const kTag = "SpanGame";
// User property telling instant-app sessions apart in analytics.
const char* const ANA_INSTANT_PROPERTY = "instant";

// Settings supplied with the build: the ad application and interstitial units of the desktop ad
// provider (no rewarded ads in this game). The analytics keys are never built in.
const char* const kAdMobAppId = "spanwise-desktop-app";
const char* const kInterstitialUnitId = "spanwise-desktop-interstitial";

}  // namespace

SpanGame::SpanGame(const char* args) : kvGame(args), _interface(std::make_unique<kvInterface>()) {
    kvGPG::AddCallbacks(this);
    InspectorKinds::Install();
}

SpanGame::~SpanGame() {
    kvGPG::RemoveCallbacks(this);
    InspectorKinds::Uninstall();
    // Before the services and the engine they still use.
    _loadingAnim.reset();
    _progress.reset();
}

kvGameMode* SpanGame::CreateGameMode(int id) {
    KV_LOG(kTag, "creating game mode %d", id);
    switch (id) {
        case GAMEMODE_MAINMENU:
            return _CreateMainMenu();
        case GAMEMODE_GAME:
            return _CreatePlayMode();
        default:
            return kvGame::CreateGameMode(id);
    }
}

kvGameMode* SpanGame::_CreateMainMenu() { return new GMMainMenu(); }

kvGameMode* SpanGame::_CreatePlayMode() { return new GMGame(); }

void SpanGame::Init() {
    _gameContents.Prepare(this, _contents);
    if (_loadingAnim == nullptr) _loadingAnim = std::make_unique<LoadingAnimation>();
    SetLoadingAnimation(_loadingAnim.get());
    SetGameModeId(_startingGameMode, &_contents);

    AddManager(&_config);
    AddManager(&_ads);
    _config.Init();
    const std::vector<std::string>& properties = kvAnalytics::PROPERTIES;
    if (std::find(properties.begin(), properties.end(), ANA_INSTANT_PROPERTY) == properties.end()) {
        kvAnalytics::AddUserProperty(ANA_INSTANT_PROPERTY);
    }
    kvAds::AdMobId = kAdMobAppId;
    kvAds::InterstitialId = kInterstitialUnitId;
    kvAds::RewardedId.clear();

    kvGame::Init();
    if (kvConsole::Get != nullptr) AddBoardCommands(*kvConsole::Get);
    Packs::Init();
    // After Packs::Init, which sizes the record's per-pack arrays.
    if (_progress == nullptr) _progress = std::make_unique<SaveLegacy>();
    _progress->LoadGame();
    if (kvAudio::Get != nullptr) kvAudio::Get->KeepOtherMusicsPlaying();
    _AddLocReplacements();
    if (kvAds::Get != nullptr) {
        kvAds::Get->_eventCallback = [this](kvAdType kind, kvAdsEvent event) { Ads::AdsCallback(kind, event, _ads); };
    }

    engine::Director::Get().SetClearColor(engine::Color4F(0.89411765f, 0.89411765f, 0.89411765f, 1.0f));
    kvUIPopup::DEFAULT_FULLSCREEN_BG_COLOR = engine::Color4B(0, 0, 0, 180);
    _lastFrame = std::chrono::steady_clock::now();
}

void SpanGame::StartAtLevel(int pack, int level) {
    GMGame::_id_pack = pack;
    GMGame::_id_level = level;
    _startingGameMode = GAMEMODE_GAME;
}

void SpanGame::StartAtPuzzle(const OutsidePuzzle& puzzle) {
    GMGame::_outside = puzzle;
    StartAtLevel(GMGame::OUTSIDE_PACK, 0);
}

void SpanGame::Term() {
    _FinishCloudSave();
    kvGame::Term();
    Packs::Term();
}

void SpanGame::_AddLocReplacements() {
    GameTexts::AddLocReplacements(_loc);
    GameTexts::InstallTextLookup();
}

void SpanGame::Update(float dt) {
    if (_progress != nullptr) _progress->playTime += dt;
    kvGame::Update(dt);
    _MergeCloudGame();
    _ShowCloudError();
    _cloudUI.Update(dt);
    // Once a screen is up: a player whose progress cannot be read or saved is told so.
    if (_progress != nullptr && _curGameMode != nullptr) ProgressNotice::Update(*_progress, GetScene());
    // Looked up, never loaded here; missing textures are reported once loading is over.
    GlobalsCommon::ApplyTilingParameters(_contentLoader.IsIdle());
    _MeasureLoading();
}

void SpanGame::_MergeCloudGame() {
    if (_progress == nullptr || !_progress->loaded || !_cloudGameLoaded) return;
    _cloudGameLoaded = false;
    if (kvGPG::Get == nullptr) return;
    std::vector<uint8_t> bytes = kvGPG::Get->_loadedData;
    kvSaveRWWrapperVectorLegacy reader(bytes);
    SaveLegacy cloud;
    cloud.LoadGame(&reader);
    if (kvGPG::Get->LoadSetAsideDamaged()) _cloudError = kvTextIds::CLOUD_DAMAGED;
    if (cloud.damaged || (!bytes.empty() && !cloud.found)) {
        // What could be read is merged (a merge never lowers a level); the copy itself is kept
        // aside before the local record replaces it, and comes back as an empty load.
        engine::LogLevelled(engine::LogLevel::Warning, kTag, "damaged cloud copy: setting it aside");
        kvGPG::Get->SetAsideLoaded();  // first: no commit may replace the copy until then
        _progress->Merge(cloud);
        _progress->SaveGame();
        return;
    }
    KV_LOG(kTag, "kvGPG::Merge Save");
    _progress->Merge(cloud);
    // The cloud may take commits once what it held is in the local record. The merged record is
    // written at once, so a crash cannot lose what the cloud brought, and the screen shows it.
    kvGPG::Get->CloudMerged();
    _progress->SaveGame();
    if (ProgressView* view = dynamic_cast<ProgressView*>(_curGameMode)) view->OnProgressChanged();
}

void SpanGame::_ShowCloudError() {
    // Shown over a screen, once the texts and the popups' buttons exist.
    if (_cloudError.empty() || _curGameMode == nullptr || !_contentLoader.IsIdle() || kvLoc::Get == nullptr ||
        !kvLoc::Get->IsLoaded() || kvUIPopup::IsAnyPopupOpened()) {
        return;
    }
    kvUIPopup* popup = kvUIPopup::Create("cloud_error");
    popup->params.text = kvLoc::Get->GetText(_cloudError);
    popup->params.buttons = kvUIPopupButtons::Ok;
    popup->params.closeOnBack = true;
    popup->Open();
    KV_LOG(kTag, "cloud error shown: %s", _cloudError.c_str());
    _cloudError.clear();
}

void SpanGame::_MeasureLoading() {
    if (!_measuring) return;
    auto now = std::chrono::steady_clock::now();
    double ms = std::chrono::duration<double, std::milli>(now - _lastFrame).count();
    _lastFrame = now;
    if (_curGameMode == nullptr) {
        ++_loadingFrames;
        _longestLoadingFrameMs = std::max(_longestLoadingFrameMs, ms);
        return;
    }
    _measuring = false;
    engine::LogLevelled(engine::LogLevel::Debug, kTag, "game mode %d shown after %d loading frames, longest %.1f ms",
                        _curGameModeId, _loadingFrames, _longestLoadingFrameMs);
}

bool SpanGame::UICallback(const std::string& message, kvUIType type) {
    bool answer = kvGame::UICallback(message, type);
    PlaySound(type);
    if (message.size() >= 4 && message.compare(0, 4, "caui") == 0) return _cloudUI.UICallback(message);
    return answer;
}

void SpanGame::PlaySound(kvUIType type) {
    switch (type) {
        case KVUI_BUTTON:
        case KVUI_POPUP_ANSWER:
            _sounds.Play(SOUND_BTN_ADVANCE);
            break;
        case KVUI_BACK:
            _sounds.Play(SOUND_BTN_BACK);
            break;
        case KVUI_POPUP_OPENED:
            _sounds.Play(SOUND_OPEN_POPUP);
            break;
        default:
            break;
    }
}

void SpanGame::_SaveProgress(const char* when) {
    if (_progress == nullptr) {
        KV_LOG(kTag, "no progress record to save %s", when);
        return;
    }
    _progress->SaveGame();
}

void SpanGame::_FinishCloudSave() {
    // The cloud commits on its own thread, and ending the program would drop the last one: the
    // progress of the final moments would then never reach the cloud.
    constexpr auto kMaxWait = std::chrono::seconds(3);
    if (kvGPG::Get == nullptr || !kvGPG::Get->IsSaving()) return;
    auto deadline = std::chrono::steady_clock::now() + kMaxWait;
    while (kvGPG::Get->IsSaving() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        kvGPG::Get->Update(0);
    }
    if (kvGPG::Get->IsSaving()) KV_LOG(kTag, "the cloud save did not finish before the end");
}

void SpanGame::Quit() {
    _SaveProgress("on quit");
    kvGame::Quit();
}

void SpanGame::ApplicationDidEnterBackground() {
    kvGame::ApplicationDidEnterBackground();
    if (_curGameMode != nullptr) _curGameMode->OnEnterBackground();
    _SaveProgress("in the background");
}

void SpanGame::ApplicationWillEnterForeground() {
    kvGame::ApplicationWillEnterForeground();
    _sounds.RefreshMusic();
}

void SpanGame::kvGPGConnected(bool ok, const std::string& message) {
    // A failed sign-in has no saved game to read.
    if (!ok) {
        KV_LOG(kTag, "GPG: not connected (%s), no load", message.c_str());
        return;
    }
    KV_LOG(kTag, "GPG: Connected, launch a load");
    if (kvGPG::Get != nullptr) kvGPG::Get->LoadGame("");
}

void SpanGame::kvGPGGameLoaded(bool ok) {
    if (ok) {
        KV_LOG(kTag, "GPG: Yay! we loaded data");
        _cloudGameLoaded = true;
    } else {
        KV_LOG(kTag, "GPG: we failed GPG loading");
    }
}

void SpanGame::kvGPGGameSaved(bool ok) {
    if (!ok) KV_LOG(kTag, "kvGPG Save Error");
}
