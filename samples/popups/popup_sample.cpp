// Popups over a screen, in a window: a screen of buttons and tiles, an answer popup (a coloured
// text, yes and no) over it and a notice stacked above that at the bottom of the screen.
//   spanwise-popup-sample [--screenshot FILE] [--frames N] [--size WxH]
// The resources come from $SPANWISE_RESOURCES, else from "resources" in the current folder.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/platform/Application.h"
#include "engine/platform/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/desktop/DesktopBackend.h"
#include "framework/core/kvContent.h"
#include "framework/core/kvGame.h"
#include "framework/core/kvGameMode.h"
#include "framework/core/kvGraphics.h"
#include "framework/ui/kvLabel.h"
#include "framework/ui/kvUI.h"
#include "framework/ui/kvUILayout.h"
#include "framework/ui/kvUILayoutableMenuItemSprite.h"
#include "framework/ui/kvUIPopup.h"

namespace {

// Builds the whole screen in OnEnter, from back to front: tiles, title, buttons, then two popups.
// Most sizes derive from the safe area, so the layout follows the window's shape.
class SampleScreen : public kvGameMode {
public:
    void OnEnter() override {
        kvGameMode::OnEnter();
        const engine::Rect safe = kvGraphics::Get->GetSafeArea();
        // A screen of 200 tiles behind a title and a row of buttons.
        static const char* const tiles[] = {"img/island_normal.png", "img/island_good.png", "img/island_bad.png"};
        for (int i = 0; i < 200; ++i) {
            engine::Sprite* tile = engine::Sprite::CreateWithSpriteFrameName(tiles[i % 3]);
            // A missing frame leaves its cell empty; the other tiles keep their places because
            // positions come from i alone.
            if (tile == nullptr) continue;
            const float size = safe.size.width / 10;
            // Fits the width to 80% of a cell, which leaves a tenth of the cell free on either
            // side.
            tile->SetScale(size * 0.8f / tile->GetContentSize().width);
            // Ten tiles per row, filling upwards. With a safe width of 540 a cell is 54, so tile
            // 37 sits in column 7, row 3, centred 405 right of and 189 above the safe origin.
            tile->SetPosition(safe.origin.x + size * (0.5f + float(i % 10)),
                              safe.origin.y + size * (0.5f + float(i / 10)));
            AddChild(tile);
        }
        kvLabel* title = kvLabel::create("Spanwise <color=#ffd500>popups</color>", engine::ETextHAlignment::CENTER);
        if (title != nullptr) {
            title->SetAnchorPoint(engine::Vec2(0.5f, 1));
            // The cap of 1 means a long title shrinks to 90% of the width while a short one is not
            // enlarged. Anchored at its top centre, it hangs below the point set next.
            title->SetScale(std::min(1.0f, safe.size.width * 0.9f / title->GetContentSize().width));
            title->SetPosition(safe.GetMidX(), safe.GetMaxY() - 10);
            AddChild(title);
        }
        kvUILayoutableMenu* menu = kvUI::CreateMenu(this, "screen buttons");
        const char* const buttons[] = {"img/play", "img/menu_button", "img/back_button"};
        for (int i = 0; i < 3; ++i) {
            kvUILayoutableMenuItemSprite* item = kvUI::CreateButton(menu, buttons[i], "screen button", KVUI_BUTTON);
            if (item == nullptr) continue;
            item->SetScale(safe.size.width / 5 / item->GetContentSize().width);
            // Centres fall at a quarter, half and three quarters of the width. At 540 wide they
            // are 135, 270 and 405 with buttons 108 wide, which leaves 27 between neighbours.
            item->SetPosition(safe.origin.x + safe.size.width * float(i + 1) / 4, safe.GetMaxY() - 150);
        }

        kvUIPopup* ask = kvUIPopup::Create("ask");
        ask->params.text = "Start the <color=#19aeff>tutorial</color> again?\nYour progress is kept.";
        ask->params.buttons = kvUIPopupButtons::YesNo;
        ask->Open();
        // Opened after the question so that it lands on top of it.
        kvUIPopup* notice = kvUIPopup::Create("notice");
        notice->params.text = "Saved to the cloud";
        notice->params.buttons = kvUIPopupButtons::Ok;
        notice->params.position = KVPOPUP_POSITION_BOTTOM;
        notice->params.fullscreenBg = false;
        notice->Open();
    }
    bool UICallback(const std::string& message) override {
        engine::Log("sample", "ui message %s", message.c_str());
        return true;
    }
};

class SampleGame : public kvGame {
public:
    SampleGame() : kvGame(nullptr), _sheet("1_0.plist", true) {}
    void Init() override {
        kvGame::Init();
        _loc.SetLanguage(kvLoc::LANGUAGE_ENGLISH);
        // The list points at members of the game, so both contents live as long as the game does.
        kvContentList contents{&_loc, &_sheet};
        SetGameModeId(1, &contents);
    }
    // The id is ignored: whatever mode is asked for, this one screen is made.
    kvGameMode* CreateGameMode(int) override { return new SampleScreen(); }
    std::string GetAndroidPackage() override { return "com.kelvara.spanwise.sample"; }
    std::string GetGameShortName() override { return "sample"; }
    std::string GetGameNameLocId() override { return "store_gamename"; }

private:
    kvContentSpriteFrame _sheet;
};

}  // namespace

int main(int argc, char** argv) {
    engine::BackendOptions backend;
    backend.width = 540;
    backend.height = 960;
    backend.frames = 90;
    engine::DesktopOptions desktop;
    desktop.fitToDisplay = false;
    desktop.audio = false;
    // Options come as flag and value pairs; the i + 1 bound guarantees that a value exists before
    // it is read. The size test also stores its result: "800x600" fills both numbers and scans 2
    // items, while "800" scans 1 and so ends in the usage text and exit code 2.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--screenshot") {
            desktop.screenshotPath = argv[i + 1];
        } else if (arg == "--frames") {
            backend.frames = std::atoi(argv[i + 1]);
        } else if (arg == "--size" && std::sscanf(argv[i + 1], "%dx%d", &backend.width, &backend.height) == 2) {
        } else {
            std::fprintf(stderr, "usage: spanwise-popup-sample [--screenshot FILE] [--frames N] [--size WxH]\n");
            return 2;
        }
    }
    const char* resources = std::getenv("SPANWISE_RESOURCES");
    engine::FileUtils::Get().SetResourceRoot(resources != nullptr ? resources : "resources");
    backend.createBackend = engine::DesktopBackend::Factory(desktop);
    // Constructed after the resource root is set, since it names a sheet that is looked up by
    // relative path.
    SampleGame game;
    int code = engine::RunApplication(game, backend);
    // The run's result is held in code while the popups are closed, with the game still alive, and
    // the game is shut down after them.
    kvUIPopup::ForceCloseAllPopups();
    game.Term();
    return code;
}
