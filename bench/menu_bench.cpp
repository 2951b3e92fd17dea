// The menus on the headless backend with the game's real contents: a frame of the pack list while a
// finger flings it and while it glides, and opening a pack's levels (20 tiles and their labels a
// page) together with the frame that shows them.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "BenchGame.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"
#include "engine/headless/HeadlessBackend.h"
#include "game/board/GMGame.h"
#include "game/menus/GMMainMenu.h"
#include "game/progress/SaveLegacy.h"
#include "game/SpanGame.h"

namespace {

constexpr int WIDTH = BenchGame::WIDTH;
constexpr int HEIGHT = BenchGame::HEIGHT;

// The game on the headless backend, on the main menu once it has opened.
class MenuRun : public BenchGame {
public:
    MenuRun() : BenchGame("spanwise-menu-bench") { menu = dynamic_cast<GMMainMenu*>(game->GetCurGameMode()); }
    void Touch(int phase, float x, float y) {
        if (phase == 0) backend->InjectTouchBegan(1, x, float(HEIGHT) - y);
        if (phase == 1) backend->InjectTouchMoved(1, x, float(HEIGHT) - y);
        if (phase == 2) backend->InjectTouchEnded(1, x, float(HEIGHT) - y);
    }

    GMMainMenu* menu = nullptr;
};

// The pack list shown and settled; false (reported) when the main menu never opened.
bool OpenPackList(MenuRun& run, benchmark::State& state) {
    if (run.menu == nullptr) {
        state.SkipWithError("the main menu did not open");
        return false;
    }
    run.game->UICallback("openpacklist", KVUI_BUTTON);
    for (int i = 0; i < 30; ++i) run.Frame();
    return true;
}

// One frame of a 30-frame cycle: a finger flings the list upwards in 4 frames, then it glides.
void BM_PackListFlingFrame(benchmark::State& state) {
    engine::SetLogToStderr(false);
    MenuRun run;
    if (!OpenPackList(run, state)) return;
    int frame = 0;
    for (auto _ : state) {
        const int phase = frame % 30;
        const bool down = (frame / 30) % 2 == 0;  // up the list, then back down
        const float y0 = down ? 300.0f : 900.0f, step = down ? 120.0f : -120.0f;
        if (phase == 0) run.Touch(0, 360, y0);
        if (phase >= 1 && phase <= 4) run.Touch(1, 360, y0 + step * float(phase));
        if (phase == 5) run.Touch(2, 360, y0 + step * 4);
        run.Frame();
        ++frame;
    }
    state.counters["scroll_speed"] = run.menu->GetScrollSpeed();
}
BENCHMARK(BM_PackListFlingFrame)->Unit(benchmark::kMicrosecond);

// Building a pack's page of levels (all its pages of tiles, numbers and size labels) and drawing
// the frame that shows it.
void BM_OpenPackViewInOneFrame(benchmark::State& state) {
    engine::SetLogToStderr(false);
    MenuRun run;
    if (!OpenPackList(run, state)) return;
    const int pack = int(state.range(0));
    for (auto _ : state) {
        run.menu->_SetupPack(pack, 0);
        run.Frame();
    }
}
BENCHMARK(BM_OpenPackViewInOneFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
