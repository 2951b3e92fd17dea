#pragma once
// The application object: owns the global managers, the root scene and the current game mode,
// and switches game modes through a loading phase driven one step per frame.
//
// framework/core sits below framework/ui and framework/online, and reaches up into them in these
// places only (all in one target, so nothing in the build enforces it; keep the list complete
// when adding one, or have the upper layer install a function instead):
//   - kvGame.cpp, the manager table: creates, installs, updates and destroys every ui and online
//     manager (kvUI, kvButtonLayerSelector, kvSwipes, kvCloudSave, kvGPG, kvFirebase,
//     kvAnalytics, kvAds, kvNet, kvMoreGames, kvNotifications, kvShare, kvLeaderboards) and
//     reports the notification origin to kvAnalytics; kvGame.h takes kvUIType for UICallback.
//   - kvResolutionChangeListener.cpp: every listener enters and leaves kvUI's listener list.
//   - kvGraphics.cpp: a changed screen is announced through kvUI (OnResolutionChanged, or the
//     bare broadcast when there is no kvUI).
//   - kvLoc.cpp: a new language has kvUI rebuild the popups' button texts (SetupButtonsDef).
//   - kvInput.cpp: the back key becomes kvUI's "kvgame:back" message; gestures record
//     kvButtonLayerSelector's current layer.
//   - kvPlatform.cpp: the host's share and notification-token messages go to kvAnalytics and
//     kvNotifications.
#include <memory>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/platform/Application.h"
#include "engine/scene/Node.h"
#include "framework/core/kvContent.h"
#include "framework/core/kvContentLoader.h"
#include "framework/core/kvLoadingAnimation.h"
#include "framework/core/kvLoc.h"
#include "framework/core/kvManager.h"
#include "framework/ui/kvUIType.h"

class kvGameMode;

class kvGame : public engine::Application {
public:
    // Child tag of the current game mode in the root scene.
    static constexpr int GAME_MODE_TAG = 103;

    explicit kvGame(const char* args);
    ~kvGame() override;

    // The engine's application notifications.
    bool ApplicationDidFinishLaunching() override;
    void ApplicationDidEnterBackground() override;
    void ApplicationWillEnterForeground() override;
    void ApplicationScreenSizeChanged(int width, int height) override;

    virtual void Update(float dt);
    // A new game mode for `id`; the game must answer every id it requests.
    virtual kvGameMode* CreateGameMode(int id);
    virtual std::string GetAndroidPackage() = 0;
    virtual void Quit();
    virtual std::string GetGameShortName() = 0;
    virtual std::string GetGameNameLocId() = 0;
    virtual void Init();
    virtual void Term();
    virtual bool UICallback(const std::string& message, kvUIType type);

    // Managers added here before Init are installed (and updated) ahead of the framework's own.
    // They stay owned by the caller; Term only uninstalls them.
    void AddManager(kvManager* manager, bool atFront = false);
    // Records a switch; it starts at the next frame. `contents` may be null.
    void SetGameModeId(int id, const kvContentList* contents = nullptr);
    std::string GetGameNameLocalized();
    std::string GetPlatformShortName() const { return "and"; }
    bool CanQuit() const { return true; }

    kvGameMode* GetCurGameMode() const { return _curGameMode; }
    int GetCurGameModeId() const { return _curGameModeId; }
    engine::Scene* GetScene() const { return _scene.Get(); }
    void SetLoadingAnimation(kvLoadingAnimation* animation) { _loadingAnimation = animation; }

    // The platform bridge. Messages to the host go to kvPlatformHost::Get (dropped when there is
    // none); messages from the host are handled at once, on the thread that runs the frames.
    static void CallToPlatform(const std::string& name, const std::string& arg);
    static void CallToPlatform(const std::string& name, const std::vector<std::string>& args);
    static void CallFromPlatform(const std::string& name, const std::string& arg);
    static void CallFromPlatform(const std::string& name, const std::vector<std::string>& args);

    engine::RefPtr<engine::Scene> _scene;
    std::vector<kvManager*> _managers;
    int _curGameModeId = -1;
    int _nextGameModeId = -1;
    kvGameMode* _curGameMode = nullptr;
    kvContents _contents;
    kvContentLoader _contentLoader;
    kvContentList _curContents;
    kvContentList _nextContents;
    kvLoadingAnimation* _loadingAnimation = nullptr;
    kvLoc _loc;
    std::string _version;
    std::string _args;
    // The id whose contents the loader is loading; the mode built when it finishes.
    int _loadingGameModeId = -1;
    // The loading screen shows once a switch has loaded for this long (seconds of frame time): a
    // quicker one would only flash. 0 shows it from the switch's first frame.
    static constexpr float LOADING_SCREEN_DELAY = 0.25f;
    float _loadingScreenDelay = LOADING_SCREEN_DELAY;
    float _loadingTime = 0.f;
    bool _loadingShown = false;

    static kvGame* Get;
    static std::string _notification_origin;
    static float _notification_origin_delay;
    static std::string _cache_dir;
    static std::string _version_name;
    static bool _googleplay_instant;

protected:
    // Creates the framework's managers in their fixed order and appends them to _managers.
    void _CreateManagers();
    void _CheckGameModeAndLoading(float dt);
    void _LoadNextGameMode();
    void _RemoveCurrentGameMode();

private:
    // The managers _CreateManagers made; only these are destroyed by Term.
    std::vector<std::unique_ptr<kvManager>> _ownedManagers;
};
