#pragma once
// A launched game on the headless backend for the UI toolkit: the shipped texts and font are
// loaded as the game loads them, the popup frames are stand-ins of the sizes the framework names
// ("popup_bg.png" 160 × 160, the button frames 51 × 66), and the game object records what reaches
// kvGame::UICallback and whether the game quit. Input goes through the engine's input path.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/Director.h"
#include "engine/platform/FreshStart.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "framework/core/kvGame.h"
#include "framework/core/kvGameMode.h"
#include "tests/framework/core/HeadlessGame.h"
#include "framework/ui/kvButtonLayerSelector.h"
#include "framework/ui/kvUI.h"
#include "framework/ui/kvUILayoutableMenuItemSprite.h"
#include "framework/ui/kvUIPopup.h"

namespace uitest {

// Everything the game heard, in order: "game <message> <type>", "quit".
using headless_game::Heard;

// The screen: handles the messages it is told to, leaves the others unhandled.
class ScreenMode : public kvGameMode {
public:
    bool UICallback(const std::string& message) override { return handled.count(message) > 0; }
    std::set<std::string> handled;
};

class Game : public headless_game::Game {
public:
    kvGameMode* CreateGameMode(int) override { return new ScreenMode(); }
    // Quitting ends the director; here it is only recorded so the test can go on looking.
    void Quit() override { Heard().push_back("quit"); }
};

// A screen menu that counts how often the button layers enable it.
class CountingMenu : public kvUILayoutableMenu {
public:
    static CountingMenu* create() {
        auto* menu = engine::Create<CountingMenu>();
        if (kvButtonLayerSelector::Get != nullptr) {
            kvButtonLayerSelector::Get->_UpdateListener(menu);
        }
        return menu;
    }
    void SetEnable(bool enabled) override {
        if (enabled && !IsEnabled()) {
            ++reenabled;
        }
        kvUILayoutableMenu::SetEnable(enabled);
    }
    int reenabled = 0;
};

class Fixture : public ::testing::Test {
protected:
    static constexpr int WIDTH = 720;
    static constexpr int HEIGHT = 1280;
    static constexpr float DT = 1.0f / 60.0f;

    void SetUp() override { Launch(WIDTH, HEIGHT); }

    void Launch(int width, int height) {
        Heard().clear();
        harness::RunOptions options;
        options.width = width;
        options.height = height;
        options.resourceRoot = SPANWISE_RESOURCE_DIR;
        ASSERT_TRUE(_run.Start(std::make_unique<Game>(), options));
        _backend = _run.Backend();
        _game = static_cast<Game*>(_run.Game());
        _game->_loc.SetLanguage(kvLoc::LANGUAGE_ENGLISH);
        kvContentList contents{&_game->_loc};
        _game->SetGameModeId(1, &contents);
        for (int i = 0; i < 200 && Mode() == nullptr; ++i) {
            engine::TextureCache::Get().WaitForAsyncDecodes();  // the font page
            Frame();
        }
        ASSERT_NE(Mode(), nullptr);
        ASSERT_FALSE(kvUIPopupButtons::YesNo.empty()) << "the button sets come with the texts";
        AddFrame("popup_bg.png", 160, 160, engine::Color4B(40, 60, 90, 255));
        AddFrame("popup_button_green.png", 51, 66, engine::Color4B(40, 160, 60, 255));
        AddFrame("popup_button_green_down.png", 51, 66, engine::Color4B(20, 100, 30, 255));
        AddFrame("popup_button_red.png", 51, 66, engine::Color4B(170, 50, 40, 255));
        AddFrame("popup_button_red_down.png", 51, 66, engine::Color4B(110, 30, 20, 255));
        Frame();
        Heard().clear();
    }

    void TearDown() override {
        if (_run.IsStarted()) kvUIPopup::ForceCloseAllPopups();
        _run.Stop();
        engine::FreshStart();
    }

    static void AddFrame(const std::string& name, int w, int h, engine::Color4B color) {
        engine::Texture2D* texture = engine::Texture2D::CreateSolid(w, h, color, "test " + name);
        engine::SpriteFrame* frame = engine::SpriteFrame::Create(texture, engine::Rect(0, 0, float(w), float(h)));
        engine::SpriteFrameCache::Get().AddSpriteFrame(frame, name);
    }

    ScreenMode* Mode() const { return dynamic_cast<ScreenMode*>(_game->GetCurGameMode()); }
    void Frame(float dt = DT) { _run.Frame(dt); }
    void Frames(int n, float dt = DT) { _run.Frames(n, dt); }
    // Runs past an opening or closing animation.
    void Settle() { Frames(40); }

    // Window pixels are y down; the scene is y up at one unit per pixel.
    engine::Vec2 ToWindow(const engine::Vec2& p) const { return _run.ToWindow(p); }
    // A finger put down at a scene point in one frame and lifted in the next.
    void Tap(const engine::Vec2& scene, int id = 1) { _run.Tap(scene, id); }
    void Press(const engine::Vec2& scene, int id = 1) {
        _run.Down(scene, id);
        Frame();
    }
    void Lift(const engine::Vec2& scene, int id = 1) {
        _run.Up(scene, id);
        Frame();
    }
    void BackKey() {
        _run.Key(engine::EKeyCode::KEY_BACK, true);
        _run.Key(engine::EKeyCode::KEY_BACK, false);
        Frame();
    }
    static engine::Vec2 WorldCentre(engine::Node* node) {
        return node->ConvertToWorldSpace(
            engine::Vec2(node->GetContentSize().width / 2, node->GetContentSize().height / 2));
    }
    // The popup root named for `name` in the scene, or null once it is gone.
    engine::Node* PopupRoot(const std::string& name) const {
        return _game->GetScene()->GetChildByName("popup main (" + name + ")");
    }
    // A popup with a text and the given buttons, opened.
    static kvUIPopup* OpenPopup(const std::string& name, const std::vector<kvUIPopupButtonDef>& buttons,
                                bool closeOnBack = false, bool closeOnTapOutside = false) {
        kvUIPopup* popup = kvUIPopup::Create(name);
        popup->params.text = "Some text for " + name;
        popup->params.buttons = buttons;
        popup->params.closeOnBack = closeOnBack;
        popup->params.closeOnTapOutside = closeOnTapOutside;
        return popup->Open();
    }
    // A screen menu (layer 0) in the game mode with one button sending `message`.
    CountingMenu* AddScreenButton(const std::string& message, const engine::Vec2& at) {
        CountingMenu* menu = CountingMenu::create();
        Mode()->AddChild(menu);
        engine::MenuItem* item = kvUI::CreateButton(menu, "popup_button_green", message, KVUI_BUTTON);
        EXPECT_NE(item, nullptr);
        item->SetPosition(at);
        return menu;
    }

    harness::HeadlessRun _run;
    engine::HeadlessBackend* _backend = nullptr;
    Game* _game = nullptr;
};

}  // namespace uitest
