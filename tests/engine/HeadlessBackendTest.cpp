/*
 * Runs a small recording application under a backend and compares what reached it with what was
 * injected or scripted. One test steps frames by hand, one lets RunApplication drive the loop to
 * its different ends, and one replaces the clock to control the measured frame times. The
 * application keeps frame times and events in two vectors, which the tests read by position, so
 * the order of arrival is checked too. The Director is shared by the whole process, so each test
 * resets it before starting an application.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Application.h"
#include "engine/platform/Director.h"
#include "engine/platform/EventDispatcher.h"
#include "engine/base/Log.h"
#include "engine/headless/HeadlessBackend.h"
#include "tests/engine/EngineTestUtil.h"
#include "tests/support/LogCapture.h"

using namespace engine;

namespace {

// Turns every callback it gets into an entry in dts or log. The lambdas it registers capture this,
// so the object has to outlive the frames that call them.
class TestApp : public Application {
public:
    bool ApplicationDidFinishLaunching() override {
        Director& d = Director::Get();
        // Design size equals frame size, which leaves the scale at 1: a touch differs from its
        // window position only by the flipped y axis.
        d.GetView()->SetDesignResolutionSize(d.GetView()->GetFrameSize().width, d.GetView()->GetFrameSize().height,
                                             EResolutionPolicy::NO_BORDER);
        d.RunWithScene(Scene::Create());
        d.GetScheduler().ScheduleUpdate(this, -1, false, [this](float dt) {
            dts.push_back(dt);
            // The count is taken after the push, so with quitAfter at 3 the third update ends the
            // run and dts holds exactly three entries. Zero means the application never ends the
            // run itself.
            if (quitAfter > 0 && int(dts.size()) == quitAfter) Director::Get().End();
        });
        auto* touches = EventListenerTouchAllAtOnce::Create();
        touches->onTouchesBegan = [this](const std::vector<Touch*>& t, Event*) {
            log.push_back("began " + std::to_string(t[0]->GetId()) + " " + std::to_string(int(t[0]->GetLocation().x)) +
                          "," + std::to_string(int(t[0]->GetLocation().y)));
        };
        touches->onTouchesEnded = [this](const std::vector<Touch*>& t, Event*) {
            log.push_back("ended " + std::to_string(t[0]->GetId()));
        };
        d.GetEventDispatcher().AddEventListenerWithFixedPriority(touches, -100000);
        auto* keys = EventListenerKeyboard::Create();
        keys->onKeyPressed = [this](EKeyCode k, Event* e) {
            const int modifiers = static_cast<EventKeyboard*>(e)->GetModifiers();
            // The suffix appears only when a modifier is held, so a plain key press logs just its
            // number.
            log.push_back("key " + std::to_string(int(k)) + (modifiers != 0 ? " with " + std::to_string(modifiers) : ""));
        };
        d.GetEventDispatcher().AddEventListenerWithFixedPriority(keys, -1);
        return launch;
    }
    void ApplicationDidEnterBackground() override {
        log.push_back("background");
        Director::Get().StopAnimation();
    }
    void ApplicationWillEnterForeground() override {
        log.push_back("foreground");
        Director::Get().StartAnimation();
    }
    void ApplicationScreenSizeChanged(int w, int h) override {
        log.push_back("size " + std::to_string(w) + "x" + std::to_string(h));
        // The base class still gets the new size; the override only adds a log entry in front of
        // it.
        Application::ApplicationScreenSizeChanged(w, h);
    }
    // Returned from the launch callback; false plays an application that refuses to start.
    bool launch = true;
    int quitAfter = 0;
    std::vector<float> dts;
    std::vector<std::string> log;
};

}  // namespace

// Injected events wait for the next Step, which is why the log is still empty straight after the
// first injection.
TEST(HeadlessBackend, InjectedInputArrivesInTheNextFrameInDesignSpace) {
    Director::Get().Reset();
    BackendOptions opts;
    opts.width = 400;
    opts.height = 300;
    HeadlessBackend backend(opts);
    TestApp app;
    ASSERT_TRUE(backend.Start(app));
    backend.InjectTouchBegan(3, 10, 20);  // window pixels, y down
    EXPECT_TRUE(app.log.empty());
    backend.Step(0.5f);
    ASSERT_EQ(app.log.size(), 1u);
    // The window is 300 high and design space has y pointing up, so y 20 becomes 300 - 20 = 280.
    EXPECT_EQ(app.log[0], "began 3 10,280");
    EXPECT_EQ(Director::Get().GetView()->GetAllTouches().size(), 1u);
    backend.InjectTouchEnded(3, 10, 20);
    backend.InjectKey(EKeyCode::KEY_BACK, true, KEY_MOD_CTRL | KEY_MOD_SHIFT);
    backend.SetFrameSize(300, 400);
    // One step delivers all three events in the order they were injected, which fixes their places
    // 1 to 3 in the log.
    backend.Step(0.25f);
    EXPECT_EQ(app.log[1], "ended 3");
    EXPECT_EQ(app.log[2], "key 6 with 3");  // the modifiers held travel with the key
    EXPECT_EQ(app.log[3], "size 300x400");
    EXPECT_TRUE(Director::Get().GetView()->GetAllTouches().empty());
    EXPECT_EQ(Director::Get().GetView()->GetFrameSize(), Size(300, 400));
    // Step passes its argument on unchanged, and both values are exact in binary, so the floats
    // can be compared for equality.
    EXPECT_EQ(app.dts, (std::vector<float>{0.5f, 0.25f}));

    // In the background no frames run.
    backend.EnterBackground();
    backend.Step(1.f);
    backend.Step(1.f);
    backend.EnterForeground();
    backend.Step(0.1f);
    EXPECT_EQ(app.log[4], "background");
    EXPECT_EQ(app.log[5], "foreground");
    // Steps of 0.5, 0.25 and 0.1 ran; the two made in the background added neither an update nor a
    // counted frame.
    EXPECT_EQ(app.dts.size(), 3u);
    EXPECT_EQ(Director::Get().GetTotalFrames(), 3u);
    // The application is declared after the backend and so is destroyed first. Shutting down here
    // ends the scene while the object its callbacks capture still exists.
    backend.Shutdown();
    EXPECT_EQ(Director::Get().GetRunningScene(), nullptr);
}

TEST(HeadlessBackend, RunsAFrameBudgetOrUntilTheDirectorEnds) {
    Director::Get().Reset();
    {
        BackendOptions opts;
        opts.frames = 5;
        TestApp app;
        EXPECT_EQ(RunApplication(app, opts), 0);
        ASSERT_EQ(app.dts.size(), 5u);
        // Without a measured clock each frame lasts a fixed sixtieth of a second, so the result
        // does not depend on the speed of the machine.
        for (float dt : app.dts) EXPECT_FLOAT_EQ(dt, 1.f / 60.f);
    }
    {
        BackendOptions opts;
        TestApp app;
        app.quitAfter = 3;
        EXPECT_EQ(RunApplication(app, opts), 0);
        EXPECT_EQ(app.dts.size(), 3u);
    }
    {
        TestApp app;
        app.launch = false;
        // A refused launch logs an error, and an error that no capture records would fail the
        // test.
        LogCapture cap;
        EXPECT_EQ(RunApplication(app, BackendOptions()), 1);
        EXPECT_TRUE(cap.Contains("application did not launch"));
    }
}

namespace {

// A backend whose clock follows a script, one reading per loop turn, to see what Run makes of
// measured frame times.
class ScriptedClockBackend : public Backend {
public:
    // The waits go to a vector owned by the test, because RunApplication owns the backend and the
    // test cannot ask it afterwards.
    ScriptedClockBackend(const BackendOptions& o, std::vector<double> times, bool paced, std::vector<double>* waits)
        : Backend(o), _times(std::move(times)), _paced(paced), _waits(waits) {}
    bool CreateWindow(const std::string&, int, int) override { return true; }
    void PollEvents() override {}
    Renderer& GetRenderer() override { return _recorder; }
    void Present() override {}
    // Takes the current reading, then moves on; past the end the last reading repeats. The script
    // must hold at least one time, or size() - 1 would wrap round.
    double GetTime() const override { return _times[std::min(_reads++, _times.size() - 1)]; }
    bool IsPacedByDisplay() const override { return _paced; }
    // Records the requested time and returns at once, so the test never really sleeps.
    void WaitUntil(double seconds) override { _waits->push_back(seconds); }

private:
    RecordingRenderer _recorder;
    std::vector<double> _times;
    mutable size_t _reads = 0;
    bool _paced;
    std::vector<double>* _waits;
};

}  // namespace

TEST(HeadlessBackend, MeasuredFrameTimesAreClampedAndADisplayPacedLoopDoesNotSleep) {
    Director::Get().Reset();
    // Start, then a normal frame, a five-second stall, a clock that went back, a normal frame.
    const std::vector<double> times = {10.0, 10.016, 15.016, 15.0, 15.02};
    for (bool paced : {false, true}) {
        SCOPED_TRACE(paced);
        BackendOptions opts;
        opts.frames = 4;
        std::vector<double> waits;
        opts.createBackend = [&](const BackendOptions& o) {
            return std::make_unique<ScriptedClockBackend>(o, times, paced, &waits);
        };
        TestApp app;
        EXPECT_EQ(RunApplication(app, opts), 0);
        ASSERT_EQ(app.dts.size(), 4u);
        EXPECT_NEAR(app.dts[0], 0.016f, 1e-4);
        EXPECT_FLOAT_EQ(app.dts[1], Backend::MAX_FRAME_TIME);
        EXPECT_FLOAT_EQ(app.dts[2], 0.f);
        // Measured from the reading that went back: 15.02 - 15.0 = 0.02. Had the loop kept the
        // highest time seen, 15.016, this would be 0.004.
        EXPECT_NEAR(app.dts[3], 0.02f, 1e-4);
        ASSERT_EQ(waits.size(), 4u);
        // The first reading only starts the clock, hence i + 1. Unpaced, the first wait is until
        // 10.016 + 1/60, about 10.033; paced, it is 10.016 itself, a moment already reached.
        for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(waits[i], times[i + 1] + (paced ? 0 : 1.0 / 60), 1e-9);
    }
}
