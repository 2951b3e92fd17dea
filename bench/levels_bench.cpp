// Level files: reading the whole catalogue at start-up, checking every shipped level, and
// regenerating the catalogue.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchResources.h"
#include "engine/platform/FileUtils.h"
#include "engine/base/Log.h"
#include "game/progress/Packs.h"
#include "game/model/RandomPuzzle.h"
#include "tools/levelgen/Catalogue.h"
#include "game/model/PackTable.h"

namespace {

const std::string kResources = BenchResourceRoot() + "/";

// What the game does once at start-up: every pack reads its level file.
void BM_ReadAllPackFiles(benchmark::State& state) {
    engine::SetLogToStderr(false);
    auto& files = engine::FileUtils::Get();
    files.SetSearchPaths({kResources});
    int levels = 0;
    for (auto _ : state) {
        Packs::Init();
        levels = 0;
        for (const auto& p : Packs::_packs) levels += static_cast<int>(p->levels.size());
        Packs::Term();
    }
    state.counters["levels"] = levels;
    if (levels != 1240) state.SkipWithError("the catalogue did not load whole");
}
BENCHMARK(BM_ReadAllPackFiles)->Unit(benchmark::kMillisecond);

// The checker over the shipped files, on one thread and on six.
void BM_CheckShippedLevels(benchmark::State& state) {
    engine::SetLogToStderr(false);
    FILE* sink = std::fopen("/dev/null", "w");
    int result = 0;
    const int threads = static_cast<int>(state.range(0));
    for (auto _ : state) result = levelgen::CheckCatalogue(kResources + "packs", threads, sink);
    if (sink) std::fclose(sink);
    if (result != 0) state.SkipWithError("the shipped level files fail the check");
}
BENCHMARK(BM_CheckShippedLevels)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole catalogue from its seed, on six threads, into a scratch folder.
void BM_GenerateCatalogue(benchmark::State& state) {
    engine::SetLogToStderr(false);
    char dir[] = "/tmp/spanwise-levels-bench-XXXXXX";
    if (!mkdtemp(dir)) {
        state.SkipWithError("no scratch folder");
        return;
    }
    levelgen::GenerateOptions options;
    options.threads = static_cast<int>(state.range(0));
    options.outDir = dir;
    options.verbose = false;
    int result = 0;
    for (auto _ : state) result = levelgen::GenerateCatalogue(options);
    if (std::system(("rm -rf '" + std::string(dir) + "'").c_str()) != 0) state.SkipWithError("scratch folder left");
    if (result != 0) state.SkipWithError("generation failed");
}
BENCHMARK(BM_GenerateCatalogue)->Arg(6)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// One accepted 12 x 15 level, grown as the catalogue grows them (its parameters and seeds, tries
// in turn until one is accepted): pack 9 (2 bridges, 4 directions) and pack 15 (3 bridges, 8
// directions), their last size. The time is per accepted level, the tries it took included.
void BM_GenerateLevel(benchmark::State& state) {
    engine::SetLogToStderr(false);
    const int pack = static_cast<int>(state.range(0));
    const int sizeIndex = PackTable::Get(pack).nbSizes - 1;
    long tries = 0, accepted = 0;
    for (auto _ : state) {
        levelgen::Candidate c;
        while (!levelgen::GrowAccepted(levelgen::BlockParams(20240611, pack, sizeIndex, tries++), 60, c)) {
        }
        ++accepted;
    }
    state.counters["tries_per_level"] = accepted > 0 ? double(tries) / double(accepted) : 0;
}
BENCHMARK(BM_GenerateLevel)->Arg(9)->Arg(15)->Unit(benchmark::kMillisecond);

// One 12 x 15 puzzle as the game's "Random puzzle" makes it (RandomPuzzle::Make: grown, finished
// by the hint solver, proved unique by the complete solver), a new seed each time. Arguments:
// bridges, directions, difficulty (0 easy, 1 medium, 2 hard).
void BM_RandomPuzzle(benchmark::State& state) {
    engine::SetLogToStderr(false);
    PuzzleRequest r;
    r.w = 12;
    r.h = 15;
    r.maxBridges = int(state.range(0));
    r.nbDirections = int(state.range(1));
    r.difficulty = EPuzzleDifficulty(state.range(2));
    long tries = 0, made = 0;
    double grades = 0, worst = 0;
    for (auto _ : state) {
        MadePuzzle out;
        const auto start = std::chrono::steady_clock::now();
        if (!RandomPuzzle::Make(r, out)) state.SkipWithError("no puzzle");
        worst = std::max(worst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        tries += out.tries;
        grades += out.grade;
        ++made;
        ++r.seed;
    }
    state.counters["tries_per_puzzle"] = made > 0 ? double(tries) / double(made) : 0;
    state.counters["hint_grade"] = made > 0 ? grades / double(made) : 0;
    state.counters["slowest_ms"] = worst;
}
BENCHMARK(BM_RandomPuzzle)
    ->ArgsProduct({{2, 3}, {4, 8}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
