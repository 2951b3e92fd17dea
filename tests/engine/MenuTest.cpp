/*
 * Sends touch events through the Director's dispatcher to a menu with one item and checks how the
 * item looks and how often its callback ran. The fixture builds the menu at a known place in the
 * scene, and a helper plays one finger, so each test reads as a series of presses, moves and
 * lifts. The activation count is the main evidence: it may rise only when an enabled, visible item
 * is pressed and released inside its area.
 */
#include <gtest/gtest.h>

#include "engine/platform/Event.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/platform/Touch.h"
#include "tests/engine/EngineTestUtil.h"

using namespace engine;

namespace {

class MenuTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        // The base class goes first, as the scene it prepares is needed at the end of this method.
        EngineTest::SetUp();
        menu = Menu::Create();
        normal = Node::Create();
        normal->SetContentSize(Size(40, 20));
        pressed = Node::Create();
        pressed->SetContentSize(Size(40, 20));
        item = MenuItemSprite::Create(normal, pressed, [this](MenuItem*) { ++activations; });
        item->SetPosition(Vec2(100, 100));  // box (80, 90) - (120, 110)
        menu->AddChild(item);
        scene->AddChild(menu);
    }
    // BEGAN makes a fresh touch and the other codes move that same one, so a sequence has to start
    // with BEGAN. The touch is a member because it must keep its identity between calls.
    void Send(EventTouch::ECode code, float x, float y) {
        if (code == EventTouch::ECode::BEGAN) touch = Touch(1, Vec2(x, y), Vec2(x, y));
        else touch.MoveTo(Vec2(x, y), Vec2(x, y));
        EventTouch e(code, {&touch});
        Director::Get().GetEventDispatcher().DispatchEvent(&e);
    }
    Menu* menu = nullptr;
    Node* normal = nullptr;
    Node* pressed = nullptr;
    MenuItemSprite* item = nullptr;
    Touch touch;
    int activations = 0;
};

// Selection follows the finger while it is down, but only the place of release decides whether the
// item activates.
TEST_F(MenuTest, PressShowsSelectedImageAndReleaseInsideActivates) {
    Send(EventTouch::ECode::BEGAN, 100, 100);
    EXPECT_TRUE(item->IsSelected());
    EXPECT_TRUE(pressed->IsVisible());
    EXPECT_FALSE(normal->IsVisible());
    // The box ends at x 120, so 150 is outside; the press is not over, and moving back selects the
    // item again.
    Send(EventTouch::ECode::MOVED, 150, 100);  // off the item: released look
    EXPECT_FALSE(item->IsSelected());
    Send(EventTouch::ECode::MOVED, 110, 105);  // back on it
    EXPECT_TRUE(item->IsSelected());
    Send(EventTouch::ECode::ENDED, 110, 105);
    EXPECT_EQ(activations, 1);
    EXPECT_FALSE(item->IsSelected());
    EXPECT_TRUE(normal->IsVisible());

    Send(EventTouch::ECode::BEGAN, 100, 100);
    Send(EventTouch::ECode::ENDED, 200, 200);  // lifted outside
    Send(EventTouch::ECode::BEGAN, 100, 100);
    Send(EventTouch::ECode::CANCELLED, 100, 100);
    // Neither a release outside nor a cancel over the item counts, so the single activation from
    // above stands.
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(menu->GetState(), Menu::EState::WAITING);
}

TEST_F(MenuTest, TouchSizeCoefficientEnlargesTheArea) {
    // Five units right of the plain box, whose edge is at 120, so nothing is selected.
    Send(EventTouch::ECode::BEGAN, 125, 100);
    EXPECT_FALSE(item->IsSelected());
    Send(EventTouch::ECode::ENDED, 125, 100);
    item->SetTouchSizeCoefficient(1.5f);  // 60 × 30 about the centre: x 70..130, y 85..115
    EXPECT_EQ(item->GetTouchRect(), Rect(70, 85, 60, 30));
    // Outside the plain box both ways, 125 over 120 and 113 over 110, but within the enlarged
    // edges of 130 and 115.
    Send(EventTouch::ECode::BEGAN, 125, 113);
    EXPECT_TRUE(item->IsSelected());
    Send(EventTouch::ECode::ENDED, 125, 113);
    EXPECT_EQ(activations, 1);
}

// Disabling in the middle of a press drops the selection at once, so the release that follows
// finds no item to activate. After enabling again a new press works, which shows that no state of
// the broken one is left.
TEST_F(MenuTest, DisablingReleasesThePressedItemWithoutActivating) {
    Send(EventTouch::ECode::BEGAN, 100, 100);
    ASSERT_TRUE(item->IsSelected());
    menu->SetEnabled(false);
    EXPECT_FALSE(item->IsSelected());
    EXPECT_EQ(menu->GetSelectedItem(), nullptr);
    Send(EventTouch::ECode::ENDED, 100, 100);
    EXPECT_EQ(activations, 0);
    Send(EventTouch::ECode::BEGAN, 100, 100);
    EXPECT_FALSE(item->IsSelected());
    Send(EventTouch::ECode::ENDED, 100, 100);
    menu->SetEnabled(true);
    Send(EventTouch::ECode::BEGAN, 100, 100);
    Send(EventTouch::ECode::ENDED, 100, 100);
    EXPECT_EQ(activations, 1);
}

TEST_F(MenuTest, DisabledOrHiddenItemsAndMenusIgnoreTouches) {
    Node* greyed = Node::Create();
    greyed->SetContentSize(Size(40, 20));
    item->SetDisabledImage(greyed);
    item->SetEnabled(false);
    EXPECT_TRUE(greyed->IsVisible());
    EXPECT_FALSE(normal->IsVisible());
    Send(EventTouch::ECode::BEGAN, 100, 100);
    Send(EventTouch::ECode::ENDED, 100, 100);
    // The item is enabled again before the menu is hidden, so that the menu's visibility alone
    // blocks the next tap.
    item->SetEnabled(true);
    menu->SetVisible(false);
    Send(EventTouch::ECode::BEGAN, 100, 100);
    Send(EventTouch::ECode::ENDED, 100, 100);
    EXPECT_EQ(activations, 0);
    menu->SetVisible(true);
    // Scaled to nothing, as a popup is when it starts to grow: no area to touch.
    menu->SetScale(0);
    Send(EventTouch::ECode::BEGAN, 100, 100);
    Send(EventTouch::ECode::ENDED, 100, 100);
    EXPECT_EQ(activations, 0);
    menu->SetScale(1);
    // A callback that removes its own menu is safe.
    item->SetCallback([this](MenuItem*) {
        // Counts before the removal, so the activation is recorded whatever becomes of the menu
        // afterwards.
        ++activations;
        menu->RemoveFromParent();
    });
    Send(EventTouch::ECode::BEGAN, 100, 100);
    Send(EventTouch::ECode::ENDED, 100, 100);
    EXPECT_EQ(activations, 1);
    // Runs a frame with the menu already out of the scene; the test does not touch the menu
    // pointer again.
    Frame();
}

}  // namespace
