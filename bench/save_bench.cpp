// The progress record of a full catalogue (18 packs, 1,240 level bytes): writing and reading the
// key-value records in memory, and the whole SaveGame with its atomic file write, in a memory
// folder and with the flush to disk.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BenchResources.h"
#include "engine/platform/FileUtils.h"
#include "engine/base/Log.h"
#include "framework/online/kvGPG.h"
#include "framework/save/kvSaveLegacy.h"
#include "game/progress/Packs.h"
#include "game/progress/SaveLegacy.h"

namespace {

struct Setup {
    std::string dir;
    Setup() {
        engine::SetLogToStderr(false);
        char tmpl[] = "/tmp/spanwise-save-bench-XXXXXX";
        dir = std::string(mkdtemp(tmpl)) + "/";
        auto& fu = engine::FileUtils::Get();
        fu.SetSearchPaths({BenchResourceRoot() + "/"});
        fu.SetWritablePath(dir);
        Packs::Init();
    }
    ~Setup() {
        Packs::Term();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

Setup& Env() {
    static Setup setup;
    return setup;
}

void FillRecord(SaveLegacy& s) {
    for (size_t id = 0; id < s.levelStates.size(); ++id)
        for (size_t l = 0; l < s.levelStates[id].size(); ++l) s.levelStates[id][l] = uint8_t((id + l) % 3);
    s.playTime = 12345.5f;
    s.adsData.currentDay = 200;
    s.adsData.interstitialsViewedToday = 3;
}

// SaveGame's work without the disk: the records scrambled into the byte vector.
void BM_SaveGameRecords(benchmark::State& state) {
    Env();
    SaveLegacy s;
    FillRecord(s);
    std::vector<uint8_t> bytes;
    for (auto _ : state) {
        kvSaveRWWrapperVectorLegacy stream(bytes);
        s.WriteTo(&stream);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_SaveGameRecords);

void BM_LoadGameFromBytes(benchmark::State& state) {
    Env();
    SaveLegacy s;
    FillRecord(s);
    std::vector<uint8_t> bytes;
    kvSaveRWWrapperVectorLegacy stream(bytes);
    s.WriteTo(&stream);
    SaveLegacy back;
    for (auto _ : state) {
        back.LoadGame(&stream);
        benchmark::DoNotOptimize(back.levelStates.data());
    }
}
BENCHMARK(BM_LoadGameFromBytes);

void BM_LoadGameFromFile(benchmark::State& state) {
    Env();
    SaveLegacy s;
    FillRecord(s);
    s.SaveGame();
    SaveLegacy back;
    for (auto _ : state) {
        back.LoadGame();
        benchmark::DoNotOptimize(back.levelStates.data());
    }
}
BENCHMARK(BM_LoadGameFromFile);

// The whole SaveGame (records, cloud hand-over, temporary file and rename) in a memory-backed
// folder, where the flushes have no disk to wait for: SaveGame's cost without the disk flush.
void BM_SaveGameInMemoryFolder(benchmark::State& state) {
    Env();
    char tmpl[] = "/dev/shm/spanwise-save-bench-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) {
        state.SkipWithError("no /dev/shm");
        return;
    }
    auto& fu = engine::FileUtils::Get();
    fu.SetWritablePath(tmpl);
    kvGPG gpg;
    SaveLegacy s;
    FillRecord(s);
    for (auto _ : state) s.SaveGame();
    fu.SetWritablePath(Env().dir);
    std::error_code ec;
    std::filesystem::remove_all(tmpl, ec);
}
BENCHMARK(BM_SaveGameInMemoryFolder)->Unit(benchmark::kMicrosecond);

// The whole SaveGame: records, temporary file, fsync, rename and folder fsync.
void BM_SaveGameWithDiskFlush(benchmark::State& state) {
    Env();
    SaveLegacy s;
    FillRecord(s);
    for (auto _ : state) s.SaveGame();
}
BENCHMARK(BM_SaveGameWithDiskFlush)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
