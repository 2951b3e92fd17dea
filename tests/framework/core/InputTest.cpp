#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "engine/platform/Director.h"
#include "engine/platform/Event.h"
#include "engine/platform/EventListener.h"
#include "engine/scene/Node.h"
#include "framework/core/kvInput.h"
#include "framework/ui/kvButtonLayerSelector.h"
#include "tests/framework/core/HeadlessGame.h"

namespace {

using headless_game::Heard;

class InputTest : public headless_game::Fixture {
protected:
    void SetUp() override { Launch(); }
    kvInput& Input() { return *kvInput::Get; }
    void ExpectAt(const kvGesture* g, float windowX, float windowY) {
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->GetLastPosition(), Screen(windowX, windowY));
    }
};

}  // namespace

TEST_F(InputTest, TapShorterThanAFrameIsSeenForExactlyOneFrameAlreadyEnded) {
    _backend->InjectTouchBegan(1, 100, 100);
    _backend->InjectTouchEnded(1, 104, 100);
    Frame();
    ASSERT_EQ(Input().GetGestureCount(), 1);
    const kvGesture* tap = Input().GetGesture(0);
    EXPECT_EQ(tap->_id, 1);
    EXPECT_TRUE(tap->_isNew);
    EXPECT_TRUE(tap->_ended);
    ASSERT_EQ(tap->_samples.size(), 1u);
    ExpectAt(tap, 104, 100);  // where the finger left the glass
    Frame();
    EXPECT_EQ(Input().GetGestureCount(), 0);

    // A touch the system takes back (a swipe from the screen's edge) is no tap.
    _backend->InjectTouchBegan(2, 100, 100);
    _backend->InjectTouchCancelled(2, 100, 100);
    Frame();
    EXPECT_EQ(Input().GetGestureCount(), 0);
}

TEST_F(InputTest, TapsAreSeenEvenWhenAButtonSwallowsThem) {
    engine::Node* button = engine::Node::Create();
    _game->GetCurGameMode()->AddChild(button);
    auto* swallow = engine::EventListenerTouchOneByOne::Create();
    swallow->SetSwallowTouches(true);
    swallow->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    engine::Director::Get().GetEventDispatcher().AddEventListenerWithSceneGraphPriority(swallow, button);
    _backend->InjectTouchBegan(1, 100, 100);
    _backend->InjectTouchEnded(1, 100, 100);
    Frame();
    EXPECT_EQ(Input().GetGestureCount(), 1);
}

TEST_F(InputTest, HeldFingerIsTrackedUntilTheFrameAfterItIsLifted) {
    _backend->InjectTouchBegan(3, 100, 100);
    Frame();
    ASSERT_EQ(Input().GetGestureCount(), 1);
    EXPECT_TRUE(Input().GetGesture(0)->_isNew);
    EXPECT_FALSE(Input().GetGesture(0)->_ended);
    EXPECT_EQ(Input().GetGesture(1), nullptr);
    EXPECT_EQ(Input().GetGesture(-1), nullptr);

    _backend->InjectTouchMoved(3, 130, 100);
    Frame();
    kvGesture* g = Input().GetGesture(0);
    EXPECT_FALSE(g->_isNew);
    EXPECT_FALSE(g->_ended);
    EXPECT_EQ(g->GetDistance(), engine::Vec2(30, 0));

    _backend->InjectTouchEnded(3, 130, 100);
    Frame();
    ASSERT_EQ(Input().GetGestureCount(), 1);
    EXPECT_TRUE(Input().GetGesture(0)->_ended);
    Frame();
    EXPECT_EQ(Input().GetGestureCount(), 0);

    _backend->InjectTouchBegan(3, 50, 50);  // the same id again starts a fresh gesture
    Frame();
    ASSERT_EQ(Input().GetGestureCount(), 1);
    EXPECT_TRUE(Input().GetGesture(0)->_isNew);
    EXPECT_EQ(Input().GetGesture(0)->_samples.size(), 1u);
}

TEST_F(InputTest, FingerTappedAndPressedAgainBetweenFramesLeavesOnlyTheHeldGesture) {
    _backend->InjectTouchBegan(1, 100, 100);
    _backend->InjectTouchEnded(1, 100, 100);
    _backend->InjectTouchBegan(1, 300, 300);
    Frame();
    ASSERT_EQ(Input().GetGestureCount(), 2);
    EXPECT_FALSE(Input().GetGesture(0)->_ended);  // the finger down now
    ExpectAt(Input().GetGesture(0), 300, 300);
    EXPECT_TRUE(Input().GetGesture(1)->_ended);  // the tap
    ExpectAt(Input().GetGesture(1), 100, 100);

    _backend->InjectTouchMoved(1, 320, 300);
    Frame();
    ASSERT_EQ(Input().GetGestureCount(), 1);  // no second finger left behind
    EXPECT_EQ(Input().GetGesture(0)->GetDistance(), engine::Vec2(20, 0));
}

TEST_F(InputTest, RestingFingerKeepsOneSampleAndHasNoVelocity) {
    _backend->InjectTouchBegan(1, 200, 200);
    Frames(60);
    ASSERT_EQ(Input().GetGestureCount(), 1);
    const kvGesture* g = Input().GetGesture(0);
    ASSERT_EQ(g->_samples.size(), 1u);
    EXPECT_NEAR(g->_samples[0].time, 1.0f, 1e-4f);
    EXPECT_NEAR(g->_time, 1.0f, 1e-4f);
    EXPECT_EQ(g->GetVelocity(), engine::Vec2());
    EXPECT_EQ(g->GetDistance(), engine::Vec2());
}

TEST_F(InputTest, LargestDisplacementsKeepTheirSign) {
    _backend->InjectTouchBegan(1, 100, 300);
    Frame();
    // Right 30, left of the start by 40, then 50 up, then back to the start.
    for (engine::Vec2 p : {engine::Vec2(130, 300), engine::Vec2(60, 300), engine::Vec2(60, 250),
                           engine::Vec2(100, 300)}) {
        _backend->InjectTouchMoved(1, p.x, p.y);
        Frame();
    }
    const kvGesture* g = Input().GetGesture(0);
    EXPECT_EQ(g->_maxDisplacement, engine::Vec2(-40, 50));
    EXPECT_EQ(g->_maxX, -40.0f);
    EXPECT_EQ(g->_maxY, 50.0f);
    EXPECT_EQ(g->GetDistance(), engine::Vec2());
    EXPECT_EQ(g->_samples.size(), 5u);
}

// One centimetre is 100 pixels here; every frame lasts 0.03 s.
TEST_F(InputTest, FlickVelocityIsTakenOverTheShortestRecentStretch) {
    struct Case {
        const char* name;
        int driftFrames;   // slow start, 2 px per frame, that must not count
        int moves;         // then this many frames of `step` pixels
        engine::Vec2 step;  // window pixels (y down)
        engine::Vec2 expected;  // pixels per second, y up
    };
    const Case cases[] = {
        // 1 cm is reached after three samples (0.09 s): 120 px / 0.09 s.
        {"fast, 1 cm first", 10, 5, {60, 0}, {1333.333f, 0}},
        {"fast upwards", 10, 5, {0, -60}, {0, 1333.333f}},
        // 0.1 s is passed first, at 0.12 s over 15 px.
        {"slow, 0.1 s first", 10, 5, {5, 0}, {125, 0}},
        // Two samples only: the walk stops at the first, 30 px over 0.06 s.
        {"short path", 0, 1, {30, 0}, {500, 0}},
    };
    const float dt = 0.03f;
    int id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Vec2 p(200, 400);
        _backend->InjectTouchBegan(id, p.x, p.y);
        Frame(dt);
        for (int i = 0; i < c.driftFrames; ++i) {
            p += engine::Vec2(c.step.x != 0 ? 2.0f : 0.0f, c.step.y != 0 ? -2.0f : 0.0f);
            _backend->InjectTouchMoved(id, p.x, p.y);
            Frame(dt);
        }
        for (int i = 0; i < c.moves; ++i) {
            p += c.step;
            _backend->InjectTouchMoved(id, p.x, p.y);
            Frame(dt);
        }
        ASSERT_EQ(Input().GetGestureCount(), 1);
        engine::Vec2 v = Input().GetGesture(0)->GetVelocity();
        EXPECT_NEAR(v.x, c.expected.x, 0.05f);
        EXPECT_NEAR(v.y, c.expected.y, 0.05f);
        _backend->InjectTouchEnded(id, p.x, p.y);
        Frames(2, dt);
        ++id;
    }
}

TEST_F(InputTest, BackKeySendsTheBackMessageOncePerPress) {
    _backend->InjectKey(engine::EKeyCode::KEY_ENTER, true);
    _backend->InjectKey(engine::EKeyCode::KEY_BACK, true);
    _backend->InjectKey(engine::EKeyCode::KEY_BACK, false);
    Frame();
    const std::vector<std::string> once = {"game kvgame:back 1", "ui kvgame:back"};
    EXPECT_EQ(Heard(), once);
    Frames(3);
    EXPECT_EQ(Heard(), once);
    _backend->InjectKey(engine::EKeyCode::KEY_BACK, true);
    Frame();
    EXPECT_EQ(Heard().size(), 4u);
}

TEST_F(InputTest, MousePositionIsMeasuredFromTheTopAndScrollAccumulates) {
    _backend->InjectMouseMove(10, 100);
    _backend->InjectMouseScroll(10, 100, 0, 1);
    _backend->InjectMouseScroll(10, 100, 0.5f, 2);
    Frame();
    EXPECT_EQ(Input()._mousePosition, engine::Vec2(10, 100));
    EXPECT_EQ(Input()._mouseScroll, engine::Vec2(0.5f, 3));

    // Insets 20 at the top, 80 at the bottom: the safe area's top edge (window y 20) reads 0, its
    // bottom edge (window y 520) the safe height.
    _backend->SetSafeAreaInsets(0, 20, 0, 80);
    Frame();
    _backend->InjectMouseMove(10, 20);
    Frame();
    EXPECT_EQ(Input()._mousePosition, engine::Vec2(10, 0));
    _backend->InjectMouseMove(10, 520);
    Frame();
    EXPECT_EQ(Input()._mousePosition, engine::Vec2(10, 500));
}

TEST_F(InputTest, PinchFollowsTwoFingersFromStartToEnd) {
    kvPinch pinch;
    auto step = [&] {
        Frame();
        pinch.Update();
    };
    _backend->InjectTouchBegan(1, 300, 300);
    _backend->InjectTouchBegan(2, 500, 300);
    step();
    EXPECT_EQ(pinch.GetState(), kvPinch::STARTED);
    EXPECT_FLOAT_EQ(pinch.GetZoom(), 1.0f);

    _backend->InjectTouchMoved(1, 100, 250);
    _backend->InjectTouchMoved(2, 700, 250);
    step();
    EXPECT_EQ(pinch.GetState(), kvPinch::PINCHING);
    EXPECT_FLOAT_EQ(pinch.GetZoom(), 3.0f);
    EXPECT_EQ(pinch.GetPan(), engine::Vec2(0, 50));

    _backend->InjectTouchEnded(1, 100, 250);
    step();  // the lifted finger's gesture still counts in its last frame
    EXPECT_EQ(pinch.GetState(), kvPinch::PINCHING);
    step();
    EXPECT_EQ(pinch.GetState(), kvPinch::ENDED);
    step();
    EXPECT_EQ(pinch.GetState(), kvPinch::IDLE);
}

TEST_F(InputTest, PinchStartsOnlyInsideItsAreaAndOnItsLayer) {
    kvPinch pinch(1);
    pinch.SetArea(engine::Rect(0.5f, 0, 0.5f, 1));  // the right half
    kvButtonLayerSelector::Get->curLayer = 1;
    _backend->InjectTouchBegan(1, 100, 300);
    _backend->InjectTouchBegan(2, 500, 300);  // centre x 300: left half
    Frame();
    pinch.Update();
    EXPECT_EQ(pinch.GetState(), kvPinch::IDLE);
    EXPECT_EQ(Input().GetGesture(0)->_layer, 1);

    kvButtonLayerSelector::Get->curLayer = 0;  // a popup's layer above would take the fingers
    _backend->InjectTouchMoved(1, 500, 300);
    _backend->InjectTouchMoved(2, 700, 300);  // centre x 600: right half
    Frame();
    pinch.Update();
    EXPECT_EQ(pinch.GetState(), kvPinch::IDLE);

    kvButtonLayerSelector::Get->curLayer = 1;
    Frame();
    pinch.Update();
    EXPECT_EQ(pinch.GetState(), kvPinch::STARTED);
}

// The engine's touch callbacks may run on another thread than the frame update. A tap whose
// began was cleared by a frame before its end is legitimately dropped (the view would have held
// it), so the check is that no tap is seen twice and none is garbled.
TEST_F(InputTest, QuickTouchesFromAnotherThreadAreSeenAtMostOnce) {
    constexpr int TAPS = 2000;
    std::atomic<bool> done{false};
    std::thread platform([&] {
        for (int i = 0; i < TAPS; ++i) {
            engine::Touch touch(1000 + i, engine::Vec2(1, 1), engine::Vec2(1, 1));
            std::vector<engine::Touch*> list = {&touch};
            Input()._OnTouchesBegan(list);
            Input()._OnTouchesEnded(list);
        }
        done = true;
    });
    std::set<int> ids;
    int seen = 0;
    auto update = [&] {
        Input().Update(1.0f / 60.0f);
        for (int n = 0; n < Input().GetGestureCount(); ++n) {
            const kvGesture* g = Input().GetGesture(n);
            if (g->_isNew) {
                ++seen;
                ids.insert(g->_id);
                EXPECT_TRUE(g->_ended);
                EXPECT_EQ(g->GetLastPosition(), engine::Vec2(1, 1));
            }
        }
    };
    while (!done) {
        update();
    }
    platform.join();
    update();
    EXPECT_GT(seen, 0);
    EXPECT_EQ(static_cast<int>(ids.size()), seen);
    EXPECT_TRUE(ids.empty() || (*ids.begin() >= 1000 && *ids.rbegin() < 1000 + TAPS));
}
