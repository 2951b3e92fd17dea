/*
 * Covers the rules of the frame: when objects are freed, when queued functions and scene changes
 * take effect, and what callbacks may do to the nodes they belong to. Most tests use the
 * EngineTest fixture and call Frame to move on one step, comparing state before and after it. The
 * last one builds its own application and HeadlessBackend twice and compares what was drawn.
 */
#include <string>
#include <thread>
#include <vector>

#include "engine/actions/ActionInterval.h"
#include "engine/platform/EventDispatcher.h"
#include "engine/headless/HeadlessBackend.h"
#include "tests/engine/EngineTestUtil.h"

using namespace engine;
using enginetest::EngineTest;

namespace {

// Adds one to the caller's counter when destroyed, so the counter must outlive the node.
class Counted : public Node {
public:
    explicit Counted(int* destroyed) : _destroyed(destroyed) {}
    ~Counted() override { ++*_destroyed; }

private:
    int* _destroyed;
};

}  // namespace

TEST_F(EngineTest, TheAutoreleasePoolDrainsAtTheEndOfEachFrame) {
    int destroyed = 0;
    Create<Counted>(&destroyed);                  // nobody keeps it
    auto* kept = Create<Counted>(&destroyed);     // the scene keeps it
    scene->AddChild(kept);
    EXPECT_EQ(destroyed, 0);
    Frame();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(AutoreleasePool::Get().Size(), 0u);
    // The pool let go of the node in the frame above, so the scene's reference is the last and
    // removal destroys it at once.
    kept->RemoveFromParent();
    EXPECT_EQ(destroyed, 2);
}

// A destructor that hands its own object around (retain, then release) must not delete it again.
TEST(Ref, ADestructorRetainingAndReleasingItsObjectDestroysItOnce) {
    struct SelfHolder : Ref {
        explicit SelfHolder(int* destroyed) : destroyed(destroyed) {}
        ~SelfHolder() override {
            Retain();
            // Brings the count back down while destruction is already running; deleting here again
            // would run the destructor twice and count past 1.
            Release();
            ++*destroyed;
        }
        int* destroyed;
    };
    int destroyed = 0;
    (new SelfHolder(&destroyed))->Release();
    EXPECT_EQ(destroyed, 1);
}

TEST_F(EngineTest, MainThreadFunctionsArriveInTheNextFrameBeforeUpdates) {
    std::vector<std::string> log;
    // Only its address matters, as the target the update is scheduled for; the value is never read
    // here.
    int game;
    Director::Get().GetScheduler().ScheduleUpdate(&game, -1, false, [&](float) { log.push_back("update"); });
    // Joined before the check, so the function is surely queued and an empty log shows that the
    // worker did not run it itself.
    std::thread([&] { Director::Get().GetScheduler().PerformFunctionInMainThread([&] { log.push_back("loaded"); }); })
        .join();
    EXPECT_TRUE(log.empty());
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"loaded", "update"}));
    // Paused director: the queue is still delivered, updates wait.
    Director::Get().Pause();
    Director::Get().GetScheduler().PerformFunctionInMainThread([&] { log.push_back("while paused"); });
    Frame();
    EXPECT_EQ(log.back(), "while paused");
    // These are loaded, update and while paused; an update in the paused frame would make four.
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(EngineTest, NodesMayRemoveThemselvesFromTheirOwnUpdateAndTouchCallbacks) {
    struct SelfRemover : Node {
        void Update(float) override { RemoveFromParent(); }
    };
    auto* a = Create<SelfRemover>();
    auto* b = Create<SelfRemover>();
    scene->AddChild(a);
    scene->AddChild(b);
    a->ScheduleUpdate();
    b->ScheduleUpdate();
    Frame();
    EXPECT_EQ(scene->GetChildrenCount(), 0u);
    Frame();  // nothing left scheduled that points at them

    auto* button = Node::Create();
    scene->AddChild(button);
    auto* listener = EventListenerTouchOneByOne::Create();
    listener->onTouchBegan = [button](Touch*, Event*) {
        button->RemoveFromParent();  // cleanup removes this very listener
        return true;
    };
    Director::Get().GetEventDispatcher().AddEventListenerWithSceneGraphPriority(listener, button);
    int id = 1;
    float x = 5, y = 5;
    Director::Get().GetView()->HandleTouchesBegin(1, &id, &x, &y);
    // The finger goes up after its listener has gone, which the dispatcher must cope with.
    Director::Get().GetView()->HandleTouchesEnd(1, &id, &x, &y);
    EXPECT_EQ(button->GetParent(), nullptr);
    EXPECT_FALSE(listener->IsRegistered());
    Frame();
}

TEST_F(EngineTest, ReplacingTheSceneHappensAtTheNextFrame) {
    std::vector<std::string> log;
    struct Logged : Scene {
        std::vector<std::string>* log;
        void OnEnter() override { Scene::OnEnter(); log->push_back("enter " + GetName()); }
        void OnExit() override { log->push_back("exit " + GetName()); Scene::OnExit(); }
    };
    auto* next = Create<Logged>();
    // Set before the frame, since OnEnter writes through it.
    next->log = &log;
    next->SetName("next");
    // Only notes the next scene; the running one stays until the next frame.
    Director::Get().ReplaceScene(next);
    EXPECT_EQ(Director::Get().GetRunningScene(), scene);
    Frame();
    EXPECT_EQ(Director::Get().GetRunningScene(), next);
    EXPECT_EQ(log, (std::vector<std::string>{"enter next"}));
    EXPECT_EQ(Director::Get().GetTotalFrames(), 1u);
    Director::Get().Reset();  // while `log` still exists
    EXPECT_EQ(log.back(), "exit next");
}

TEST(HeadlessDeterminism, TwoRunsWithTheSameInputDrawTheSame) {
    auto run = [] {
        Director::Get().Reset();
        struct App : Application {
            bool ApplicationDidFinishLaunching() override {
                Scene* s = Scene::Create();
                Director::Get().RunWithScene(s);
                auto* touches = EventListenerTouchAllAtOnce::Create();
                touches->onTouchesBegan = [s](const std::vector<Touch*>& t, Event*) {
                    struct Dot : Node {
                        void Draw(Renderer& r, const AffineTransform& w) override {
                            // The displayed opacity goes into the colour's alpha, so the fade
                            // shows up in the trace.
                            r.DrawQuad(nullptr, MakeQuad(w, Rect(0, 0, 4, 4), Color4B(255, 0, 0, GetDisplayedOpacity())));
                        }
                    };
                    auto* dot = Create<Dot>();
                    dot->SetPosition(t[0]->GetLocation());
                    dot->RunAction(Spawn::Create(MoveBy::Create(1, Vec2(30, 0)), FadeOut::Create(0.7f)));
                    s->AddChild(dot);
                };
                Director::Get().GetEventDispatcher().AddEventListenerWithFixedPriority(touches, -1);
                return true;
            }
        } app;
        BackendOptions opts;
        HeadlessBackend backend(opts);
        backend.Start(app);
        std::vector<float> trace;
        for (int f = 0; f < 40; ++f) {
            // Every seventh frame puts a new finger down and the next frame lifts it: id 7 goes
            // down at x=21 in frame 7 and up at x=24 in frame 8.
            if (f % 7 == 0) backend.InjectTouchBegan(f, float(f * 3), 100);
            if (f % 7 == 1) backend.InjectTouchEnded(f - 1, float(f * 3), 100);
            backend.Step(1.f / 60.f);
            for (const RecordedQuad& q : backend.GetRecorder().GetQuads()) {
                trace.push_back(q.quad.bl.position.x);
                trace.push_back(q.quad.bl.position.y);
                trace.push_back(q.quad.bl.color.a);
            }
        }
        backend.Shutdown();
        return trace;
    };
    std::vector<float> first = run();
    // Two empty traces would also be equal.
    EXPECT_FALSE(first.empty());
    // Compared without a tolerance: the same input must give the same floats.
    EXPECT_EQ(first, run());
}
