// The loading phase of the first game-mode switch in the headless backend: the text table and the
// fonts as contents, one step per frame. Each iteration starts a fresh game object with empty
// texture and font caches and steps frames until the first mode is in the scene.
// Counters: frames the loading takes, the first (cold) loading in ms, and the longest single
// frame of any loading phase in ms, wall clock and the main thread's CPU time (the target is 16 ms
// at most). The time per iteration is the
// loading's wall time, frames paced at 60 per second.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "BenchResources.h"
#include "engine/render/BMFont.h"
#include "engine/platform/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"
#include "engine/headless/HeadlessBackend.h"
#include "tests/support/HeadlessRun.h"
#include "framework/core/kvGame.h"
#include "framework/core/kvGameMode.h"

namespace {

using Clock = std::chrono::steady_clock;

class EmptyMode : public kvGameMode {};

class LoadingGame : public kvGame {
public:
    LoadingGame() : kvGame(nullptr) {}
    void Init() override {
        if (engine::FileUtils::Get().IsFileExist("numbers.fnt")) {
            _loc.AddSecondaryFont("numbers.fnt");
        }
        _contents.push_back(&_loc);
        SetGameModeId(1, &_contents);
        kvGame::Init();
    }
    kvGameMode* CreateGameMode(int) override { return new EmptyMode(); }
    std::string GetAndroidPackage() override { return "bench"; }
    std::string GetGameShortName() override { return "bch"; }
    std::string GetGameNameLocId() override { return "store_gamename"; }
};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The main thread's own CPU time: a frame's cost without the waits other processes impose.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

struct Figures {
    int frames = 0;
    double totalMs = 0;
    double longestMs = 0;
    double longestCpuMs = 0;
    size_t texts = 0;
    size_t fonts = 0;
    int language = 0;
};

// Each load starts cold: the run ends with the engine reset.
Figures LoadOnce() {
    Figures figures;
    harness::HeadlessRun run;
    harness::RunOptions options;
    options.width = engine::BackendOptions().width;
    options.height = engine::BackendOptions().height;
    run.Start(std::make_unique<LoadingGame>(), options);
    engine::HeadlessBackend& backend = *run.Backend();
    LoadingGame& game = *static_cast<LoadingGame*>(run.Game());
    // Frames are paced at 60 per second of real time, as on the device: the fonts' pages decode
    // on the texture loader's thread meanwhile.
    const Clock::duration period = std::chrono::microseconds(16667);
    const Clock::time_point start = Clock::now();
    Clock::time_point next = start;
    while (game.GetCurGameMode() == nullptr && figures.frames < 600) {
        std::this_thread::sleep_until(next);
        const Clock::time_point before = Clock::now();
        const double cpuBefore = ThreadCpuMs();
        backend.Step(1.0f / 60.0f);
        figures.longestCpuMs = std::max(figures.longestCpuMs, ThreadCpuMs() - cpuBefore);
        const Clock::time_point after = Clock::now();
        figures.longestMs = std::max(figures.longestMs, Ms(after - before));
        ++figures.frames;
        next = std::max(next + period, after);
    }
    figures.totalMs = Ms(Clock::now() - start);
    figures.texts = game._loc._texts.size();
    figures.language = game._loc.GetLanguage();
    for (const std::string& font : game._loc.GetFontFiles()) {
        figures.fonts += engine::BMFontCache::Get().GetFont(font) != nullptr ? 1 : 0;
    }
    return figures;
}

// Argument: 0 English, 1 French (the device language the game object reads at start).
void BM_FirstSwitchLoading(benchmark::State& state) {
    engine::SetLogToStderr(false);
    setenv("LC_ALL", state.range(0) == 0 ? "en_US.UTF-8" : "fr_FR.UTF-8", 1);
    engine::FileUtils::Get().SetResourceRoot(BenchResourceRoot());
    static bool cold = true;
    static double firstMs = 0;
    double longest = 0, longestCpu = 0;
    Figures last;
    for (auto _ : state) {
        last = LoadOnce();
        if (cold) {
            firstMs = last.totalMs;
            cold = false;
        }
        longest = std::max(longest, last.longestMs);
        longestCpu = std::max(longestCpu, last.longestCpuMs);
        state.SetIterationTime(last.totalMs / 1000.0);
    }
    if (last.texts == 0) {
        state.SkipWithError("no text table under the resources");
    }
    state.counters["frames"] = last.frames;
    state.counters["first_load_ms"] = firstMs;
    state.counters["longest_frame_ms"] = longest;
    state.counters["longest_frame_cpu_ms"] = longestCpu;
    state.counters["texts"] = double(last.texts);
    state.counters["fonts_loaded"] = double(last.fonts);
    state.counters["language"] = last.language;  // 0 English, 2 French
    unsetenv("LC_ALL");
}
BENCHMARK(BM_FirstSwitchLoading)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
