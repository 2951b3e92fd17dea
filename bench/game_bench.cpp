// Cost of the game object's per-frame update with the full manager table and an empty mode.
#include <benchmark/benchmark.h>

#include "engine/base/Log.h"
#include "engine/headless/HeadlessBackend.h"
#include "framework/core/kvGame.h"
#include "framework/core/kvGameMode.h"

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

void BM_GameUpdate(benchmark::State& state) {
    engine::SetLogToStderr(false);
    engine::HeadlessBackend backend;
    BenchGame game;
    backend.Start(game);
    backend.Step(1.0f / 60.0f);  // the first switch: the empty mode is now in the scene
    if (game.GetCurGameMode() == nullptr || game._managers.size() < 20) {
        state.SkipWithError("game did not start");
    }
    for (auto _ : state) {
        game.Update(1.0f / 60.0f);
    }
    state.counters["managers"] = static_cast<double>(game._managers.size());
    backend.Shutdown();
    game.Term();
}
BENCHMARK(BM_GameUpdate);

// A whole headless frame: scheduler, the game's update, the scene walk and the pool drain.
void BM_HeadlessFrame(benchmark::State& state) {
    engine::SetLogToStderr(false);
    engine::HeadlessBackend backend;
    BenchGame game;
    backend.Start(game);
    backend.Step(1.0f / 60.0f);
    for (auto _ : state) {
        backend.Step(1.0f / 60.0f);
    }
    backend.Shutdown();
    game.Term();
}
BENCHMARK(BM_HeadlessFrame);

}  // namespace

BENCHMARK_MAIN();
