#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/base/Log.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "framework/core/kvGraphics.h"
#include "framework/ui/kvButtonLayerSelector.h"
#include "framework/ui/kvSwipes.h"
#include "tests/framework/core/HeadlessGame.h"
#include "tests/support/LogCapture.h"

namespace {

// The game at 254 dpi (one centimetre is 100 pixels) on an 800 x 600 window. Touches are given
// in the game's screen pixels (y up).
class SwipesTest : public headless_game::Fixture {
protected:
    void SetUp() override { Launch(); }
    void TearDown() override {
        headless_game::Fixture::TearDown();
    }
    engine::Node* Root() { return _game->GetCurGameMode(); }
    engine::Node* AddNode(float x, float y) {
        engine::Node* node = engine::Node::Create();
        node->SetPosition(x, y);
        Root()->AddChild(node);
        return node;
    }
    void Down(float x, float y) { _backend->InjectTouchBegan(1, x, HEIGHT - y); Frame(); }
    void MoveTo(float x, float y) { _backend->InjectTouchMoved(1, x, HEIGHT - y); Frame(); }
    void Up(float x, float y) { _backend->InjectTouchEnded(1, x, HEIGHT - y); Frame(); }
    // A drag by (dx, dy) in `steps` frames, held still long enough that it has no speed left.
    void SlowDrag(float x, float y, float dx, float dy, int steps = 4) {
        Down(x, y);
        for (int i = 1; i <= steps; ++i) MoveTo(x + dx * i / steps, y + dy * i / steps);
        Frames(10);
        Up(x + dx, y + dy);
    }
    static void AddFrame(const std::string& name, float w, float h) {
        engine::Texture2D* texture = engine::Texture2D::CreateSolid(static_cast<int>(w), static_cast<int>(h),
                                                                    engine::Color4B(255, 255, 255, 255));
        engine::SpriteFrameCache::Get().AddSpriteFrame(engine::SpriteFrame::Create(texture, engine::Rect(0, 0, w, h)),
                                                       name);
    }
};

}  // namespace

TEST_F(SwipesTest, DragPastABoundStretchesAThirdAndBouncesBack) {
    engine::Node* list = AddNode(400, 300);
    kvSwipe swipe;
    swipe.Init(engine::Rect(0, 0, 1, 1), list, engine::Vec2(400, 300), engine::Vec2(400, 800), true, 0);
    ASSERT_EQ(swipe.dir, KVSWIPE_VERTICAL);
    Frame();  // no finger down: the swipe is ready
    Down(400, 300);
    MoveTo(400, 260);  // 0.4 cm: taken; the node follows from here
    ASSERT_EQ(swipe.state, KVSWIPE_JUST_ACTIVE);
    MoveTo(400, 160);  // 100 more: 100 past the lower bound
    EXPECT_EQ(swipe.state, KVSWIPE_ACTIVE);
    EXPECT_NEAR(list->GetPositionY(), 270, 1e-3f);
    EXPECT_EQ(list->GetPositionX(), 400);
    Frames(10);
    Up(400, 160);
    // No glide (out of bounds): the swipe is idle while its bounce runs.
    EXPECT_EQ(swipe.state, KVSWIPE_OFF);
    EXPECT_NE(swipe.moveAction, nullptr);
    EXPECT_TRUE(kvSwipes::Get->IsAnySwipeActive());
    Frames(12, 0.05f);  // the 0.4 s bounce, and the frame that ends it
    EXPECT_NEAR(list->GetPositionY(), 300, 1e-3f);
    EXPECT_EQ(swipe.state, KVSWIPE_OFF);
    EXPECT_FALSE(kvSwipes::Get->IsAnySwipeActive());
}

TEST_F(SwipesTest, FlickGlidesSlowingDownAndStops) {
    engine::Node* list = AddNode(400, 300);
    kvSwipe swipe;
    swipe.Init(engine::Rect(0, 0, 1, 1), list, engine::Vec2(400, 300), engine::Vec2(400, 3000), true, 0);
    Frame();
    Down(400, 100);
    MoveTo(400, 140);
    MoveTo(400, 180);
    MoveTo(400, 220);  // 40 px a frame: 2400 px/s
    Up(400, 220);
    ASSERT_EQ(swipe.state, KVSWIPE_LAUNCHED);
    EXPECT_GT(swipe.velocity, 1000);
    float y = list->GetPositionY();
    float speed = swipe.velocity;
    int frames = 0;
    while (swipe.state == KVSWIPE_LAUNCHED && frames < 600) {
        Frame();
        ++frames;
        EXPECT_GE(list->GetPositionY(), y);
        if (swipe.state == KVSWIPE_LAUNCHED) {
            EXPECT_LT(swipe.velocity, speed);
            EXPECT_NEAR(swipe.velocity, speed * (1 - 5.0f / 60), 1e-2f);  // friction 5 per second
        }
        y = list->GetPositionY();
        speed = swipe.velocity;
    }
    EXPECT_EQ(swipe.state, KVSWIPE_OFF);
    EXPECT_EQ(swipe.velocity, 0);
    EXPECT_GT(frames, 20);
    EXPECT_GT(y, 300 + 120 + 200);  // glided on well past where the finger left it
}

TEST_F(SwipesTest, SteppedSwipeTurnsAtMostOnePageAndStaysInItsRange) {
    engine::Node* strip = AddNode(0, 300);
    kvSwipeStepped stepped;
    stepped.Init(engine::Rect(0, 0, 1, 1), strip, 5, 0, 200, 2, KVSWIPE_HORIZONTAL, 0);
    stepped.moveDuration = 0.2f;
    Frame();
    EXPECT_EQ(strip->GetPositionX(), 400);
    struct Case {
        float drag;
        int step;
    };
    const Case cases[] = {
        {80, 3},    // 40 % of a page toward +x: the next page
        {40, 3},    // 20 %, no speed: back to the same page
        {-90, 2},
        {300, 4},   // a page and a half: one page, then the bound
        {150, 4},   // never above the last page
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drag);
        SlowDrag(300, 300, c.drag, 0);
        Frames(15);
        EXPECT_EQ(stepped.currentStep, c.step);
        EXPECT_NEAR(strip->GetPositionX(), 200 * c.step, 1e-3f);
        EXPECT_EQ(stepped.state, KVSWIPE_OFF);
    }
    stepped.SetCurrentStep(0);
    Frames(15);
    SlowDrag(300, 300, -150, 0);
    Frames(15);
    EXPECT_EQ(stepped.currentStep, 0);  // never below the first
    EXPECT_EQ(strip->GetPositionX(), 0);
    // A fast flick of a fifth of a page turns it too.
    Down(300, 300);
    MoveTo(340, 300);  // taken here
    MoveTo(380, 300);
    Up(380, 300);
    Frames(15);
    EXPECT_EQ(stepped.currentStep, 1);
}

TEST_F(SwipesTest, PageDotsFollowTheStep) {
    AddFrame("dot_on.png", 10, 10);
    AddFrame("dot_off.png", 10, 10);
    engine::Node* strip = AddNode(0, 300);
    kvSwipeStepped stepped;
    stepped.Init(engine::Rect(0, 0, 1, 1), strip, 3, 0, -200, 0, KVSWIPE_HORIZONTAL, 0);  // reversed
    kvSwipeDotsNode* dots = kvSwipeDotsNode::create("dot_on.png", "dot_off.png");
    ASSERT_NE(dots, nullptr);
    Root()->AddChild(dots);
    dots->Setup(&stepped);
    ASSERT_EQ(dots->GetChildrenCount(), 3u);
    EXPECT_EQ(dots->GetChildren()[0]->GetPositionX(), -18);  // 10 wide, 8 apart
    auto active = [&] {
        int found = -1;
        for (size_t i = 0; i < 3; ++i) {
            if (static_cast<engine::Sprite*>(dots->GetChildren()[i])->IsFrameDisplayed(dots->activeFrame.Get())) {
                EXPECT_EQ(found, -1);
                found = static_cast<int>(i);
            }
        }
        return found;
    };
    Frame();
    EXPECT_EQ(stepped.currentStep, 2);  // reversed: the start step counts from the other end
    EXPECT_EQ(active(), 2);
    stepped.SetCurrentStep(1);
    Frame();
    EXPECT_EQ(active(), 1);
}

TEST_F(SwipesTest, ScrollbarThumbDraggedAndArrowHeld) {
    AddFrame("up.png", 10, 10);
    AddFrame("up_down.png", 10, 10);
    AddFrame("dn.png", 10, 10);
    AddFrame("dn_down.png", 10, 10);
    AddFrame("track.png", 10, 50);
    AddFrame("thumb.png", 10, 20);
    AddFrame("thumb_down.png", 10, 20);
    engine::Node* list = AddNode(100, 300);
    kvSwipe swipe;
    swipe.Init(engine::Rect(0, 0, 0.5f, 1), list, engine::Vec2(100, 300), engine::Vec2(100, 800), true, 0);
    kvScrollbarNode* bar = kvScrollbarNode::create(&swipe, "track", "thumb", "up", "dn");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->trackHeight, 140);
    bar->SetPosition(700, 500);  // track from y 500 down to 360
    Root()->AddChild(bar);
    Frame();  // also readies the swipe
    EXPECT_NEAR(bar->thumb->GetPositionY(), -10, 1e-3f);  // at the top for the first position

    struct Case {
        float fingerY, listY, thumbY;
    };
    const Case cases[] = {{430, 550, -70}, {370, 800, -130}, {490, 300, -10}, {480, 300 + 500.0f / 12, -20}};
    Down(700, 450);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fingerY);
        MoveTo(700, c.fingerY);
        EXPECT_NEAR(list->GetPositionY(), c.listY, 1e-2f);
        EXPECT_NEAR(bar->thumb->GetPositionY(), c.thumbY, 1e-2f);
        EXPECT_TRUE(bar->thumb->IsFrameDisplayed(bar->thumbPressedFrame.Get()));
    }
    Up(700, 480);
    Frame();
    EXPECT_TRUE(bar->thumb->IsFrameDisplayed(bar->thumbFrame.Get()));

    // Holding the down arrow scrolls 500 a second, up to the bound.
    list->SetPositionY(550);
    Down(700, 355);  // on the down button, below the track; held from this frame on
    Frames(4, 0.1f);
    EXPECT_NEAR(list->GetPositionY(), 550 + 500 * (1.0f / 60 + 0.4f), 1e-2f);
    Frames(4, 0.1f);
    EXPECT_NEAR(list->GetPositionY(), 800, 1e-2f);
    Up(700, 355);

    swipe.Disable();
    Frame();
    EXPECT_FALSE(bar->IsVisible());
}

TEST_F(SwipesTest, OnlyOneSwipeFollowsAFingerAndOnlyInItsLayer) {
    engine::Node* a = AddNode(0, 300);
    engine::Node* b = AddNode(0, 300);
    kvSwipe first, second;
    first.Init(engine::Rect(0, 0, 1, 1), a, engine::Vec2(-1000, 300), engine::Vec2(1000, 300), false, 0);
    second.Init(engine::Rect(0, 0, 1, 1), b, engine::Vec2(-1000, 300), engine::Vec2(1000, 300), false, 0);
    kvSwipe outside;
    engine::Node* c = AddNode(0, 300);
    outside.Init(engine::Rect(0.6f, 0, 0.4f, 1), c, engine::Vec2(-1000, 300), engine::Vec2(1000, 300), false, -1);
    Frame();
    Down(100, 300);
    MoveTo(160, 300);
    MoveTo(200, 300);
    EXPECT_EQ(first.state, KVSWIPE_ACTIVE);
    EXPECT_EQ(second.state, KVSWIPE_OFF);
    EXPECT_EQ(outside.state, KVSWIPE_OFF);  // the finger started outside its area
    EXPECT_EQ(a->GetPositionX(), 40);  // followed from where it was taken, 60 px in
    EXPECT_EQ(b->GetPositionX(), 0);

    // A popup's layer comes up: the swipe of layer 0 lets the finger go at once.
    kvButtonLayerSelector::Get->curLayer = 1;
    MoveTo(300, 300);
    EXPECT_EQ(first.state, KVSWIPE_OFF);
    EXPECT_EQ(first.gesture, nullptr);
    MoveTo(350, 300);
    EXPECT_EQ(a->GetPositionX(), 40);
    Up(350, 300);
    // A mostly vertical drag does not take a horizontal swipe, whatever its length.
    kvButtonLayerSelector::Get->curLayer = 0;
    Frame();
    Down(100, 100);
    MoveTo(130, 300);
    EXPECT_EQ(first.state, KVSWIPE_OFF);
    Up(130, 300);
}

TEST_F(SwipesTest, InvalidStepsAndFlatRangesNeverMoveAndDisablingDropsTheFinger) {
    engine::LogCapture log;
    engine::Node* strip = AddNode(50, 300);
    kvSwipeStepped zero;
    zero.Init(engine::Rect(0, 0, 1, 1), strip, 5, 0, 0, 0, KVSWIPE_HORIZONTAL, 0);
    EXPECT_TRUE(log.Contains("invalid step size"));
    kvSwipeStepped none;
    none.Init(engine::Rect(0, 0, 1, 1), strip, 0, 0, 100, 0, KVSWIPE_HORIZONTAL, 0);
    EXPECT_TRUE(log.Contains("invalid step count"));
    kvSwipe empty;
    empty.Init(engine::Rect(0, 0, 0, 1), AddNode(0, 0), engine::Vec2(), engine::Vec2(), true, 0);
    EXPECT_TRUE(log.Contains("invalid swipe area"));
    Frame();
    SlowDrag(100, 300, 150, 0);
    Frames(10);
    EXPECT_EQ(strip->GetPositionX(), 50);
    EXPECT_EQ(zero.state, KVSWIPE_DISABLED);
    EXPECT_TRUE(std::isfinite(zero.GetCurrentStepAsFloat()));

    // A scrollbar over a list that fits: nothing to scroll, logged once, the thumb stays.
    for (const char* name : {"up.png", "up_down.png", "dn.png", "dn_down.png", "track.png", "thumb.png",
                             "thumb_down.png"}) {
        AddFrame(name, 10, 20);
    }
    engine::Node* list = AddNode(100, 300);
    kvSwipe flat;
    flat.Init(engine::Rect(0, 0, 0.5f, 1), list, engine::Vec2(100, 300), engine::Vec2(100, 300), true, 0);
    kvScrollbarNode* bar = kvScrollbarNode::create(&flat, "track", "thumb", "up", "dn");
    ASSERT_NE(bar, nullptr);
    bar->SetPosition(700, 500);
    Root()->AddChild(bar);
    log.Clear();
    Down(700, 400);
    MoveTo(700, 380);
    Up(700, 380);
    Frames(3);
    EXPECT_EQ(log.Count("scrollbar with nothing to scroll"), 1);
    EXPECT_EQ(log.Count("start must be less than end"), 0);
    EXPECT_EQ(list->GetPositionY(), 300);
    EXPECT_NEAR(bar->thumb->GetPositionY(), -10, 1e-3f);

    // Disabled while following a finger: the gesture goes with it.
    kvSwipe live;
    engine::Node* row = AddNode(0, 300);
    live.Init(engine::Rect(0, 0, 1, 1), row, engine::Vec2(-1000, 300), engine::Vec2(1000, 300), false, 0);
    Frame();
    Down(100, 300);
    MoveTo(200, 300);
    ASSERT_NE(live.gesture, nullptr);
    live.Disable();
    EXPECT_EQ(live.gesture, nullptr);
    EXPECT_EQ(live.swipable, nullptr);
    Up(200, 300);
    Frames(2);
    live.Init(engine::Rect(0, 0, 1, 1), row, engine::Vec2(-1000, 300), engine::Vec2(1000, 300), false, 0);
    EXPECT_EQ(live.state, KVSWIPE_OFF);
}
