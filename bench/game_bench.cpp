// Cost of the game object's per-frame update with the full manager table and an empty mode.
#include <benchmark/benchmark.h>

#include "engine/base/Log.h"
#include "engine/headless/HeadlessBackend.h"
#include "framework/core/kvGame.h"
#include "framework/core/kvGameMode.h"
#include "tests/support/HeadlessRun.h"

namespace {

class EmptyMode : public kvGameMode {};

class BenchGame : public kvGame {
public:
    BenchGame() : kvGame(nullptr) {}
    void Init() override {
        SetGameModeId(1);
        kvGame::Init();
    }
    kvGameMode* CreateGameMode(int) override { return new EmptyMode(); }
    std::string GetAndroidPackage() override { return "bench"; }
    std::string GetGameShortName() override { return "bch"; }
    std::string GetGameNameLocId() override { return "store_gamename"; }
};

// The game object on the headless harness at the backend's default size; ended with the engine
// reset when it goes.
struct Launched {
    Launched() {
        engine::SetLogToStderr(false);
        harness::RunOptions options;
        options.width = engine::BackendOptions().width;
        options.height = engine::BackendOptions().height;
        run.Start(std::make_unique<BenchGame>(), options);
    }
    BenchGame& Game() { return *static_cast<BenchGame*>(run.Game()); }

    harness::HeadlessRun run;
};

void BM_GameUpdate(benchmark::State& state) {
    Launched launched;
    BenchGame& game = launched.Game();
    engine::HeadlessBackend& backend = *launched.run.Backend();
    backend.Step(1.0f / 60.0f);  // the first switch: the empty mode is now in the scene
    if (game.GetCurGameMode() == nullptr || game._managers.size() < 20) {
        state.SkipWithError("game did not start");
    }
    for (auto _ : state) {
        game.Update(1.0f / 60.0f);
    }
    state.counters["managers"] = static_cast<double>(game._managers.size());
}
BENCHMARK(BM_GameUpdate);

// A whole headless frame: scheduler, the game's update, the scene walk and the pool drain.
void BM_HeadlessFrame(benchmark::State& state) {
    Launched launched;
    engine::HeadlessBackend& backend = *launched.run.Backend();
    backend.Step(1.0f / 60.0f);
    for (auto _ : state) {
        backend.Step(1.0f / 60.0f);
    }
}
BENCHMARK(BM_HeadlessFrame);

}  // namespace

BENCHMARK_MAIN();
