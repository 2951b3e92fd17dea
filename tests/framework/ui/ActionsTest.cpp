/*
 * Runs tweens and node actions on a scene stepped by hand and compares positions, scales,
 * opacities and log lines with values worked out in the tests. The curve tests write small text
 * files into a temporary folder, load them into the list behind kvSPLDataList, and start actions
 * that find their curve there by key. That list is shared between tests, so the fixture clears it
 * before and after each one. The first Frame after RunAction only starts an action, and time
 * counts from the next one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "TestFolders.h"
#include "engine/actions/ActionEase.h"
#include "engine/platform/Director.h"
#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "framework/core/kvContent.h"
#include "framework/core/kvMath.h"
#include "framework/ui/kvActions.h"
#include "framework/ui/kvSPL.h"
#include "framework/ui/kvTween.h"
#include "framework/ui/kvUI.h"
#include "tests/engine/EngineTestUtil.h"
#include "tests/support/LogCapture.h"

namespace {

// A running scene stepped by hand: actions advance only when Frame runs.
class ActionsTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        enginetest::EngineTest::SetUp();
        Frame();
        kvSPLDataList::Clear();
    }
    void TearDown() override {
        kvSPLDataList::Clear();
        enginetest::EngineTest::TearDown();
    }
    engine::Node* AddNode() {
        engine::Node* node = engine::Node::Create();
        scene->AddChild(node);
        return node;
    }
    // The name is appended as it is, so the folder's path has to end in a separator. The stream is
    // a temporary: it closes at the end of the statement, and a Load on the next line finds the
    // whole text.
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(folder.Path() + name) << text;
    }

    ScopedTempFolder folder{"spanwise-spl"};
};

}  // namespace

// Needs no scene: the easing is read straight from the action through Ease, without running it.
TEST(TweenTest, EasingTableAtKnownPoints) {
    struct Case {
        int type;
        float t, value;
    };
    // The overshoot of the two back curves. At half time back-in gives 0.25 * (1.35079 - 1.70158),
    // about -0.088, and back-out mirrors it at about 1.088.
    const float s = 1.70158f;
    // The in-out curves use another formula in each half, so the cubic one is sampled on both
    // sides: 4 * 0.25^3 = 0.0625 at 0.25 and 1 - 0.0625 at 0.75.
    const Case cases[] = {
        {KVTWEEN_QUARTIC_IN, 0.5f, 0.0625f},
        {KVTWEEN_QUAD_IN, 0.5f, 0.25f},
        {KVTWEEN_SINE_IN, 0.5f, 1 - std::cos(kvMath::PI / 4)},
        {KVTWEEN_SINE_OUT, 0.5f, std::sin(kvMath::PI / 4)},
        {KVTWEEN_BACK_IN, 0.5f, 0.25f * ((s + 1) * 0.5f - s)},        // dips below 0
        {KVTWEEN_BACK_OUT, 0.5f, 1 - 0.125f * (s + 1) + 0.25f * s},   // overshoots 1
        {KVTWEEN_QUARTIC_OUT, 0.5f, 0.9375f},
        {KVTWEEN_EXPO_OUT, 0.5f, 1 - std::pow(2.0f, -5.0f)},
        {KVTWEEN_QUAD_OUT, 0.5f, 0.75f},
        {KVTWEEN_SINE_IN_OUT, 0.25f, 0.5f * (1 - std::cos(kvMath::PI / 4))},
        {KVTWEEN_CUBIC_IN_OUT, 0.25f, 0.0625f},
        {KVTWEEN_CUBIC_IN_OUT, 0.75f, 0.9375f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto* eased = dynamic_cast<engine::ActionEase*>(kvTween::Tween(engine::DelayTime::Create(1), c.type));
        ASSERT_NE(eased, nullptr);
        EXPECT_NEAR(eased->Ease(c.t), c.value, 1e-4f);
        EXPECT_NEAR(eased->Ease(0), 0, 1e-4f);
        // For the exponential curve the end has to be exact: 1 - 2^-10 is about 0.99902, which
        // misses 1 by more than the tolerance.
        EXPECT_NEAR(eased->Ease(1), 1, 1e-4f);
    }
    engine::LogCapture log;
    // A type without an easing gives null and one log line per call, so callers have to check the
    // result before running it.
    EXPECT_EQ(kvTween::Tween(engine::DelayTime::Create(1), 11), nullptr);
    EXPECT_EQ(kvTween::Tween(engine::DelayTime::Create(1), -1), nullptr);
    EXPECT_EQ(log.Count("unsupported tween type"), 2);
    // Only the overshooting end is swapped for a curve that stays below 1; back-in keeps its dip
    // below 0.
    EXPECT_EQ(kvTween::NoBack(KVTWEEN_BACK_OUT), KVTWEEN_QUARTIC_OUT);
    EXPECT_EQ(kvTween::NoBack(KVTWEEN_BACK_IN), KVTWEEN_BACK_IN);
    // No Frame runs here to empty the pool, so the autoreleased actions are let go by hand, after
    // their last use.
    engine::AutoreleasePool::Get().Drain();
}

TEST_F(ActionsTest, CurveFileSamplesLinearlyBetweenItsKeys) {
    ASSERT_TRUE(folder.Made());
    // Each line is a time in sixtieths of a second and a value: 30 is 0.5 s, and 60 makes the
    // duration 1 s.
    Write("wave_x.spl", "0 1\n30 2\n60 1\n");
    // Load takes the path without the "_x.spl" ending; the last part of that path becomes the key
    // for Get.
    kvSPLDataList::Load(folder.Path() + "wave");
    auto data = kvSPLDataList::Get("wave");
    ASSERT_NE(data, nullptr);
    EXPECT_FLOAT_EQ(data->duration, 1.0f);
    const kvSPLData::PointList& x = data->lists[kvSPLData::X];
    struct Case {
        float time, value;
    };
    // Times outside the curve hold the nearest end value. At 0.75 s, halfway between 2 at 0.5 s
    // and 1 at 1 s, the result is 1.5.
    for (const Case& c : {Case{-1, 1}, Case{0, 1}, Case{0.5f, 2}, Case{0.75f, 1.5f}, Case{1, 1}, Case{3, 1}}) {
        EXPECT_FLOAT_EQ(kvSPLData::_Get(x, c.time), c.value) << c.time;
    }
}

TEST_F(ActionsTest, MalformedCurveRecordsAreSkippedAndLogged) {
    kvSPLData data;
    kvSPLData::PointList list;
    engine::LogCapture log;
    // Kept: "0 1", "60 3" and "60 4" (a step); everything else is out of bounds.
    const std::string text =
        "0 1\n"
        "30\n"          // one number
        "a b\n"         // not numbers
        "30 2 3\n"      // three parts
        "30,2\n"        // two fields
        "30  2\n"       // two spaces
        "nan 1\n"       // not finite
        "15 inf\n"
        "20 2e9\n"     // beyond any animation
        "60 3\n"
        "45 9\n"        // earlier than the point before
        "60 4\n"
        "\n";
    EXPECT_FLOAT_EQ(data._ParseSPL(text, "t.spl", list), 1.0f);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1], kvSPLData::Point(1.0f, 3.0f));
    EXPECT_EQ(list[2], kvSPLData::Point(1.0f, 4.0f));
    // Nine of the lines are refused; the blank one at the end is passed over without a log line.
    EXPECT_EQ(log.CountContaining("invalid spl record"), 9);
    // Records are numbered from 0: "45 9" is the eleventh line and is reported as 10.
    EXPECT_TRUE(log.Contains("invalid spl record 10 in t.spl"));
    // With two points at the same time the later one wins, which is how a curve can jump.
    EXPECT_FLOAT_EQ(kvSPLData::_Get(list, 1.0f), 4.0f);
    // Text without a point returns -1 as its duration, and the list passed in loses the points of
    // the parse before.
    EXPECT_EQ(data._ParseSPL("", "empty.spl", list), -1.0f);
    EXPECT_TRUE(list.empty());
}

TEST_F(ActionsTest, CurveActionPlaysEachPropertyByItsRule) {
    // Only x: y sits at half the reference height. Only size x: scale y stays `scale`.
    Write("a_x.spl", "0 0\n60 1\n");
    Write("a_sizex.spl", "0 1\n60 3\n");
    Write("a_angle.spl", "0 0\n60 90\n");
    Write("a_visibility.spl", "0 0\n30 1\n60 1\n");
    kvSPLDataList::Load(folder.Path() + "a");
    engine::Node* node = AddNode();
    // Not reversed, on a reference area 200 wide and 100 high, with a scale of 2 that multiplies
    // the size curves.
    node->RunAction(kvSPLAction::actionWithFile("a", false, 200, 100, 2));
    Frame();  // start
    // Halfway through, x is 0.5 * 200 = 100, and size x is 2 * 2 = 4.
    Frame(0.5f);
    EXPECT_NEAR(node->GetPositionX(), 100, 1e-3f);
    EXPECT_NEAR(node->GetPositionY(), 50, 1e-3f);
    EXPECT_NEAR(node->GetScaleX(), 4, 1e-3f);
    EXPECT_NEAR(node->GetScaleY(), 2, 1e-3f);
    // The curve's angle runs against the node's rotation: 45 in the file becomes -45.
    EXPECT_NEAR(node->GetRotation(), -45, 1e-3f);
    EXPECT_TRUE(node->IsVisible());  // 0.5 at 0.5 s

    // Reversed, with only a uniform size file: the scale is set even where the file is silent.
    Write("b_size.spl", "0 1\n60 2\n");
    kvSPLDataList::Load(folder.Path() + "b");
    engine::Node* other = AddNode();
    other->RunAction(kvSPLAction::actionWithFile("b", true, 1, 1, 3));
    Frame();
    // Played backwards, 0.25 s in reads the curve at 0.75 s: 1.75, times the scale of 3, on both
    // axes.
    Frame(0.25f);
    EXPECT_NEAR(other->GetScaleX(), 1.75f * 3, 1e-3f);
    EXPECT_NEAR(other->GetScaleY(), 1.75f * 3, 1e-3f);
    EXPECT_EQ(other->GetPosition(), engine::Vec2::ZERO);  // no position file
}

TEST_F(ActionsTest, CurveFaultsAreLoggedAndLeaveTheNodeAlone) {
    engine::LogCapture log;
    kvSPLDataList::Load(folder.Path() + "nothing");
    EXPECT_TRUE(log.Contains("no data in spl " + folder.Path() + "nothing ?"));
    // A path that gave no data is still remembered, so loading it again is reported as a repeat.
    kvSPLDataList::Load(folder.Path() + "nothing");
    EXPECT_TRUE(log.Contains("SPLData " + folder.Path() + "nothing already added"));

    engine::Node* node = AddNode();
    node->SetPosition(7, 8);
    // An unknown key still yields an action that can be run; it ends by itself without moving the
    // node.
    node->RunAction(kvSPLAction::actionWithFile("never_loaded", false, 100, 100));
    EXPECT_TRUE(log.Contains("could not find spl (never_loaded)"));
    Frame();
    Frame();
    EXPECT_EQ(node->GetPosition(), engine::Vec2(7, 8));
    EXPECT_EQ(node->GetNumberOfRunningActions(), 0u);

    Write("fade_opacity.spl", "0 0\n60 1\n");
    kvSPLDataList::Load(folder.Path() + "fade");
    node->RunAction(kvSPLAction::actionWithFile("fade", false, 100, 100));
    // Cleared after the action is made, so the count covers the steps alone: an unsupported
    // property is reported once, not in every frame.
    log.Clear();
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(log.Count("not supported"), 1);
}

// An action keeps the curve it was created with; a later Load under the same key changes only what
// actions created afterwards get.
TEST_F(ActionsTest, ReloadingACurveKeepsTheDataOfRunningActions) {
    Write("r_x.spl", "0 0\n60 1\n");
    kvSPLDataList::Load(folder.Path() + "r");
    engine::Node* early = AddNode();
    early->RunAction(kvSPLAction::actionWithFile("r", false, 100, 100));
    Frame();
    // The same key from another folder: two seconds, x to 0.5 of the width.
    ScopedTempFolder other("spanwise-spl2");
    std::ofstream(other.Path() + "r_x.spl") << "0 0\n120 0.5\n";
    kvSPLDataList::Load(other.Path() + "r");
    engine::Node* late = AddNode();
    late->RunAction(kvSPLAction::actionWithFile("r", false, 100, 100));
    Frame(0.1f);  // early: 0.1 s in; late: started
    // The late action spent the 0.1 s frame starting. After 0.5 s of its two it is a quarter of
    // the way to 0.5, and 0.125 * 100 = 12.5.
    Frame(0.5f);
    EXPECT_NEAR(early->GetPositionX(), 60, 1e-3f);   // 0.6 s into the old one-second curve
    EXPECT_NEAR(late->GetPositionX(), 12.5f, 1e-3f); // 0.5 s into the new two-second curve
    Frame(0.5f);
    EXPECT_NEAR(early->GetPositionX(), 100, 1e-3f);
    EXPECT_EQ(early->GetNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, CurveContentsLoadThroughTheReader) {
    kvUI ui;  // installs the reader
    Write("intro_y.spl", "0 0\n90 1\n");
    kvContentSPL content(folder.Path() + "intro");
    // Goes into the same list as a direct Load, under the key "intro"; 90 sixtieths make 1.5 s.
    content.Load();
    EXPECT_TRUE(content.IsLoaded());
    auto data = kvSPLDataList::Get("intro");
    ASSERT_NE(data, nullptr);
    EXPECT_FLOAT_EQ(data->duration, 1.5f);
}

TEST_F(ActionsTest, ShakeFadesOutAlongItsAxesAndPutsTheNodeBack) {
    engine::Node* node = AddNode();
    node->SetPosition(50, 60);
    node->RunAction(kvActionShake::create(1.0f, engine::Vec2(10, 0)));
    Frame();
    float firstLimit = 0, lastLimit = 0;
    bool moved = false;
    for (int i = 1; i <= 10; ++i) {
        // Ten steps add up to 0.999 s, so the shake is still running at the last check and
        // rounding can't end it early.
        Frame(0.0999f);
        if (node->GetNumberOfRunningActions() == 0) break;
        const float p = 0.0999f * i;
        // The offset itself isn't predicted, only its bound, which shrinks from about 9.05 at the
        // first step to about 0.51 at the tenth.
        const float limit = 10 * (1 - 0.95f * p);
        EXPECT_LE(std::fabs(node->GetPositionX() - 50), limit + 1e-3f) << i;
        EXPECT_EQ(node->GetPositionY(), 60);
        moved = moved || node->GetPositionX() != 50;
        (i == 1 ? firstLimit : lastLimit) = limit;
    }
    EXPECT_TRUE(moved);
    EXPECT_GT(firstLimit, 9);
    EXPECT_LT(lastLimit, 1.5f);
    // Uses up the last 0.001 s. The end restores the start position exactly, hence the comparison
    // without a tolerance.
    Frame();
    Frame();
    EXPECT_EQ(node->GetPosition(), engine::Vec2(50, 60));
}

TEST_F(ActionsTest, RecursiveFadeBringsEveryDescendantToOneOpacity) {
    engine::Node* node = AddNode();
    node->SetOpacity(200);
    engine::Node* child = engine::Node::Create();
    child->SetOpacity(40);
    node->AddChild(child);
    engine::Node* grandchild = engine::Node::Create();
    grandchild->SetOpacity(255);
    child->AddChild(grandchild);
    // Fading each node from its own opacity would give 30 and about 191 at a quarter of the time,
    // so 150 on all three shows that the target's value is copied down, past the direct children
    // too.
    node->RunAction(kvFadeToRecursive::create(1.0f, 0));
    Frame();
    Frame(0.25f);
    // From the target's own start value: 200 - 200 * 0.25 = 150, for all.
    EXPECT_EQ(node->GetOpacity(), 150);
    EXPECT_EQ(child->GetOpacity(), 150);
    EXPECT_EQ(grandchild->GetOpacity(), 150);
    Frame(1.0f);
    EXPECT_EQ(child->GetOpacity(), 0);
    EXPECT_EQ(grandchild->GetOpacity(), 0);
}

TEST_F(ActionsTest, TimedCallbacksFireOnceEachInOrder) {
    engine::Node* node = AddNode();
    std::vector<std::string> heard;
    auto* action = kvActionWithCallbacks::create(engine::MoveBy::Create(1.0f, engine::Vec2(100, 0)));
    // Added out of order: the callbacks fire by their time, not by the order of these calls.
    action->AddCallback(0.5f, [&] { heard.push_back("half"); });
    action->AddCallback(0.0f, [&] { heard.push_back("start"); });
    action->AddCallback(1.0f, [&] { heard.push_back("end"); });
    engine::LogCapture log;
    // An empty callback is logged and dropped, so it can't be called when its time comes.
    action->AddCallback(0.7f, nullptr);
    EXPECT_TRUE(log.Contains("empty callback"));
    node->RunAction(action);
    Frame();
    // Runs to 1.2 s, so rounding in the sum of 0.1 steps can't leave the callback at the very end
    // unfired.
    for (int i = 0; i < 12; ++i) Frame(0.1f);
    EXPECT_EQ(heard, (std::vector<std::string>{"start", "half", "end"}));
    EXPECT_NEAR(node->GetPositionX(), 100, 1e-3f);  // the wrapped move ran too
}

TEST_F(ActionsTest, SynchronisedAnimationShowsTheFollowedFrameIndex) {
    engine::Texture2D* texture = engine::Texture2D::CreateSolid(4, 4, engine::Color4B(255, 255, 255, 255));
    auto frames = [&](int count) {
        std::vector<engine::SpriteFrame*> list;
        // Frame i is 1 + i wide, which makes the frames of one list differ in their rects.
        for (int i = 0; i < count; ++i) list.push_back(engine::SpriteFrame::Create(texture, engine::Rect(0, 0, 1 + i, 1)));
        return list;
    };
    const auto theirs = frames(3);
    const auto mine = frames(3);
    // The animations hold the frames past the first frame's autorelease.
    engine::Animation* theirAnimation = engine::Animation::Create(theirs, 0.1f);
    engine::Animation* shortAnimation = engine::Animation::Create(frames(2), 0.1f);
    // Both animations are used after a Frame has emptied the pool, so they are held here until an
    // action has taken them.
    theirAnimation->Retain();
    shortAnimation->Retain();
    engine::Sprite* followed = engine::Sprite::CreateWithSpriteFrame(theirs[0]);
    scene->AddChild(followed);
    engine::Sprite* follower = engine::Sprite::CreateWithSpriteFrame(mine[0]);
    scene->AddChild(follower);
    follower->RunAction(kvAnimateSync::create(followed, 7, engine::Animation::Create(mine, 0.1f)));
    Frame();
    EXPECT_FALSE(follower->IsVisible());  // nothing to follow yet

    auto* loop = engine::RepeatForever::Create(engine::Animate::Create(theirAnimation));
    // The tag belongs on the outer action, the one the sprite runs, because the follower looks for
    // tag 7 among the followed sprite's actions.
    loop->SetTag(7);
    followed->RunAction(loop);
    Frame(0.0f);
    // The follower steps before the followed sprite in a frame: it shows the index one frame
    // late, so each check runs after an extra frame of no time.
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        Frame(0.1f);
        Frame(0.0f);
        ASSERT_TRUE(follower->IsVisible());
        int shown = -1;
        for (int k = 0; k < 3; ++k) {
            if (followed->IsFrameDisplayed(theirs[k])) shown = k;
        }
        // Stops the test before -1 could be used as an index into mine.
        ASSERT_GE(shown, 0);
        EXPECT_TRUE(follower->IsFrameDisplayed(mine[shown])) << i;
        seen.push_back(shown);
    }
    EXPECT_NE(seen[0], seen[1]);  // the followed animation did move on
    theirAnimation->Release();

    engine::LogCapture log;
    engine::Sprite* odd = engine::Sprite::CreateWithSpriteFrame(mine[0]);
    scene->AddChild(odd);
    // Two frames against three can't be matched by index; the mismatch is logged once over the
    // three frames, not at each step.
    odd->RunAction(kvAnimateSync::create(followed, 7, shortAnimation));
    shortAnimation->Release();
    Frame();
    Frame();
    Frame();
    EXPECT_EQ(log.Count("invalid number of frames between anims"), 1);
}
