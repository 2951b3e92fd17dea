#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/desktop/DesktopBackend.h"
#include "engine/desktop/internal/SDLWindow.h"
#include "engine/headless/HeadlessBackend.h"
#include "samples/benchscene/BenchScene.h"
#include "samples/showcase/Showcase.h"
#include "tests/desktop/DesktopTestUtil.h"
#include "tests/support/LogCapture.h"

namespace {

using namespace engine;

// The runs of consecutive quads sharing a texture: what the GL batch turns into draw calls.
int TextureRuns(const std::vector<RecordedQuad>& quads) {
    int runs = 0;
    for (size_t i = 0; i < quads.size(); ++i)
        if (i == 0 || quads[i].texture != quads[i - 1].texture || quads[i].blend != quads[i - 1].blend) ++runs;
    return runs;
}

float DegreesOf(const Quad& q) {
    return std::atan2(q.br.position.y - q.bl.position.y, q.br.position.x - q.bl.position.x) * 180 / float(M_PI);
}

// The desktop benchmark (`spanwise --bench-scene --bench-frames N`) and the headless one
// (bench/engine_bench) report figures of one scene: the window draws the quads and the draw calls
// the headless backend counts for it, and the scene moves by its own update in both.
TEST(BenchSceneTest, WindowAndHeadlessBackendDrawTheSameFrame) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    FileUtils::Get().SetResourceRoot(SPANWISE_RESOURCE_DIR);
    BackendOptions options;
    options.width = int(BenchScene::WIDTH);
    options.height = int(BenchScene::HEIGHT);

    HeadlessBackend headless(options);
    ShowcaseApp headlessApp(true);
    ASSERT_TRUE(headless.Start(headlessApp));
    headless.StepFrames(2, 1.f / 60);
    std::vector<RecordedQuad> frame = headless.GetRecorder().GetQuads();
    ASSERT_EQ(frame.size(), size_t(BenchScene::QUADS));
    EXPECT_EQ(TextureRuns(frame), BenchScene::TEXTURE_RUNS);
    std::set<std::string> textures;
    for (const RecordedQuad& q : frame) {
        textures.insert(q.textureKey);
        Rect b = q.Bounds();
        EXPECT_TRUE(b.GetMinX() >= 0 && b.GetMinY() >= 0 && b.GetMaxX() <= BenchScene::WIDTH &&
                    b.GetMaxY() <= BenchScene::HEIGHT)
            << "a quad off the screen at " << b.GetMinX() << "," << b.GetMinY();
    }
    EXPECT_EQ(textures.size(), 2u);
    EXPECT_EQ(frame.front().textureKey, BenchScene::TEXTURE_KEY);
    // A second later the first sprite drawn has turned by the scene's rate (clockwise: y down).
    headless.StepFrames(1, 1.f);
    float turned = DegreesOf(frame.front().quad) - DegreesOf(headless.GetRecorder().GetQuads().front().quad);
    EXPECT_NEAR(std::remainder(turned, 360.f), BenchScene::DEGREES_PER_SECOND, 0.1f);
    headless.Shutdown();

    DesktopOptions desktop = TestWindowOptions();
    desktop.bench = true;
    DesktopBackend window(options, desktop);
    ShowcaseApp windowApp(true);
    bool started = window.Start(windowApp);
    SKIP_WITHOUT_DISPLAY(started);
    for (int i = 0; i < 3; ++i) {
        window.PollEvents();
        window.RunFrame(1.f / 60);
    }
    const BenchFigures& figures = window.GetBenchFigures();
    EXPECT_EQ(figures.quadsPerFrame, double(BenchScene::QUADS));
    EXPECT_EQ(figures.drawCallsPerFrame, double(BenchScene::TEXTURE_RUNS));
    EXPECT_EQ(figures.maxDrawCalls, BenchScene::TEXTURE_RUNS);
    window.Shutdown();
}

// Without its label the scene would be measured as another frame: the run stops instead.
TEST(BenchSceneTest, WithoutItsFontTheSceneDoesNotStart) {
    FileUtils::Get().SetResourceRoot(SPANWISE_TEST_DATA_DIR);  // no showcase font there
    LogCapture log;
    HeadlessBackend headless;
    ShowcaseApp app(true);
    EXPECT_FALSE(headless.Start(app));
    EXPECT_EQ(log.LevelOf("the benchmark scene needs the font showcase/font.fnt"), LogLevel::Error);
    EXPECT_EQ(Director::Get().GetRunningScene(), nullptr);
    headless.Shutdown();
    FileUtils::Get().SetResourceRoot(SPANWISE_RESOURCE_DIR);
}

}  // namespace
