// The game's widgets as a player meets them: buttons pressed with a finger, boxes and pages
// sliding in and out over frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SpanGameFixture.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "game/screens/NodeAnim.h"
#include "game/screens/kvMenuItemZoom.h"

namespace {

// Each test starts with the game launched and already in game mode, so widgets can be hung under
// the live scene and driven frame by frame. The assertion in SetUp is fatal: if game mode is not
// reached, the test body does not run.
class WidgetsTest : public SpanGameFixture {
protected:
    void SetUp() override {
        SpanGameFixture::SetUp();
        Launch();
        ASSERT_TRUE(RunToGameMode());
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Scene points (y up) to the window's pixels (y down).
    void TouchDown(const engine::Vec2& p) { _backend->InjectTouchBegan(1, p.x, 1280 - p.y); }
    // Uses the same touch id, 1, as TouchDown, so it ends that press. A scene y of 300 is injected
    // as 1280 - 300 = 980.
    void TouchUp(const engine::Vec2& p) { _backend->InjectTouchEnded(1, p.x, 1280 - p.y); }
    engine::Node* Root() { return game->GetScene(); }
};

engine::Sprite* Square(float side) {
    engine::Sprite* sprite = engine::Sprite::Create();
    sprite->SetContentSize(engine::Size(side, side));
    return sprite;
}

TEST_F(WidgetsTest, ZoomingItemGrowsWithItsCaptionWhilePressed) {
    int clicks = 0;
    kvMenuItemZoom* item = kvMenuItemZoom::create(Square(100), nullptr, nullptr, [&](engine::MenuItem*) { ++clicks; });
    ASSERT_NE(item, nullptr);
    engine::Node* caption = engine::Node::Create();
    // A scale other than 1 shows that the zoom multiplies the caption's own scale: 1.1 * 0.58 =
    // 0.638, not 1.1.
    caption->SetScale(0.58f);
    item->AddOtherNodeToZoom(caption);
    engine::Menu* menu = engine::Menu::Create();
    // With the menu at the origin, the item's 300, 300 is also the scene point touched below.
    menu->SetPosition(engine::Vec2::ZERO);
    item->SetPosition(300, 300);
    menu->AddChild(item);
    menu->AddChild(caption);
    Root()->AddChild(menu, 50);

    TouchDown({300, 300});
    Frames(6);
    EXPECT_FLOAT_EQ(item->GetScale(), 1.1f);
    EXPECT_FLOAT_EQ(caption->GetScale(), 1.1f * 0.58f);
    // Holding alone must not click; the callback is counted only after the release.
    EXPECT_EQ(clicks, 0);
    TouchUp({300, 300});
    Frames(6);
    EXPECT_FLOAT_EQ(item->GetScale(), 1.0f);
    EXPECT_FLOAT_EQ(caption->GetScale(), 0.58f);
    EXPECT_EQ(clicks, 1);

    // A second press starts from the caption's own scale, not from a zoomed one.
    TouchDown({300, 300});
    // One frame instead of six, so the release can come before the zoom has finished growing.
    Frame();
    TouchUp({300, 300});
    Frames(6);
    EXPECT_FLOAT_EQ(caption->GetScale(), 0.58f);

    // The caption already holds the single slot, so a second node is answered with a log message.
    item->AddOtherNodeToZoom(engine::Node::Create());
    EXPECT_TRUE(log.Contains("only one additional node supported for now"));
    EXPECT_EQ(kvMenuItemZoom::create(nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(WidgetsTest, SlideInAfterTheDelayAndOutUntilGone) {
    engine::Node* parent = engine::Node::Create();
    engine::Node* child = engine::Node::Create();
    engine::Node* page = engine::Node::Create();
    page->AddChild(child);
    parent->AddChild(page);
    Root()->AddChild(parent);

    // At 60 frames a second the 0.5 delay takes 30 frames and the 0.25 slide 15, so the move ends
    // near frame 45; the checks after 37 and 47 frames fall midway and past the end.
    NodeAnim::Show(page, {0, -200}, {0, 500}, true, 0.25f, 0.5f);
    // The start state is applied by the call itself, before any frame runs.
    EXPECT_EQ(page->GetOpacity(), 0);
    EXPECT_EQ(page->GetPosition(), engine::Vec2(0, -200));
    EXPECT_TRUE(page->IsCascadeOpacityEnabled());
    Frames(27);  // the delay and a little
    EXPECT_EQ(page->GetPosition(), engine::Vec2(0, -200));
    Frames(10);  // on the way, fading in
    EXPECT_GT(page->GetPosition().y, -200);
    EXPECT_LT(page->GetPosition().y, 500);
    EXPECT_GT(page->GetOpacity(), 0);
    EXPECT_LT(page->GetOpacity(), 255);
    Frames(10);
    EXPECT_EQ(page->GetPosition(), engine::Vec2(0, 500));
    EXPECT_EQ(page->GetOpacity(), 255);
    EXPECT_EQ(child->GetDisplayedOpacity(), 255);

    NodeAnim::Hide(page, {0, 1800}, 0.25f);
    Frames(8);
    // Eight of about 15 frames: fading, but still attached.
    EXPECT_EQ(page->GetParent(), parent);
    EXPECT_LT(page->GetOpacity(), 255);
    Frames(10);
    // Asked of the parent, because the page may no longer exist once it is removed.
    EXPECT_TRUE(parent->GetChildren().empty());
}

}  // namespace
