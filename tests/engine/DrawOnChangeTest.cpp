// Drawing on change: a frame whose scene, actions and timers changed nothing is not drawn, and
// the main loop may rest until input or the next due timer.
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/actions/ActionInterval.h"
#include "engine/base/RefPtr.h"
#include "engine/headless/HeadlessBackend.h"
#include "engine/platform/Application.h"
#include "engine/platform/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/EngineTestUtil.h"

using namespace engine;

namespace {

// Puts a coloured layer with a progress bar into the running scene and lets the first drawing
// pass, so that each test starts from a scene at rest. The scene owns both nodes; the pointers
// here only refer to them.
class DrawOnChangeTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        layer = LayerColor::Create(Color4B(10, 20, 30, 255), 50, 50);
        bar = ProgressTimer::Create(Sprite::Create());
        layer->AddChild(bar);
        scene->AddChild(layer);
        Settle();
    }
    // Frames drawn out of `n` frames of `dt`.
    int Drawn(int n, float dt = 1.f / 60.f) {
        int drawn = 0;
        // A frame that is not drawn still moves time on by dt, so timers and waits advance either
        // way.
        for (int i = 0; i < n; ++i) drawn += Director::Get().DrawSceneIfNeeded(dt, false) ? 1 : 0;
        return drawn;
    }
    // Building the scene and stopping an action are changes too; a few frames draw them before the
    // counting starts.
    void Settle() { Drawn(3); }

    LayerColor* layer = nullptr;
    ProgressTimer* bar = nullptr;
};

TEST_F(DrawOnChangeTest, EachKindOfChangeIsDrawnOnceAndTheSameValueAgainIsNot) {
    EXPECT_EQ(Drawn(5), 0) << "a settled scene draws nothing";
    EXPECT_TRUE(Director::Get().IsResting());
    // The reference keeps the node alive after it is removed from the layer, when no parent holds
    // it.
    RefPtr<Node> extra(Node::Create());
    // Each change, and whether making it again is a set to the same value (else it is not repeated).
    struct Change {
        std::string name;
        std::function<void()> make;
        // Adding a child that already has a parent, for one, cannot be repeated, and a redraw
        // request has no value to compare.
        bool repeatable = true;
    };
    // The order counts: hidden comes before shown, and the child is added before it is moved and
    // removed. Each entry starts from what the earlier ones left.
    const std::vector<Change> changes = {
        {"position", [&] { layer->SetPosition(Vec2(5, 6)); }},
        {"scale", [&] { layer->SetScale(2.f); }},
        {"rotation", [&] { layer->SetRotation(30.f); }},
        {"anchor", [&] { layer->SetAnchorPoint(Vec2(0.5f, 0.5f)); }},
        {"size", [&] { layer->SetContentSize(Size(70, 80)); }},
        {"opacity", [&] { layer->SetOpacity(100); }},
        {"colour", [&] { layer->SetColor(Color3B(200, 0, 0)); }},
        {"hidden", [&] { layer->SetVisible(false); }},
        {"shown", [&] { layer->SetVisible(true); }},
        {"child added", [&] { layer->AddChild(extra.Get()); }, false},
        {"child reordered", [&] { extra->SetLocalZOrder(-3); }, false},
        {"child removed", [&] { extra->RemoveFromParent(); }, false},
        {"progress", [&] { bar->SetPercentage(40.f); }},
        {"clear colour", [&] { Director::Get().SetClearColor(Color4F(1, 0, 0, 1)); }},
        {"frame size", [&] { Director::Get().GetView()->SetFrameSize(400, 300); }},
        {"asked for", [&] { Director::Get().RequestRedraw(); }, false},
    };
    for (const Change& change : changes) {
        change.make();
        // One of three frames is drawn: the first shows the change and the other two find nothing
        // new.
        EXPECT_EQ(Drawn(3), 1) << change.name;
        if (!change.repeatable) continue;
        change.make();
        EXPECT_EQ(Drawn(3), 0) << change.name << " again, to the same value";
    }
    // A node outside the running scene is not on the screen.
    Sprite* loose = Sprite::Create();
    // No parent holds the sprite, so the test keeps its own reference across the frames below.
    loose->Retain();
    loose->SetPosition(Vec2(9, 9));
    loose->SetOpacity(3);
    EXPECT_EQ(Drawn(3), 0);
    loose->Release();
}

TEST_F(DrawOnChangeTest, ActionsKeepTheirFramesAndTheSceneRestsWhenTheyEnd) {
    // A blink: on and off for ever, each frame drawn.
    Action* blink = bar->RunAction(RepeatForever::Create(Sequence::Create(FadeTo::Create(0.2f, 0), FadeTo::Create(0.2f, 255))));
    // One second of a blink that takes 0.4 seconds a round.
    EXPECT_EQ(Drawn(60), 60);
    EXPECT_FALSE(Director::Get().IsResting());
    bar->StopAction(blink);
    Settle();
    EXPECT_EQ(Drawn(10), 0);
    EXPECT_TRUE(Director::Get().IsResting());

    // A wait changes nothing on the screen but keeps the loop turning until the call after it.
    bool called = false;
    bar->RunAction(Sequence::Create(DelayTime::Create(0.5f), CallFunc::Create([&] { called = true; })));
    EXPECT_FALSE(Director::Get().IsResting()) << "an action just started";
    // 20 frames are about 0.33 seconds, short of the 0.5 second wait; the next 20 reach 0.67 and
    // pass it.
    Drawn(20);
    EXPECT_FALSE(Director::Get().IsResting());
    Drawn(20);
    EXPECT_TRUE(called);
    Settle();
    EXPECT_TRUE(Director::Get().IsResting());
}

TEST_F(DrawOnChangeTest, ATimerSaysWhenItIsDueAndItsCallIsDrawn) {
    Scheduler& scheduler = Director::Get().GetScheduler();
    // A negative time means that no timer is waiting.
    EXPECT_LT(scheduler.GetTimeToNextTimer(), 0) << "no timer";
    int calls = 0;
    layer->Schedule([&](float) { ++calls; }, 1.f, "tick");
    layer->ScheduleUpdate();  // every frame, like the game's own update: no deadline
    EXPECT_NEAR(scheduler.GetTimeToNextTimer(), 1.0, 1e-6);
    EXPECT_EQ(Drawn(30), 0) << "half the interval, nothing due";
    // Thirty steps of 1/60 have added up with float rounding, hence the wider tolerance.
    EXPECT_NEAR(scheduler.GetTimeToNextTimer(), 0.5, 1e-3);
    // One long frame covers the remaining half second, and the timer's call alone makes it a drawn
    // frame.
    EXPECT_EQ(Drawn(1, 0.5f), 1) << "the timer's call is drawn";
    EXPECT_EQ(calls, 1);
    layer->Pause();
    EXPECT_LT(scheduler.GetTimeToNextTimer(), 0) << "a paused timer is not waited for";
}

TEST_F(DrawOnChangeTest, SpriteFlipsRectsAndBlendsAreDrawn) {
    Sprite* sprite = Sprite::Create();
    scene->AddChild(sprite);
    Settle();
    sprite->SetFlippedX(true);
    EXPECT_EQ(Drawn(3), 1);
    sprite->SetFlippedX(true);
    EXPECT_EQ(Drawn(3), 0);
    sprite->SetTextureRect(Rect(0, 0, 4, 4));
    EXPECT_EQ(Drawn(3), 1);
    sprite->SetBlendFunc(EBlendMode::ADDITIVE);
    EXPECT_EQ(Drawn(3), 1);
}

// Starts one empty scene that nothing changes afterwards, so any later drawing comes from the
// backend's own setting.
class SceneApp : public Application {
public:
    bool ApplicationDidFinishLaunching() override {
        Director::Get().RunWithScene(Scene::Create());
        return true;
    }
};

TEST(DrawOnChangeBackendTest, TheHeadlessBackendCountsDrawnAndSkippedFramesAndDrawsEveryFrameWhenAsked) {
    // No fixture here, so the test clears the director itself.
    Director::Get().Reset();
    for (bool everyFrame : {false, true}) {
        BackendOptions options;
        options.drawEveryFrame = everyFrame;
        HeadlessBackend backend(options);
        SceneApp app;
        ASSERT_TRUE(backend.Start(app));
        backend.StepFrames(10);
        EXPECT_EQ(backend.GetFramesDrawn() + backend.GetFramesSkipped(), 10);
        // Ten steps give 1 drawn and 9 skipped, or 10 and 0 with drawEveryFrame.
        EXPECT_EQ(backend.GetFramesDrawn(), everyFrame ? 10 : 1) << "the first frame, then nothing changed";
        EXPECT_EQ(backend.GetPresentedFrames(), backend.GetFramesDrawn());
        EXPECT_EQ(backend.IsResting(), !everyFrame);
        // Work queued by another thread for the main thread is not a rest.
        std::thread([] { Director::Get().GetScheduler().PerformFunctionInMainThread([] {}); }).join();
        // The function is queued and no step has run it yet, so the loop must not sleep.
        EXPECT_FALSE(backend.IsResting());
        backend.Shutdown();
    }
}

}  // namespace
