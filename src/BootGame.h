#pragma once
// The game object the program runs until the game's own screens exist: one empty game mode,
// requested with no contents.
#include <string>

#include "framework/core/kvGame.h"
#include "framework/core/kvGameMode.h"

class BootMode : public kvGameMode {};

class BootGame : public kvGame {
public:
    static constexpr int BOOT_MODE = 1;

    explicit BootGame(const char* args) : kvGame(args) {}

    void Init() override {
        SetGameModeId(BOOT_MODE, nullptr);
        kvGame::Init();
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
