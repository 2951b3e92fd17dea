#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "framework/core/kvContent.h"
#include "framework/core/kvContentLoader.h"
#include "tests/support/LogCapture.h"

namespace {

// A content that stays in progress until told to finish, recording every call it receives.
class SlowContent : public kvContent {
public:
    SlowContent(const std::string& name, float duration, std::vector<std::string>* calls)
        : kvContent(name, false, duration), _calls(calls) {}
    void Load() override {
        _loadTime = 0.0f;
        _state = STATE_IN_PROGRESS;
        _calls->push_back("load " + _name);
    }
    void LoadUpdate(float dt) override {
        kvContent::LoadUpdate(dt);
        _calls->push_back("update " + _name);
        if (_finishAfter > 0.0f && _loadTime >= _finishAfter) {
            _state = STATE_LOADED;
        }
    }
    void Unload() override {
        kvContent::Unload();
        _calls->push_back("unload " + _name);
    }
    float _finishAfter = 0.0f;

private:
    std::vector<std::string>* _calls;
};

class CountingContent : public kvContent {
public:
    using kvContent::kvContent;
    void Load() override {
        ++loads;
        kvContent::Load();
    }
    void Unload() override {
        ++unloads;
        kvContent::Unload();
    }
    int loads = 0;
    int unloads = 0;
};

int RunToEnd(kvContentLoader& loader, float dt = 1.0f / 60.0f, int limit = 1000) {
    int frames = 0;
    while (!loader.IsFinished() && frames < limit) {
        loader.Update(dt);
        ++frames;
    }
    return frames;
}

}  // namespace

TEST(ContentTest, LoadStepsUseTenthsOfASecond) {
    struct Case {
        float duration;
        float loadTime;
        int steps;
        int current;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 1, 0},   {0.0f, 5.0f, 1, 0},    // no duration: a single step
        {3.0f, 0.0f, 30, 0},  {3.0f, 0.25f, 30, 2},  // 3.0 s must give 30 steps, not 29
        {3.0f, 9.0f, 30, 29}, {1.5f, 1.5f, 15, 14},  // capped at the last step
    };
    for (const Case& c : cases) {
        kvContent content("c", false, c.duration);
        content._loadTime = c.loadTime;
        EXPECT_EQ(content.GetNbLoadSteps(), c.steps) << c.duration;
        EXPECT_EQ(content.GetCurLoadStep(), c.current) << c.duration << " " << c.loadTime;
    }
}

TEST(ContentTest, BaseContentLifecycle) {
    kvContent content("c");
    EXPECT_EQ(content._state, kvContent::STATE_UNLOADED);
    content._loadTime = 4.0f;
    content.Load();
    EXPECT_TRUE(content.IsLoaded());
    EXPECT_EQ(content._loadTime, 0.0f);
    content.Unload();
    EXPECT_EQ(content._state, kvContent::STATE_UNLOADED);
}

TEST(ContentTest, FunctionContentCallsItsFunctionAndSurvivesAnEmptyOne) {
    int calls = 0;
    kvContentFunc func("f", false, 0.0f, [&] { ++calls; });
    func.Load();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(func.IsLoaded());

    engine::LogCapture log;
    kvContentFunc empty("empty", false, 0.0f, nullptr);
    empty.Load();
    EXPECT_TRUE(empty.IsLoaded());
    EXPECT_TRUE(log.Contains("empty function in content empty"));
}

TEST(ContentsTest, SecondGlobalListIsLoggedAndTakesOver) {
    engine::LogCapture log;
    kvContents first;
    EXPECT_EQ(kvContents::Get, &first);
    {
        kvContents second;
        EXPECT_TRUE(log.Contains("multiple kvContents instances?"));
        EXPECT_EQ(kvContents::Get, &second);
    }
    EXPECT_EQ(kvContents::Get, nullptr);
}

TEST(ContentLoaderTest, ContentInBothQueuesCancelsOut) {
    CountingContent shared("shared"), old("old"), fresh("fresh");
    shared.Load();
    old.Load();
    shared.loads = 0;

    kvContentLoader loader;
    loader.AddToUnload(kvContentList{&old, &shared});
    loader.AddToLoad(kvContentList{&shared, &fresh});
    EXPECT_EQ(loader._toUnload.size(), 1u);
    EXPECT_EQ(loader._toLoad.size(), 1u);
    loader.SetInited();
    RunToEnd(loader);
    EXPECT_EQ(shared.loads, 0);
    EXPECT_EQ(shared.unloads, 0);
    EXPECT_TRUE(shared.IsLoaded());
    EXPECT_EQ(old.unloads, 1);
    EXPECT_EQ(fresh.loads, 1);

    // The mirror image: queued for loading, then for unloading.
    kvContentLoader mirror;
    mirror.AddToLoad(&fresh);
    mirror.AddToLoad(&fresh);
    mirror.AddToUnload(&fresh);  // every occurrence goes
    EXPECT_TRUE(mirror._toLoad.empty());
    EXPECT_TRUE(mirror._toUnload.empty());
}

TEST(ContentLoaderTest, OneOperationPerFrameInQueueOrder) {
    std::vector<std::string> calls;
    SlowContent a("a", 0.0f, &calls), b("b", 0.0f, &calls), gone("gone", 0.0f, &calls);
    a._finishAfter = 0.05f;  // three frames of updates at 1/60
    b._finishAfter = 0.01f;
    gone._state = kvContent::STATE_IN_PROGRESS;  // still loading when asked to unload
    gone._finishAfter = 0.02f;

    kvContentLoader loader;
    loader.AddToUnload(&gone);
    loader.AddToLoad(kvContentList{&a, &b});
    loader.SetInited();
    RunToEnd(loader);
    const std::vector<std::string> expected = {
        "update gone", "update gone",  // the running load finishes first
        "unload gone",                 // then it is unloaded
        "load a",      "update a",     "update a", "update a",
        "load b",      "update b",
    };
    EXPECT_EQ(calls, expected);
    EXPECT_TRUE(loader._toLoad.empty());
    EXPECT_TRUE(loader._toUnload.empty());
}

TEST(ContentLoaderTest, AlreadyLoadedContentIsPassedOverInTheSameFrame) {
    CountingContent loaded("loaded"), next("next");
    loaded.Load();
    loaded.loads = 0;
    kvContentLoader loader;
    loader._frameBudget = 0;  // one operation per frame
    loader.AddToLoad(kvContentList{&loaded, &next});
    loader.SetInited();
    loader.Update(0.016f);
    EXPECT_EQ(loaded.loads, 0);
    EXPECT_EQ(next.loads, 1);
    EXPECT_EQ(loader._state, kvContentLoader::STATE_LOADING);
    loader.Update(0.016f);
    EXPECT_TRUE(loader.IsFinished());
}

// The fake clock of the budget tests: each load takes 3 ms.
double g_fakeSeconds = 0;
double FakeClock() { return g_fakeSeconds; }
class TimedContent : public CountingContent {
public:
    using CountingContent::CountingContent;
    void Load() override {
        g_fakeSeconds += 0.003;
        CountingContent::Load();
    }
};

// With a budget, a frame runs operations until 8 ms are spent, or until the content at the front
// waits for its load in the background; order and progress are the same as one by one.
TEST(ContentLoaderTest, AFrameRunsOperationsUntilItsBudgetIsSpentOrALoadRunsInTheBackground) {
    std::vector<std::string> calls;
    TimedContent a("a"), b("b"), c("c"), d("d"), old("old");
    SlowContent slow("slow", 0.0f, &calls);
    slow._finishAfter = 0.05f;
    old.Load();
    kvContentLoader loader;
    loader._clock = &FakeClock;
    loader.AddToUnload(&old);
    loader.AddToLoad(kvContentList{&a, &b, &slow, &c, &d});
    loader.SetInited();
    loader.Update(0.1f);  // the unload (no time), a and b (6 ms), then the slow load starts
    EXPECT_EQ(old.unloads, 1);
    EXPECT_EQ(a.loads + b.loads, 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"load slow"})) << "no update in the frame its load began";
    EXPECT_TRUE(loader.IsWaiting());
    loader.Update(0.1f);  // the slow one is done; c and d make 6 ms more, then all is loaded
    EXPECT_EQ(calls, (std::vector<std::string>{"load slow", "update slow"}));
    EXPECT_EQ(c.loads + d.loads, 2);
    EXPECT_FALSE(loader.IsWaiting());
    EXPECT_TRUE(loader.IsFinished());
    EXPECT_FLOAT_EQ(loader.GetPercent(), 1.0f);

    // Three 3 ms loads spend the budget: the fourth waits for the next frame.
    TimedContent e("e"), f("f"), g("g"), h("h");
    kvContentLoader second;
    second._clock = &FakeClock;
    second.AddToLoad(kvContentList{&e, &f, &g, &h});
    second.SetInited();
    second.Update(0.016f);
    EXPECT_EQ(e.loads + f.loads + g.loads, 3);
    EXPECT_EQ(h.loads, 0);
    EXPECT_FALSE(second.IsWaiting()) << "work left, none of it in the background";
    EXPECT_NEAR(second.GetPercent(), 0.5f, 1e-6) << "e and f passed over, g still at the front";
    second.Update(0.016f);
    EXPECT_EQ(h.loads, 1);
    EXPECT_TRUE(second.IsFinished());
}

TEST(ContentLoaderTest, ProgressOfASingleStepContent) {
    kvContent texture("t");
    kvContentLoader loader;
    loader._frameBudget = 0;  // one operation per frame, so the progress shows between them
    loader.AddToLoad(&texture);
    loader.SetInited();
    EXPECT_EQ(loader._nbJobs, 1);
    EXPECT_FLOAT_EQ(loader.GetPercent(), 0.0f);
    loader.Update(0.016f);  // loaded, still at the front of the queue
    EXPECT_FLOAT_EQ(loader.GetPercent(), 0.0f);
    loader.Update(0.016f);
    EXPECT_TRUE(loader.IsFinished());
    EXPECT_FLOAT_EQ(loader.GetPercent(), 1.0f);
}

TEST(ContentLoaderTest, ProgressFollowsTheLoadTimeOfALongContent) {
    std::vector<std::string> calls;
    SlowContent slow("slow", 3.0f, &calls);
    slow._finishAfter = 3.0f;
    CountingContent old("old");
    old.Load();
    kvContentLoader loader;
    loader.AddToUnload(&old);
    loader.AddToLoad(&slow);
    loader.SetInited();
    EXPECT_EQ(loader._nbJobs, 31);  // one unload + 30 steps

    std::vector<float> percents;
    for (int frame = 0; frame < 400 && !loader.IsFinished(); ++frame) {
        loader.Update(0.1f);
        percents.push_back(loader.GetPercent());
    }
    ASSERT_TRUE(loader.IsFinished());
    for (size_t i = 1; i < percents.size(); ++i) {
        EXPECT_GE(percents[i], percents[i - 1]) << i;
    }
    // Halfway through the load the bar is about halfway (the unload and the load's start share
    // the first frame).
    ASSERT_GT(percents.size(), 20u);
    EXPECT_NEAR(percents[16], 16.0f / 31.0f, 0.04f);
    EXPECT_FLOAT_EQ(percents.back(), 1.0f);
}

TEST(ContentLoaderTest, NothingQueuedFinishesAtOnce) {
    kvContentLoader loader;
    loader.SetInited();
    EXPECT_EQ(loader._nbJobs, 0);
    EXPECT_FLOAT_EQ(loader.GetPercent(), 1.0f);  // no division by zero
    loader.Update(0.016f);
    EXPECT_TRUE(loader.IsFinished());
}
