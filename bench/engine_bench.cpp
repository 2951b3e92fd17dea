// Engine core costs: the sprite benchmark scene (samples/benchscene, the scene the desktop
// benchmark draws) walked alone and as a whole frame, and one action-manager step with 1,000
// running actions.
#include <benchmark/benchmark.h>

#include "BenchResources.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInterval.h"
#include "engine/platform/Director.h"
#include "engine/platform/FreshStart.h"
#include "engine/platform/FileUtils.h"
#include "engine/base/Log.h"
#include "samples/benchscene/BenchScene.h"

namespace {

using namespace engine;

// Draws nothing, and counts the runs of quads sharing a texture and blend mode: the draw calls a
// batching renderer (the desktop's) would make for the frame.
class RunCountingRenderer : public NullRenderer {
public:
    int GetTextureRuns() const { return _runs; }

protected:
    void _BeginFrame(const Color4F&, const Size&, const AffineTransform&) override {
        _runs = 0;
        _last = nullptr;
    }
    void _DrawQuads(Texture2D* texture, const Quad*, size_t, EBlendMode mode) override {
        if (_runs == 0 || texture != _last || mode != _lastMode) ++_runs;
        _last = texture;
        _lastMode = mode;
    }

private:
    int _runs = 0;
    Texture2D* _last = nullptr;
    EBlendMode _lastMode = EBlendMode::ALPHA;
};

// The benchmark scene running in the director at its design size, drawn into `renderer`; false
// (the benchmark marked as failed) when it could not be built or does not draw what it should.
bool StartBenchScene(benchmark::State& state, Renderer& renderer) {
    SetLogToStderr(false);
    FileUtils::Get().SetResourceRoot(BenchResourceRoot());
    Director& d = Director::Get();
    d.Reset();
    View* view = View::Create("bench", Size(BenchScene::WIDTH, BenchScene::HEIGHT));
    view->SetDesignResolutionSize(BenchScene::WIDTH, BenchScene::HEIGHT, EResolutionPolicy::SHOW_ALL);
    d.SetView(view);
    d.SetRenderer(&renderer);
    BenchScene* scene = BenchScene::Create();
    if (!scene) {
        state.SkipWithError("the benchmark scene could not be built (its font is missing)");
        return false;
    }
    d.RunWithScene(scene);
    d.DrawScene(1.f / 60.f);
    if (renderer.GetFrameStats().quads != uint64_t(BenchScene::QUADS)) {
        state.SkipWithError("the benchmark scene did not draw its quads");
        return false;
    }
    return true;
}

void ReportFrame(benchmark::State& state, const RunCountingRenderer& renderer) {
    state.counters["quads"] = double(renderer.GetFrameStats().quads);
    state.counters["submissions"] = double(renderer.GetFrameStats().drawCalls);
    state.counters["textureRuns"] = double(renderer.GetTextureRuns());
}

// The scene walk alone: every node visited, its quads built and submitted, over transforms that
// stay as they are.
void BM_BenchSceneWalk(benchmark::State& state) {
    RunCountingRenderer renderer;
    if (StartBenchScene(state, renderer)) {
        Director& d = Director::Get();
        for (auto _ : state) {
            renderer.BeginFrame(Color4F(), Size(BenchScene::WIDTH, BenchScene::HEIGHT), AffineTransform::IDENTITY);
            d.GetRunningScene()->Visit(renderer, AffineTransform::IDENTITY);
            renderer.EndFrame();
        }
        ReportFrame(state, renderer);
    }
    FreshStart();
}
BENCHMARK(BM_BenchSceneWalk);

// A whole frame as the desktop benchmark times it, without the GPU: the scheduler's update (every
// sprite turns), the walk recomputing the changed transforms, the submission.
void BM_BenchSceneFrame(benchmark::State& state) {
    RunCountingRenderer renderer;
    if (StartBenchScene(state, renderer)) {
        Director& d = Director::Get();
        for (auto _ : state) d.DrawScene(1.f / 60.f);
        ReportFrame(state, renderer);
    }
    FreshStart();
}
BENCHMARK(BM_BenchSceneFrame);

void BM_ActionUpdate1000(benchmark::State& state) {
    SetLogToStderr(false);
    Director& d = Director::Get();
    d.Reset();
    d.SetView(View::Create("bench", Size(960, 640)));
    Scene* scene = Scene::Create();
    d.RunWithScene(scene);
    for (int i = 0; i < 1000; ++i) {
        Node* n = Node::Create();
        scene->AddChild(n);
        ActionInterval* a;
        switch (i % 4) {
            case 0: a = MoveBy::Create(1, Vec2(10, 0)); break;
            case 1: a = EaseSineInOut::Create(ScaleTo::Create(1, 2)); break;
            case 2: a = Sequence::Create(FadeOut::Create(0.5f), FadeIn::Create(0.5f)); break;
            default: a = RotateBy::Create(1, 90); break;
        }
        n->RunAction(RepeatForever::Create(a));
    }
    AutoreleasePool::Get().Drain();
    ActionManager& am = d.GetActionManager();
    for (auto _ : state) am.Update(1.f / 60.f);
    state.counters["actions"] = double(am.GetNumberOfRunningActions());
    d.Reset();
}
BENCHMARK(BM_ActionUpdate1000);

}  // namespace

BENCHMARK_MAIN();
