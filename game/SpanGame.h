#pragma once
// The game's application object: its services, the contents loaded at start behind the loading
// screen, its two game modes (1 the main menu, 2 the play mode), click sounds, the merge of a
// cloud copy of the progress, and the saves on going to the background and on quitting.
#include <chrono>
#include <memory>
#include <string>

#include "framework/core/kvGame.h"
#include "framework/online/kvGPG.h"
#include "game/online/Ads.h"
#include "game/online/CloudAchUI.h"
#include "game/online/Config.h"
#include "game/GameContents.h"
#include "game/Sounds.h"

class kvInterface;
class LoadingAnimation;
class SaveLegacy;
struct OutsidePuzzle;

class SpanGame : public kvGame, public kvGPGCbk {
public:
    static constexpr int GAMEMODE_MAINMENU = 1;
    static constexpr int GAMEMODE_GAME = 2;

    explicit SpanGame(const char* args);
    ~SpanGame() override;

    kvGameMode* CreateGameMode(int id) override;
    void Init() override;
    void Term() override;
    void Update(float dt) override;
    // The current mode's answer, or the cloud dialog's for messages starting with "caui"; the
    // click sound of the type plays either way.
    bool UICallback(const std::string& message, kvUIType type) override;
    void PlaySound(kvUIType type);
    // Saves the progress, then ends the program; Term waits for the cloud copy of that save.
    void Quit() override;

    void ApplicationDidEnterBackground() override;
    void ApplicationWillEnterForeground() override;

    void kvGPGConnected(bool ok, const std::string& message) override;
    void kvGPGGameLoaded(bool ok) override;
    void kvGPGGameSaved(bool ok) override;

    void _AddLocReplacements();
    // Opens on `level` of `pack` (both from 0) instead of the main menu; before Init.
    void StartAtLevel(int pack, int level);
    // Starts on a puzzle from outside the packs (a puzzle ID's) instead of the main menu.
    void StartAtPuzzle(const OutsidePuzzle& puzzle);

    std::string GetGameShortName() override { return "spw"; }
    std::string GetGameNameLocId() override { return "store_gamename"; }
    std::string GetAndroidPackage() override { return "com.kelvara.spanwise"; }

    bool _cloudGameLoaded = false;
    // The text id of a cloud error the player is to be shown, once a screen is up.
    std::string _cloudError;
    std::unique_ptr<SaveLegacy> _progress;
    std::unique_ptr<LoadingAnimation> _loadingAnim;
    Sounds _sounds;
    Config _config;
    Ads _ads;
    // The cloud dialog; no screen of this game opens it (the main menu has its own cloud button).
    CloudAchUI _cloudUI;
    GameContents _gameContents;
    int _startingGameMode = GAMEMODE_MAINMENU;

private:
    // One function per mode, so that each screen plugs in on its own line.
    kvGameMode* _CreateMainMenu();
    kvGameMode* _CreatePlayMode();
    void _MergeCloudGame();
    void _ShowCloudError();
    void _SaveProgress(const char* when);
    // Waits (a few seconds at most) for a cloud commit still running.
    void _FinishCloudSave();
    void _MeasureLoading();

    // Makes the game's buttons; lives as long as the game.
    std::unique_ptr<kvInterface> _interface;
    // Loading-time figures, logged when the first mode shows.
    std::chrono::steady_clock::time_point _lastFrame;
    bool _measuring = true;
    int _loadingFrames = 0;
    double _longestLoadingFrameMs = 0;
};
