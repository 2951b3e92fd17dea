#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Log.h"
#include "engine/headless/HeadlessBackend.h"
#include "tests/engine/EngineTestUtil.h"

using namespace engine;

namespace {

class TestApp : public Application {
public:
    bool ApplicationDidFinishLaunching() override {
        Director& d = Director::Get();
        d.GetView()->SetDesignResolutionSize(d.GetView()->GetFrameSize().width, d.GetView()->GetFrameSize().height,
                                             EResolutionPolicy::NO_BORDER);
        d.RunWithScene(Scene::Create());
        d.GetScheduler().ScheduleUpdate(this, -1, false, [this](float dt) {
            dts.push_back(dt);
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
        keys->onKeyPressed = [this](EKeyCode k, Event*) { log.push_back("key " + std::to_string(int(k))); };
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
        Application::ApplicationScreenSizeChanged(w, h);
    }
    bool launch = true;
    int quitAfter = 0;
    std::vector<float> dts;
    std::vector<std::string> log;
};

}  // namespace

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
    EXPECT_EQ(app.log[0], "began 3 10,280");
    EXPECT_EQ(Director::Get().GetView()->GetAllTouches().size(), 1u);
    backend.InjectTouchEnded(3, 10, 20);
    backend.InjectKey(EKeyCode::KEY_BACK, true);
    backend.SetFrameSize(300, 400);
    backend.Step(0.25f);
    EXPECT_EQ(app.log[1], "ended 3");
    EXPECT_EQ(app.log[2], "key 6");
    EXPECT_EQ(app.log[3], "size 300x400");
    EXPECT_TRUE(Director::Get().GetView()->GetAllTouches().empty());
    EXPECT_EQ(Director::Get().GetView()->GetFrameSize(), Size(300, 400));
    EXPECT_EQ(app.dts, (std::vector<float>{0.5f, 0.25f}));

    // In the background no frames run.
    backend.EnterBackground();
    backend.Step(1.f);
    backend.Step(1.f);
    backend.EnterForeground();
    backend.Step(0.1f);
    EXPECT_EQ(app.log[4], "background");
    EXPECT_EQ(app.log[5], "foreground");
    EXPECT_EQ(app.dts.size(), 3u);
    EXPECT_EQ(Director::Get().GetTotalFrames(), 3u);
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
        LogCapture cap;
        EXPECT_EQ(RunApplication(app, BackendOptions()), 1);
        EXPECT_TRUE(cap.Contains("application did not launch"));
    }
}
