/*
 * Checks actions, which change a node over time, by stepping the action manager by hand with
 * chosen frame times. The usual path is to put a node in the running scene, start an action with
 * RunAction, tick once to initialise it, then tick on and compare the node with values worked out
 * beforehand. That first tick advances nothing, whatever its length, so times in the comments
 * count from the tick after it. The easing curves are also tested alone, as functions of a
 * fraction from 0 to 1.
 */
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/render/SpriteFrame.h"
#include "tests/engine/EngineTestUtil.h"

using namespace engine;
using enginetest::EngineTest;
using enginetest::ExpectNear;

namespace {

// Steps the action manager directly (the first step of a new action only initialises).
void Tick(float dt) { Director::Get().GetActionManager().Update(dt); }

// A node with the display frame and percentage hooks that Animate and ProgressTo work through. It
// keeps the frames it is given in order, so a test can check which were shown and how many.
class FrameNode : public Node {
public:
    // Stores bare pointers without retaining them, so the frames must stay alive while the node is
    // looked at.
    void SetDisplayFrameHook(SpriteFrame* f) override { shown.push_back(f); current = f; }
    SpriteFrame* GetDisplayFrameHook() const override { return current; }
    void SetPercentage(float p) override { percentage = p; }
    float GetPercentage() const override { return percentage; }
    std::vector<SpriteFrame*> shown;
    SpriteFrame* current = nullptr;
    float percentage = 0;
};

}  // namespace

TEST_F(EngineTest, IntervalActionsFirstStepInitialisesAndElapsedClamps) {
    auto* n = Node::Create();
    scene->AddChild(n);
    auto* move = MoveTo::Create(1.f, Vec2(100, 0));
    n->RunAction(move);
    Tick(0.5f);  // initialises only
    ExpectNear(n->GetPosition(), Vec2(0, 0));
    // A quarter of the 1 s move to x = 100. Had the first tick's 0.5 s counted, x would be 75.
    Tick(0.25f);
    ExpectNear(n->GetPosition(), Vec2(25, 0));
    EXPECT_FALSE(move->IsDone());
    // Elapsed time would be 5.25 s; it is held at the duration, so the node stops at 100 and not
    // at 525.
    Tick(5.f);
    ExpectNear(n->GetPosition(), Vec2(100, 0));
    EXPECT_EQ(n->GetNumberOfRunningActions(), 0u);  // finished actions are dropped
}

TEST_F(EngineTest, FrameTimesThatAddUpToTheDurationFinishTheAction) {
    // 60 frames of 1/60 s fall a rounding short of 1 s when summed in floats.
    struct Case {
        float duration;
        int frames;
    };
    // The frame counts are exactly duration times 60, for example 0.7 * 60 = 42, with no spare
    // frame to hide a shortfall.
    for (const Case& c : {Case{1.f, 60}, Case{2.f, 120}, Case{0.7f, 42}, Case{3.f, 180}}) {
        auto* n = Node::Create();
        scene->AddChild(n);
        int calls = 0;
        // The callback sits at the very end, so a sequence left a rounding short of its duration
        // would show 0 calls and one action still running.
        n->RunAction(Sequence::Create(MoveBy::Create(c.duration, Vec2(10, 0)), CallFunc::Create([&] { ++calls; })));
        Tick(1.f / 60.f);  // initialises only
        for (int i = 0; i < c.frames; ++i) Tick(1.f / 60.f);
        EXPECT_EQ(calls, 1) << c.duration;
        ExpectNear(n->GetPosition(), Vec2(10, 0));
        EXPECT_EQ(n->GetNumberOfRunningActions(), 0u) << c.duration;
        // Removing the node stops its actions. A sequence still running after a failure would
        // otherwise call back into this round's `calls` once it is gone.
        n->RemoveFromParent();
    }
}

TEST_F(EngineTest, BasicActionsAtKnownPoints) {
    // `make` is a function so that the action is created in its own round of the loop. `prepare`
    // sets the start state before the action runs and can read it.
    struct Case {
        const char* name;
        std::function<Action*()> make;
        std::function<void(Node*)> prepare;
        std::function<void(Node*)> checkHalf;
        std::function<void(Node*)> checkEnd;
    };
    // Opacity and colour drop the fraction: 255 to 0 is 127.5 half way and reads 127, and green
    // from 255 to 100 is 177.5 and reads 177. Rotation is not wrapped at the end, so 350 to 10
    // stops at 370, while a start of 720 counts as 0. ScaleBy multiplies: 2 by 3 ends at 6, with 4
    // half way.
    std::vector<Case> cases = {
        {"MoveBy", [] { return MoveBy::Create(1, Vec2(10, -20)); }, [](Node* n) { n->SetPosition(5, 5); },
         [](Node* n) { ExpectNear(n->GetPosition(), Vec2(10, -5)); },
         [](Node* n) { ExpectNear(n->GetPosition(), Vec2(15, -15)); }},
        {"ScaleTo", [] { return ScaleTo::Create(1, 3, 5); }, [](Node*) {},
         [](Node* n) { EXPECT_FLOAT_EQ(n->GetScaleX(), 2); EXPECT_FLOAT_EQ(n->GetScaleY(), 3); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->GetScaleX(), 3); EXPECT_FLOAT_EQ(n->GetScaleY(), 5); }},
        {"ScaleBy", [] { return ScaleBy::Create(1, 3); }, [](Node* n) { n->SetScale(2); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->GetScaleX(), 4); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->GetScaleY(), 6); }},
        // From 350 to 10 the short way is +20 through 360.
        {"RotateTo short way", [] { return RotateTo::Create(1, 10); }, [](Node* n) { n->SetRotation(350); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->GetRotation(), 360); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->GetRotation(), 370); }},
        {"RotateTo from a multiple turn", [] { return RotateTo::Create(1, 90); }, [](Node* n) { n->SetRotation(720); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->GetRotation(), 45); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->GetRotation(), 90); }},
        {"RotateTo backwards", [] { return RotateTo::Create(1, 270); }, [](Node*) {},
         [](Node* n) { EXPECT_FLOAT_EQ(n->GetRotation(), -45); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->GetRotation(), -90); }},
        {"RotateBy", [] { return RotateBy::Create(1, 400); }, [](Node*) {},
         [](Node* n) { EXPECT_FLOAT_EQ(n->GetRotation(), 200); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->GetRotation(), 400); }},
        {"FadeOut", [] { return FadeOut::Create(1); }, [](Node*) {},
         [](Node* n) { EXPECT_EQ(n->GetOpacity(), 127); }, [](Node* n) { EXPECT_EQ(n->GetOpacity(), 0); }},
        {"FadeIn", [] { return FadeIn::Create(1); }, [](Node* n) { n->SetOpacity(0); },
         [](Node* n) { EXPECT_EQ(n->GetOpacity(), 127); }, [](Node* n) { EXPECT_EQ(n->GetOpacity(), 255); }},
        {"FadeTo", [] { return FadeTo::Create(1, 100); }, [](Node* n) { n->SetOpacity(200); },
         [](Node* n) { EXPECT_EQ(n->GetOpacity(), 150); }, [](Node* n) { EXPECT_EQ(n->GetOpacity(), 100); }},
        {"TintTo", [] { return TintTo::Create(1, 0, 100, 255); }, [](Node*) {},
         [](Node* n) { EXPECT_EQ(n->GetColor(), Color3B(127, 177, 255)); },
         [](Node* n) { EXPECT_EQ(n->GetColor(), Color3B(0, 100, 255)); }},
        {"ProgressTo", [] { return ProgressTo::Create(1, 100); },
         [](Node* n) { static_cast<FrameNode*>(n)->percentage = 50; },
         [](Node* n) { EXPECT_FLOAT_EQ(n->GetPercentage(), 75); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->GetPercentage(), 100); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The ProgressTo case casts its node to FrameNode, so the loop must create that type for
        // the whole table.
        auto* n = Create<FrameNode>();
        scene->AddChild(n);
        c.prepare(n);
        n->RunAction(c.make());
        // A zero step uses up the initialising tick, so the next two land exactly on 0.5 and 1.
        Tick(0);
        Tick(0.5f);
        c.checkHalf(n);
        Tick(0.5f);
        c.checkEnd(n);
        EXPECT_EQ(n->GetNumberOfRunningActions(), 0u);
    }
}

TEST_F(EngineTest, SequenceSplitsItsDurationAndRunsInstantsOnce) {
    auto* n = Node::Create();
    scene->AddChild(n);
    std::vector<std::string> log;
    auto* seq = Sequence::Create(MoveBy::Create(1, Vec2(10, 0)), CallFunc::Create([&] { log.push_back("call"); }),
                                 MoveBy::Create(3, Vec2(0, 30)), Hide::Create());
    // The callback and Hide take no time: 1 + 0 + 3 + 0.
    EXPECT_FLOAT_EQ(seq->GetDuration(), 4);
    n->RunAction(seq);
    Tick(0);
    Tick(0.5f);
    ExpectNear(n->GetPosition(), Vec2(5, 0));
    EXPECT_TRUE(log.empty());
    Tick(1.0f);  // 1.5 s: first finished exactly, callback once, second a sixth through
    ExpectNear(n->GetPosition(), Vec2(10, 5));
    EXPECT_EQ(log.size(), 1u);
    // At 2.5 s the second move is half way. The callback lies behind and must not run again, and
    // Hide lies ahead.
    Tick(1.0f);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_TRUE(n->IsVisible());
    Tick(10.f);  // one long frame finishes everything
    ExpectNear(n->GetPosition(), Vec2(10, 30));
    EXPECT_FALSE(n->IsVisible());
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(n->GetNumberOfRunningActions(), 0u);

    // A long first frame skips a whole action, which still reaches its end.
    auto* m = Node::Create();
    scene->AddChild(m);
    // The 0.6 s frame spends 0.1 s on the first move and leaves 0.5 s of the second, hence (10,
    // 5). If the first were skipped without its final step, x would stay 0.
    m->RunAction(Sequence::Create(MoveBy::Create(0.1f, Vec2(10, 0)), MoveBy::Create(1, Vec2(0, 10))));
    Tick(0);
    Tick(0.6f);
    ExpectNear(m->GetPosition(), Vec2(10, 5));
}

// A sequence whose whole duration passes in its first timed frame still runs every action, the
// first included, in order and each to its end.
TEST_F(EngineTest, SequenceOverInOneFrameRunsEveryActionInOrder) {
    // `log` holds the words expected in order. `make` gets the round's own node and log, which its
    // callbacks use.
    struct Case {
        const char* name;
        std::function<FiniteTimeAction*(Node*, std::vector<std::string>&)> make;
        std::vector<std::string> log;
        Vec2 position;
    };
    // The log is captured by reference and must outlive the action. The word is a pointer copied
    // into the callback, which is fine for the string literals passed here.
    auto say = [](std::vector<std::string>& log, const char* word) {
        return CallFunc::Create([&log, word] { log.push_back(word); });
    };
    // The last two cases read the position from inside the callback, so they check that the moves
    // had reached their ends at that moment and not merely by the end of the frame.
    const Case cases[] = {
        {"two instants",
         [&](Node*, std::vector<std::string>& log) { return Sequence::Create(say(log, "a"), say(log, "b")); },
         {"a", "b"}, Vec2(0, 0)},
        {"instant, delay, instant",
         [&](Node*, std::vector<std::string>& log) {
             return Sequence::Create(say(log, "a"), DelayTime::Create(0.2f), say(log, "b"));
         },
         {"a", "b"}, Vec2(0, 0)},
        {"two moves then a look",
         [&](Node* n, std::vector<std::string>& log) {
             return Sequence::Create(MoveBy::Create(0.2f, Vec2(10, 0)), MoveBy::Create(0.3f, Vec2(0, 10)),
                                     CallFunc::Create([n, &log] {
                                         log.push_back(n->GetPosition() == Vec2(10, 10) ? "at end" : "short");
                                     }));
         },
         {"at end"}, Vec2(10, 10)},
        {"a move before an instant",
         [&](Node* n, std::vector<std::string>& log) {
             return Sequence::Create(MoveTo::Create(0.1f, Vec2(30, 0)), CallFunc::Create([n, &log] {
                                         log.push_back(n->GetPosition() == Vec2(30, 0) ? "moved" : "not moved");
                                     }));
         },
         {"moved"}, Vec2(30, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* n = Node::Create();
        scene->AddChild(n);
        std::vector<std::string> log;
        n->RunAction(c.make(n, log));
        Tick(0);
        // Longer than any sequence in the table; the longest takes 0.2 + 0.3 = 0.5 s.
        Tick(1.0f);
        EXPECT_EQ(log, c.log);
        ExpectNear(n->GetPosition(), c.position);
        EXPECT_EQ(n->GetNumberOfRunningActions(), 0u);
        // Stops whatever might still run before this round's `log`, which the callbacks refer to,
        // is destroyed.
        n->RemoveFromParent();
    }
}

TEST_F(EngineTest, SpawnRepeatAndRepeatForeverTiming) {
    auto* n = Node::Create();
    scene->AddChild(n);
    // Both start together and the spawn lasts as long as the longer one. At 0.5 s the move is a
    // quarter done (x = 5) and the fade half done.
    n->RunAction(Spawn::Create(MoveBy::Create(2, Vec2(20, 0)), FadeOut::Create(1)));
    Tick(0);
    Tick(0.5f);
    ExpectNear(n->GetPosition(), Vec2(5, 0));
    EXPECT_EQ(n->GetOpacity(), 127);
    // At 1.5 s the fade has been over for half a second and stays at 0 while the move goes on to
    // 15.
    Tick(1.0f);
    EXPECT_EQ(n->GetOpacity(), 0);
    ExpectNear(n->GetPosition(), Vec2(15, 0));

    // Repeat: 3 rounds of a 1 s move; extra time of a frame goes into the next round.
    auto* r = Node::Create();
    scene->AddChild(r);
    int calls = 0;
    // The callback closes each round, so `calls` counts the rounds completed.
    auto* rep = Repeat::Create(Sequence::Create(MoveBy::Create(1, Vec2(10, 0)), CallFunc::Create([&] { ++calls; })), 3);
    EXPECT_FLOAT_EQ(rep->GetDuration(), 3);
    r->RunAction(rep);
    Tick(0);
    // One round gives 10 and one call; the 0.25 s left over moves the node another 2.5.
    Tick(1.25f);
    ExpectNear(r->GetPosition(), Vec2(12.5f, 0));
    EXPECT_EQ(calls, 1);
    Tick(1.0f);
    ExpectNear(r->GetPosition(), Vec2(22.5f, 0));
    EXPECT_EQ(calls, 2);
    // Far past the end, yet the third round finishes with its one call and no fourth begins.
    Tick(5.f);
    ExpectNear(r->GetPosition(), Vec2(30, 0));
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(r->GetNumberOfRunningActions(), 0u);

    auto* f = Node::Create();
    scene->AddChild(f);
    f->RunAction(RepeatForever::Create(MoveBy::Create(1, Vec2(10, 0))));
    Tick(0);
    Tick(0.75f);
    Tick(0.5f);  // 1.25 s: one round done, a quarter into the next
    ExpectNear(f->GetPosition(), Vec2(12.5f, 0));
    // This frame completes the second and third rounds and enters the fourth: 30 + 7.5. The wider
    // tolerance allows for rounding added up over the rounds.
    Tick(2.5f);  // 3.75 s
    ExpectNear(f->GetPosition(), Vec2(37.5f, 0), 1e-3f);
    // It has no end, so it is still counted after several rounds.
    EXPECT_EQ(f->GetNumberOfRunningActions(), 1u);
}

TEST_F(EngineTest, ActionTagsStoppingAndPausing) {
    auto* n = Node::Create();
    scene->AddChild(n);
    auto* a = MoveBy::Create(1, Vec2(10, 0));
    // `a` and `b` share tag 5 on purpose, to show which one a search finds: the one started first.
    a->SetTag(5);
    auto* b = RotateBy::Create(1, 90);
    b->SetTag(5);
    auto* c = FadeOut::Create(1);
    c->SetTag(6);
    n->RunAction(a);
    n->RunAction(b);
    n->RunAction(c);
    EXPECT_EQ(n->GetActionByTag(5), a);
    EXPECT_EQ(n->GetActionByTag(6), c);
    EXPECT_EQ(n->GetActionByTag(7), nullptr);
    n->StopActionByTag(5);  // the first with the tag only
    EXPECT_EQ(n->GetActionByTag(5), b);
    // RunAction returns the action, so the tag can be set after the start. Now `b` and this move
    // carry tag 5, and stopping them both leaves just `c`.
    n->RunAction(MoveBy::Create(1, Vec2(1, 1)))->SetTag(5);
    n->StopAllActionsByTag(5);
    EXPECT_EQ(n->GetNumberOfRunningActions(), 1u);

    // Actions of a node outside the running scene wait.
    auto* off = Node::Create();
    // The action is accepted at once, but the ticks before AddChild do not even count as its
    // initialising step.
    off->RunAction(MoveBy::Create(1, Vec2(10, 0)));
    Tick(0);
    Tick(0.5f);
    ExpectNear(off->GetPosition(), Vec2(0, 0));
    scene->AddChild(off);
    Tick(0.5f);
    ExpectNear(off->GetPosition(), Vec2(0, 0));  // its first step now
    Tick(0.5f);
    // Half of the 1 s move. The 0.5 s spent outside the scene is lost, not caught up.
    ExpectNear(off->GetPosition(), Vec2(5, 0));
    auto* p = Node::Create();
    scene->AddChild(p);
    p->RunAction(FadeOut::Create(1));
    Tick(0);
    Tick(0.5f);
    // The paused half second is not counted: opacity holds at 127, and the fade needs another 0.5
    // s after Resume to reach 0.
    p->Pause();
    Tick(0.5f);
    EXPECT_EQ(p->GetOpacity(), 127);
    p->Resume();
    Tick(0.5f);
    EXPECT_EQ(p->GetOpacity(), 0);
}

TEST_F(EngineTest, StoppingAndRemovingFromInsideAnActionIsSafe) {
    auto* n = Node::Create();
    scene->AddChild(n);
    auto* other = MoveBy::Create(1, Vec2(10, 0));
    n->RunAction(other);
    // The callback stops the node's actions while the manager is stepping them, including the
    // sequence the callback belongs to.
    n->RunAction(Sequence::Create(DelayTime::Create(0.5f), CallFunc::Create([&] { n->StopAllActions(); })));
    Tick(0);
    Tick(0.6f);
    EXPECT_EQ(n->GetNumberOfRunningActions(), 0u);

    // RemoveSelf with cleanup in the middle of a sequence: the node leaves, the rest never runs.
    auto* gone = Node::Create();
    // Leaving the scene drops the parent's reference; this one lets the test go on reading the
    // node, and is given back by Release below.
    gone->Retain();
    scene->AddChild(gone);
    bool after = false;
    gone->RunAction(Sequence::Create(DelayTime::Create(0.1f), RemoveSelf::Create(), CallFunc::Create([&] { after = true; })));
    // A second, endless action shows that the cleanup ends everything on the node and not just the
    // sequence that asked for it.
    gone->RunAction(RepeatForever::Create(RotateBy::Create(1, 90)));
    Tick(0);
    // Long enough for the whole sequence, so `after` would be set if it carried on past
    // RemoveSelf.
    Tick(1.f);
    EXPECT_EQ(gone->GetParent(), nullptr);
    EXPECT_FALSE(after);
    EXPECT_EQ(gone->GetNumberOfRunningActions(), 0u);
    // One more step gives the manager a chance to drop what it still held, before the references
    // are counted.
    Tick(1.f);
    EXPECT_EQ(gone->GetReferenceCount(), 2u);  // ours and the pool's: the manager let go
    gone->Release();

    // A node removed with cleanup stops its actions.
    auto* m = Node::Create();
    scene->AddChild(m);
    m->RunAction(RepeatForever::Create(RotateBy::Create(1, 90)));
    m->RemoveFromParent();
    EXPECT_EQ(m->GetNumberOfRunningActions(), 0u);
}

TEST_F(EngineTest, AnimateShowsFramesAndRestoresTheOriginal) {
    auto* tex = Texture2D::CreateSolid(4, 4, Color4B(255, 255, 255, 255));
    std::vector<SpriteFrame*> frames;
    // The rectangles differ so the frames do too, but the checks compare pointers.
    for (int i = 0; i < 3; ++i) frames.push_back(SpriteFrame::Create(tex, Rect(float(i), 0, 1, 1)));
    auto* original = SpriteFrame::Create(tex, Rect(0, 0, 4, 4));
    // Three frames of 0.1 s, played twice, make the 0.6 s checked below.
    auto* anim = Animation::Create(frames, 0.1f, 2);
    anim->SetRestoreOriginalFrame(true);
    auto* n = Create<FrameNode>();
    // Set directly and not through the hook, so `shown` lists just what the animation sets.
    n->current = original;
    scene->AddChild(n);
    auto* animate = Animate::Create(anim);
    EXPECT_NEAR(animate->GetDuration(), 0.6f, 1e-6f);
    n->RunAction(animate);
    Tick(0);
    // Frame 0 is up after the initialising tick already, without waiting for time to pass. Fatal
    // on failure, as the next line reads the first entry.
    ASSERT_EQ(n->shown.size(), 1u);
    EXPECT_EQ(n->shown[0], frames[0]);
    Tick(0.15f);
    EXPECT_EQ(n->shown.back(), frames[1]);
    EXPECT_EQ(animate->GetCurrentFrameIndex(), 1);
    Tick(0.2f);  // 0.35: second loop, frame 0
    EXPECT_EQ(n->shown.back(), frames[0]);
    // Ends the animation in one step: the second round's frames 1 and 2 are still shown before the
    // original returns.
    Tick(1.f);
    EXPECT_EQ(n->current, original);
    // 0, 1 | 0, 1, 2, then the original: the long step skipped the first round's last frame.
    EXPECT_EQ(n->shown.size(), 6u);
}

TEST(Easing, CurvesAtKnownPoints) {
    // Sets how far the BACK curves swing. BACK_IN is t * t * ((s + 1) * t - s), which stays below
    // 0 until t passes s / (s + 1), about 0.63.
    const float s = 1.70158f;
    struct Case {
        EEase curve;
        float at25, at50;
    };
    const float pi = 3.14159265358979f;
    // The IN_OUT curves meet at 0.5 half way, so the quarter point is what tells them apart. They
    // are the IN curve squeezed into the first half: QUAD_IN_OUT at 0.25 is half of QUAD_IN at
    // 0.5, or 0.125. The OUT curves mirror IN: QUAD_OUT at 0.25 is 1 - 0.75 * 0.75 = 0.4375.
    std::vector<Case> cases = {
        {EEase::LINEAR, 0.25f, 0.5f},
        {EEase::SINE_IN, 1 - std::cos(0.25f * pi / 2), 1 - std::cos(pi / 4)},
        {EEase::SINE_OUT, std::sin(0.25f * pi / 2), std::sin(pi / 4)},
        {EEase::SINE_IN_OUT, -0.5f * (std::cos(0.25f * pi) - 1), 0.5f},
        {EEase::QUAD_IN, 0.0625f, 0.25f},
        {EEase::QUAD_OUT, 0.4375f, 0.75f},
        {EEase::QUAD_IN_OUT, 0.125f, 0.5f},
        {EEase::CUBIC_IN, 0.015625f, 0.125f},
        {EEase::CUBIC_OUT, 1 - 0.421875f, 0.875f},
        {EEase::CUBIC_IN_OUT, 0.0625f, 0.5f},
        {EEase::QUART_IN, 0.00390625f, 0.0625f},
        {EEase::QUART_OUT, 1 - 0.31640625f, 0.9375f},
        {EEase::QUART_IN_OUT, 0.03125f, 0.5f},
        {EEase::EXPO_IN, std::pow(2.f, -7.5f), std::pow(2.f, -5.f)},
        {EEase::EXPO_OUT, 1 - std::pow(2.f, -2.5f), 1 - std::pow(2.f, -5.f)},
        {EEase::EXPO_IN_OUT, 0.5f * std::pow(2.f, -5.f), 0.5f},
        {EEase::BACK_IN, 0.0625f * ((s + 1) * 0.25f - s), 0.25f * ((s + 1) * 0.5f - s)},
        {EEase::BACK_OUT, 0.5625f * ((s + 1) * -0.75f + s) + 1, 0.25f * ((s + 1) * -0.5f + s) + 1},
        {EEase::BACK_IN_OUT, 0.5f * 0.25f * ((s * 1.525f + 1) * 0.5f - s * 1.525f), 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.curve));
        // An eased action must start and end where the plain one does. The power in EXPO_IN, 2 to
        // the 10 * (t - 1), gives about 0.001 at 0, outside this tolerance, so the ends need exact
        // values of their own.
        EXPECT_NEAR(EaseValue(c.curve, 0.f), 0.f, 1e-6f);
        EXPECT_NEAR(EaseValue(c.curve, 0.25f), c.at25, 1e-5f);
        EXPECT_NEAR(EaseValue(c.curve, 0.5f), c.at50, 1e-5f);
        EXPECT_NEAR(EaseValue(c.curve, 1.f), 1.f, 1e-6f);
    }
    EXPECT_LT(EaseValue(EEase::BACK_IN, 0.25f), 0.f);  // pulls back before going
    EXPECT_GT(EaseValue(EEase::BACK_OUT, 0.75f), 1.f);  // overshoots
    // With rate 2, in is the square and out the square root: 0.5 gives 0.25, and 0.25 gives 0.5.
    // In-out squares the doubled time and halves it, 0.5 * 0.5 * 0.5 = 0.125, and mirrors that in
    // the second half to 0.875.
    EXPECT_NEAR(EaseInRate(0.5f, 2), 0.25f, 1e-6f);
    EXPECT_NEAR(EaseOutRate(0.25f, 2), 0.5f, 1e-6f);
    EXPECT_NEAR(EaseInOutRate(0.25f, 2), 0.125f, 1e-6f);
    EXPECT_NEAR(EaseInOutRate(0.75f, 2), 0.875f, 1e-6f);
}

TEST_F(EngineTest, EasedActionsDriveTheirInnerAction) {
    auto* n = Node::Create();
    scene->AddChild(n);
    n->RunAction(EaseQuadraticActionIn::Create(MoveBy::Create(1, Vec2(100, 0))));
    auto* m = Node::Create();
    scene->AddChild(m);
    // EaseOut takes its rate as an argument, while the quadratic one above has its curve built in.
    // Half way they stand at 0.5 squared and the root of 0.5, so x is 25 and about 70.7.
    m->RunAction(EaseOut::Create(MoveBy::Create(1, Vec2(100, 0)), 2));
    Tick(0);
    Tick(0.5f);
    ExpectNear(n->GetPosition(), Vec2(25, 0), 1e-3f);
    ExpectNear(m->GetPosition(), Vec2(100 * std::sqrt(0.5f), 0), 1e-3f);
    Tick(0.5f);
    ExpectNear(n->GetPosition(), Vec2(100, 0), 1e-3f);
    // The clone is checked through its duration, which the wrapper takes from the 2 s move inside
    // it. The cast is needed to reach GetDuration.
    auto* clone = static_cast<ActionInterval*>(EaseBackOut::Create(MoveBy::Create(2, Vec2(1, 0)))->Clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_FLOAT_EQ(clone->GetDuration(), 2);
}
