/*
 * Taps and holds screen and popup buttons, then checks which messages reach the game mode, how a
 * pressed button looks and which menus respond. A touch changes an item's pressed flag as soon as
 * it is delivered, while its picture follows in the next frame update, so the tests place Frame
 * calls between the two. Popups and the switch for all menus work through the current layer of
 * kvButtonLayerSelector, which decides whether a menu is enabled.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"
#include "tests/framework/ui/UITestGame.h"
#include "tests/support/LogCapture.h"

using uitest::Heard;

namespace {

class MenuTest : public uitest::Fixture {
protected:
    // A screen button at (360, 200) in a menu of the screen.
    kvUILayoutableMenuItemSprite* ScreenButton(const std::string& message, kvUIType type = KVUI_BUTTON) {
        // Each call makes a menu of its own. The menu adds no offset, so an item's position is
        // also the point to tap.
        kvUILayoutableMenu* menu = kvUI::CreateMenu(Mode(), "screen menu");
        kvUILayoutableMenuItemSprite* item = kvUI::CreateButton(menu, "popup_button_green", message, type);
        item->SetPosition(engine::Vec2(360, 200));
        return item;
    }
};

}  // namespace

TEST_F(MenuTest, ButtonMessagesReachTheGameWithTheirKind) {
    Mode()->handled = {"play", "back"};
    ScreenButton("play")->SetPosition(engine::Vec2(200, 200));
    ScreenButton("back", KVUI_BACK)->SetPosition(engine::Vec2(400, 200));
    ScreenButton("nobody")->SetPosition(engine::Vec2(600, 200));
    engine::LogCapture log;
    Tap(engine::Vec2(200, 200));
    Tap(engine::Vec2(400, 200));
    Tap(engine::Vec2(600, 200));
    // The number is the button's kind, 0 for a plain button and 1 for KVUI_BACK. A message outside
    // `handled` is still delivered, and is logged because nobody took it.
    EXPECT_EQ(Heard(), (std::vector<std::string>{"game play 0", "game back 1", "game nobody 0"}));
    EXPECT_EQ(log.CountContaining("unhandled ui message"), 1);
    EXPECT_TRUE(log.Contains("unhandled ui message nobody (button)"));
}

// The look follows the touch in the frame update: it shows from the frame after the press, stays
// while forced, and a move-mode button lowers its label by 7.4 % of its height and puts it back.
TEST_F(MenuTest, PressedLookFollowsTheFingerInTheFrameUpdateAndCanBeForced) {
    kvUILayoutableMenuItemSprite* item = ScreenButton("play");
    engine::Sprite* label = engine::Sprite::CreateWithSpriteFrameName("popup_button_red.png");
    item->AddChild(label, 1, kvMenuItemSprite::MOVE_NODE_TAG);
    label->SetPosition(engine::Vec2(25, 40));
    // Needs the child tagged MOVE_NODE_TAG to be there already; without one it logs an error, as
    // the bare item below shows.
    item->SetMoveMode();
    std::vector<std::string> calls;
    item->onSelected.push_back([&] { calls.push_back("down"); });
    item->onUnselected.push_back([&] { calls.push_back("up"); });

    // Injected touches count y down from the top of the window, while the scene counts it up from
    // the bottom.
    _backend->InjectTouchBegan(1, 360, HEIGHT - 200);
    _backend->FlushEvents();
    EXPECT_TRUE(item->pressed);
    EXPECT_FALSE(item->GetSelectedImage()->IsVisible()) << "not before the frame update";
    Frame();
    EXPECT_TRUE(item->GetSelectedImage()->IsVisible());
    EXPECT_FALSE(item->GetNormalImage()->IsVisible());
    // The button is 66 high, so the label drops by 4.884, from 40 to 35.116.
    EXPECT_NEAR(label->GetPositionY(), 40 - 0.074f * 66, 1e-4f);
    EXPECT_EQ(label->GetPositionX(), 25);

    item->SetForceSelected(true);
    Lift(engine::Vec2(360, 200));
    EXPECT_FALSE(item->pressed);
    EXPECT_TRUE(item->GetSelectedImage()->IsVisible()) << "forced";
    item->SetForceSelected(false);
    Frame();
    EXPECT_TRUE(item->GetNormalImage()->IsVisible());
    EXPECT_EQ(label->GetPosition(), engine::Vec2(25, 40));
    // Forcing the look is no press: only the real touch called the callbacks, once each.
    EXPECT_EQ(calls, (std::vector<std::string>{"down", "up"}));

    engine::LogCapture log;
    kvMenuItemSprite* bare = kvMenuItemSprite::create(engine::Node::Create(), nullptr, nullptr);
    bare->SetMoveMode();
    EXPECT_TRUE(log.Contains("special node required when using MOVE"));
}

// A finger holding a screen button when a popup opens: the button lets go (without firing), and
// lifting the finger afterwards, even after the popup closed, does nothing.
TEST_F(MenuTest, DisablingAMenuReleasesTheButtonBeingPressed) {
    Mode()->handled = {"play"};
    kvUILayoutableMenuItemSprite* item = ScreenButton("play");
    Press(engine::Vec2(360, 200));
    Frame();
    EXPECT_TRUE(item->shownSelected);
    kvUIPopup* popup = OpenPopup("over", kvUIPopupButtons::Ok);
    Frame();
    EXPECT_FALSE(item->pressed);
    EXPECT_FALSE(item->shownSelected);
    // The screen menu is enabled again before the finger lifts, so the lift stays silent only
    // because the press itself was dropped.
    popup->Close(true);
    Lift(engine::Vec2(360, 200));
    EXPECT_EQ(std::count(Heard().begin(), Heard().end(), "game play 0"), 0);
    // A fresh tap fires once, so the release left the button usable.
    Tap(engine::Vec2(360, 200));
    EXPECT_EQ(std::count(Heard().begin(), Heard().end(), "game play 0"), 1);
}

TEST_F(MenuTest, DisableAllMenusStopsEveryButtonPopupsIncludedUntilTurnedOff) {
    Mode()->handled = {"play"};
    ScreenButton("play");
    kvButtonLayerSelector& layers = *kvButtonLayerSelector::Get;
    layers.DisableAllMenus(true);
    layers.DisableAllMenus(true);  // once is enough: one push
    // A popup opened while all menus are off gets its own layer, but the current layer stays
    // DISABLE_ALL_LAYER and its buttons stay dead.
    kvUIPopup* popup = OpenPopup("top", kvUIPopupButtons::Ok);
    EXPECT_EQ(layers.curLayer, kvButtonLayerSelector::DISABLE_ALL_LAYER);
    EXPECT_FALSE(popup->buttonsMenu->IsEnabled());
    Settle();
    Tap(WorldCentre(popup->GetButtonSprite(0)));
    EXPECT_TRUE(popup->_IsOpen());
    // One call undoes both calls above, and control passes to the popup opened meanwhile, not to
    // the screen.
    layers.DisableAllMenus(false);
    EXPECT_EQ(layers.curLayer, popup->layer);
    EXPECT_EQ(popup->layer, 1) << "above the screens, not above the largest layer";
    EXPECT_TRUE(popup->buttonsMenu->IsEnabled());
    // The same tap that did nothing before now closes the popup, which returns the current layer
    // to 0 and lets the screen button answer.
    Tap(WorldCentre(popup->GetButtonSprite(0)));
    EXPECT_FALSE(popup->_IsOpen());
    EXPECT_EQ(layers.curLayer, 0);
    Tap(engine::Vec2(360, 200));
    EXPECT_EQ(Heard().back(), "game play 0");
}
