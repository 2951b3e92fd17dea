/*
 * Drives a Scheduler by hand with chosen frame lengths and checks the order and number of
 * callbacks that come out. Most tests make their own Scheduler and use the address of an unused
 * local int as the target key, so no engine has to run; the node test goes through the Director's
 * scheduler instead. Callbacks append to a local log or counter, which is compared after Update
 * returns. The cases cover priority order, changes made from inside a callback, delayed and
 * repeating timers, work queued from another thread, and the limit on catching up after a long
 * frame.
 */
#include <string>
#include <thread>
#include <vector>

#include "engine/actions/Scheduler.h"
#include "tests/engine/EngineTestUtil.h"

using namespace engine;
using enginetest::EngineTest;

// Lower priority numbers run first, and equal ones keep the order they were scheduled in: -1, then
// a and c at 0, then 5. The third argument starts a target paused, so d stays silent until
// ResumeTarget.
TEST(Scheduler, UpdatesRunByPriorityThenSchedulingOrder) {
    Scheduler s;
    std::vector<std::string> log;
    int a, b, c, d;
    s.ScheduleUpdate(&a, 0, false, [&](float) { log.push_back("a0"); });
    s.ScheduleUpdate(&b, -1, false, [&](float) { log.push_back("b-1"); });
    s.ScheduleUpdate(&c, 0, false, [&](float) { log.push_back("c0"); });
    s.ScheduleUpdate(&d, 5, true, [&](float) { log.push_back("d5"); });
    s.Update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"b-1", "a0", "c0"}));
    log.clear();
    s.ResumeTarget(&d);
    s.PauseTarget(&a);
    s.Update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"b-1", "c0", "d5"}));
}

// The callback edits the list that Update is walking. Removing b must take effect within the same
// pass, while c must wait for the next one even though its priority of -5 sorts before a.
TEST(Scheduler, UnschedulingDuringTheUpdateIsSafe) {
    Scheduler s;
    std::vector<std::string> log;
    int a, b, c;
    s.ScheduleUpdate(&a, 0, false, [&](float) {
        log.push_back("a");
        s.UnscheduleUpdate(&a);  // itself
        s.UnscheduleUpdate(&b);  // a later one
        s.ScheduleUpdate(&c, -5, false, [&](float) { log.push_back("c"); });  // starts next frame
    });
    s.ScheduleUpdate(&b, 1, false, [&](float) { log.push_back("b"); });
    s.Update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
    log.clear();
    s.Update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"c"}));
}

// In the long frame 0.6 s pass after the delay ended: calls fall due at 0.25 and 0.5, which makes
// three with the first, so the timer is removed.
TEST(Scheduler, IntervalRepeatAndDelay) {
    Scheduler s;
    int t;
    std::vector<float> fired;
    // Delay 0.5, then every 0.25, 2 repeats after the first: 3 calls in all.
    s.Schedule([&](float dt) { fired.push_back(dt); }, &t, 0.25f, 2, 0.5f, false, "k");
    s.Update(0.4f);
    EXPECT_TRUE(fired.empty());
    s.Update(0.1f);  // 0.5: the delay ends
    ASSERT_EQ(fired.size(), 1u);
    s.Update(0.6f);  // a long frame fires twice, and that was the last
    EXPECT_EQ(fired.size(), 3u);
    EXPECT_FALSE(s.IsScheduled("k", &t));
    s.Update(1.f);
    EXPECT_EQ(fired.size(), 3u);

    // Every frame after a delay: once in the frame the delay ends, then once a frame.
    std::vector<float> perFrame;
    s.Schedule([&](float dt) { perFrame.push_back(dt); }, &t, 0.f, Scheduler::REPEAT_FOREVER, 0.5f, false, "f");
    // The delay ends 0.6 s in, 0.1 s late. The call is handed the delay of 0.5, and the extra 0.1
    // is neither a second call nor added to the next frame's dt.
    s.Update(0.3f);
    s.Update(0.3f);
    EXPECT_EQ(perFrame.size(), 1u);
    s.Update(0.1f);
    EXPECT_EQ(perFrame, (std::vector<float>{0.5f, 0.1f}));
    s.Unschedule("f", &t);

    // A timer that unschedules itself from its own callback must not come back in the second
    // update.
    int calls = 0;
    s.Schedule([&](float) {
        ++calls;
        s.Unschedule("self", &t);
    }, &t, 0.f, false, "self");
    s.Update(0.1f);
    s.Update(0.1f);
    EXPECT_EQ(calls, 1);
}

// A delayed timer runs first when its delay ends, then `repeat` more times an interval apart, and
// is gone after its last call: by repeat count, in frames of an eighth of a second.
TEST(Scheduler, DelayedTimerRunsOnceThenRepeatMoreTimesAnIntervalApart) {
    struct Case {
        unsigned repeat;
        std::vector<int> frames;  // the frames (from 1) whose update calls it
    };
    // With frames of 0.125 s the 0.5 s delay ends in frame 4, and an interval of 0.25 s is two
    // frames, hence 4, 6, 8. These fractions are exact in binary, so no rounding can move a call
    // to a neighbouring frame.
    for (const Case& c : {Case{0, {4}}, Case{1, {4, 6}}, Case{2, {4, 6, 8}}}) {
        SCOPED_TRACE(c.repeat);
        Scheduler s;
        int t;
        std::vector<int> frames;
        std::vector<float> dts;
        int frame = 0;
        s.Schedule([&](float dt) {
            frames.push_back(frame);
            dts.push_back(dt);
        }, &t, 0.25f, c.repeat, 0.5f, false, "k");
        // Runs well past the last expected call, so one call too many would show up in frames.
        for (frame = 1; frame <= 24; ++frame) {
            s.Update(0.125f);
            if (frames.size() == c.frames.size() && frames.back() == frame) {
                EXPECT_FALSE(s.IsScheduled("k", &t)) << "still scheduled after its last call";
            }
        }
        EXPECT_EQ(frames, c.frames);
        std::vector<float> expected(c.frames.size(), 0.25f);
        expected[0] = 0.5f;  // the first call is handed the delay
        EXPECT_EQ(dts, expected);
    }
}

// The function queued while the queue is being run waits for the next update, so a function that
// queues itself again cannot hold up a frame. Joining the worker first means the log is touched by
// one thread at a time.
TEST(Scheduler, MainThreadFunctionsRunAtTheStartOfTheNextUpdate) {
    Scheduler s;
    std::vector<std::string> log;
    int a;
    s.ScheduleUpdate(&a, -100, false, [&](float) { log.push_back("update"); });
    std::thread worker([&] { s.PerformFunctionInMainThread([&] {
        log.push_back("queued");
        s.PerformFunctionInMainThread([&] { log.push_back("queued from main"); });
    }); });
    worker.join();
    EXPECT_TRUE(log.empty());
    s.Update(0.f);
    EXPECT_EQ(log, (std::vector<std::string>{"queued", "update"}));
    s.Update(0.f);
    EXPECT_EQ(log.back(), "update");
    EXPECT_EQ(log[2], "queued from main");
}

// A node's update scheduled without a priority runs after the game's at -1, and removing the node
// from its parent stops it.
TEST_F(EngineTest, NodeUpdatesFollowPriorityWithTheDirector) {
    std::vector<std::string> log;
    struct Ticker : Node {
        std::vector<std::string>* log;
        void Update(float) override { log->push_back(GetName()); }
    };
    auto* n = Create<Ticker>();
    n->log = &log;
    n->SetName("node");
    scene->AddChild(n);
    n->ScheduleUpdate();
    int game;
    Director::Get().GetScheduler().ScheduleUpdate(&game, -1, false, [&](float) { log.push_back("game"); });
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"game", "node"}));
    n->RemoveFromParent();
    log.clear();
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"game"}));
}

TEST(Scheduler, ALongFrameCatchesUpATimerAFewTimesAndDropsTheRest) {
    Scheduler s;
    int t;
    int calls = 0;
    s.Schedule([&](float) { ++calls; }, &t, 0.25f, false, "k");
    // 10 / 0.25 is 40 calls owed, but one update makes no more than MAX_CATCH_UP_CALLS. The rest
    // are forgotten, so the next 0.25 s frame gives a single call.
    s.Update(10.f);  // forty intervals owed
    EXPECT_EQ(calls, Scheduler::MAX_CATCH_UP_CALLS);
    calls = 0;
    s.Update(0.25f);
    EXPECT_EQ(calls, 1);
}
