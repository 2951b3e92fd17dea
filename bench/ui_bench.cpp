// The UI toolkit on a screen of 200 layoutable nodes in the headless backend (800 x 600, turned to
// 600 x 800 and back).
// - BM_RelayoutAfterResize: one resize seen by the screen metrics and every layout re-applied
//   (the target is 1 ms at most); no frame is drawn.
// - BM_FrameWithDraggedList: one whole frame (managers, actions, drawing into the recording
//   renderer) while a finger drags a 40-line list through a vertical swipe (target 0.2 ms for the
//   UI's share; the figure includes the engine's frame).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/headless/HeadlessBackend.h"
#include "framework/core/kvGame.h"
#include "framework/core/kvGameMode.h"
#include "framework/core/kvGraphics.h"
#include "framework/ui/kvSwipes.h"
#include "framework/ui/kvUILayout.h"
#include "UIBenchScreen.h"

namespace {

struct Screen : uibench::Launched {
    std::vector<kvUILayoutableNode*> nodes;

    Screen() : Launched(800, 600) {
        game->SetGameModeId(1);
        backend->Step(1.0f / 60);
        nodes = uibench::AddLayoutableNodes(game->GetCurGameMode());
        backend->Step(1.0f / 60);
    }
};

void BM_RelayoutAfterResize(benchmark::State& state) {
    Screen screen;
    bool portrait = false;
    for (auto _ : state) {
        state.PauseTiming();
        portrait = !portrait;
        screen.backend->SetFrameSize(portrait ? 600 : 800, portrait ? 800 : 600);
        screen.backend->FlushEvents();
        state.ResumeTiming();
        kvGraphics::Get->Update(0);  // sees the change and re-applies every layout
    }
    state.counters["nodes"] = double(screen.nodes.size());
    state.counters["portrait_x"] = screen.nodes[5]->GetPositionX();
}
BENCHMARK(BM_RelayoutAfterResize)->Unit(benchmark::kMicrosecond);

void BM_FrameWithDraggedList(benchmark::State& state) {
    Screen screen;
    kvUILayoutableNode* list = kvUILayoutableNode::create("list");
    for (int i = 0; i < 40; ++i) {
        engine::Node* line = engine::Node::Create();
        line->SetContentSize(engine::Size(300, 20));
        line->SetPosition(0, -20.0f * i);
        list->AddChild(line);
    }
    list->SetPosition(250, 500);
    screen.game->GetCurGameMode()->AddChild(list);
    kvSwipe swipe;
    swipe.Init(engine::Rect(0, 0, 1, 1), list, engine::Vec2(250, 500), engine::Vec2(250, 1300), true, 0);
    screen.backend->Step(1.0f / 60);
    screen.backend->InjectTouchBegan(1, 400, 500);
    screen.backend->Step(1.0f / 60);
    float y = 500;
    int frame = 0;
    for (auto _ : state) {
        y = 100 + (frame++ % 300);  // down the window: the list follows upward
        screen.backend->InjectTouchMoved(1, 400, y);
        screen.backend->Step(1.0f / 60);
    }
    state.counters["swipe_following"] = swipe.state == KVSWIPE_ACTIVE ? 1 : 0;
    screen.backend->InjectTouchEnded(1, 400, y);
    screen.backend->Step(1.0f / 60);
}
BENCHMARK(BM_FrameWithDraggedList)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
