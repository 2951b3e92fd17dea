#pragma once
// The game object the program runs until the game's own screens exist: one game mode showing the
// start screen, requested with the localization (text table and fonts) as its only content.
#include <string>

#include "engine/Director.h"
#include "framework/core/kvGame.h"
#include "framework/core/kvGraphics.h"
#include "framework/core/kvGameMode.h"
#ifdef SPANWISE_HAVE_GAME
#include "game/screens/GameTexts.h"
#include "game/screens/Packs.h"
#include "src/BootScreen.h"
#endif

class BootMode : public kvGameMode {
public:
    void OnEnter() override {
        kvGameMode::OnEnter();
#ifdef SPANWISE_HAVE_GAME
        if (!_built) {
            _built = true;
            _Layout();
        }
#endif
    }
    // A resize or rotation lays the screen out again for the new safe area.
    void OnResolutionChange() override {
        if (_built) _Layout();
    }

private:
    void _Layout() {
#ifdef SPANWISE_HAVE_GAME
        RemoveAllChildren();
        engine::Rect safe(engine::Vec2::ZERO, engine::Director::Get().GetVisibleSize());
        if (kvGraphics::Get != nullptr && kvGraphics::Get->_safeSize.width > 0) {
            safe = engine::Rect(kvGraphics::Get->_safeOrigin, kvGraphics::Get->_safeSize);
        }
        BootScreen::Build(this, safe);
#endif
    }

    bool _built = false;
};

class BootGame : public kvGame {
public:
    static constexpr int BOOT_MODE = 1;

    explicit BootGame(const char* args) : kvGame(args) {}

    void Init() override {
#ifdef SPANWISE_HAVE_GAME
        // The texts and fonts load behind the first switch, as the game's start-up contents do.
        _loc.AddSecondaryFont("numbers.fnt");
        _contents.push_back(&_loc);
        SetGameModeId(BOOT_MODE, &_contents);
        kvGame::Init();
        // Tags are replaced while the table is read, which starts with the first frame.
        GameTexts::AddLocReplacements(_loc);
        GameTexts::InstallTextLookup();
        Packs::Init();
#else
        SetGameModeId(BOOT_MODE, nullptr);
        kvGame::Init();
#endif
    }
    void Term() override {
        kvGame::Term();
#ifdef SPANWISE_HAVE_GAME
        Packs::Term();
#endif
    }
    kvGameMode* CreateGameMode(int id) override {
        if (id == BOOT_MODE) {
            return new BootMode();
        }
        return kvGame::CreateGameMode(id);
    }
    std::string GetAndroidPackage() override { return "com.kelvara.spanwise"; }
    std::string GetGameShortName() override { return "spw"; }
    std::string GetGameNameLocId() override { return "store_gamename"; }
};
