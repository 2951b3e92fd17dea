// Per-call cost of the model's queries on a large level: 12 x 15 cells, 3 bridges, 8 directions.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "BenchResources.h"
#include "engine/base/Log.h"
#include "framework/core/kvMath.h"
#include "game/model/Grid.h"
#include "game/model/PuzzleId.h"
#include "game/model/kvRandom.h"

// Counts heap allocations so that each benchmark can report how many a query makes.
static std::atomic<long long> gAllocations{0};

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"  // malloc and free pair up here
#endif
void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Allocations per iteration, counted over the timed loop.
class AllocationCounter {
public:
    explicit AllocationCounter(benchmark::State& state) : _state(state), _start(gAllocations.load()) {}
    ~AllocationCounter() {
        const double iterations = static_cast<double>(_state.iterations());
        if (iterations > 0) _state.counters["allocs/call"] = static_cast<double>(gAllocations.load() - _start) / iterations;
    }

private:
    benchmark::State& _state;
    long long _start;
};

struct Level {
    LevelConfig config{XY(12, 15), 3, 8};
    std::vector<int> solution;  // groups of five
    int islands = 0;
};

// Grows a connected level from one island: each new bridge leaves an existing island, crosses no
// bridge and passes over no island.
Level MakeLevel(int wantedIslands) {
    Level level;
    const int w = level.config.size.x, h = level.config.size.y;
    std::vector<int> cell(w * h, 0);  // 0 water, 1 island, 2 under a bridge
    std::vector<XY> islands;
    struct Seg { XY a, b; };
    std::vector<Seg> segs;
    kvRandom rng(12345u);
    const XY first(static_cast<int>(rng.ExtractNumber() % w), static_cast<int>(rng.ExtractNumber() % h));
    cell[first.x + first.y * w] = 1;
    islands.push_back(first);
    for (int tries = 0; tries < 200000 && static_cast<int>(islands.size()) < wantedIslands; ++tries) {
        const XY a = islands[rng.ExtractNumber() % islands.size()];
        const XY d = level.config.DirFromIndex(static_cast<int>(rng.ExtractNumber() % 8));
        const int len = 2 + static_cast<int>(rng.ExtractNumber() % 2);
        bool ok = true;
        XY b = a;
        for (int s = 1; s <= len && ok; ++s) {
            b = a + XY(d.x * s, d.y * s);
            if (b.x < 0 || b.y < 0 || b.x >= w || b.y >= h) ok = false;
            else if (s < len && cell[b.x + b.y * w] != 0) ok = false;
            else if (s == len && cell[b.x + b.y * w] == 2) ok = false;
        }
        if (!ok) continue;
        for (const Seg& s : segs) {
            if (s.a == a || s.b == a || s.a == b || s.b == b) {
                if ((s.a == a && s.b == b) || (s.a == b && s.b == a)) ok = false;
                continue;
            }
            if (kvMath::SegmentsIntersection(a.ToVector2(), b.ToVector2(), s.a.ToVector2(), s.b.ToVector2())) ok = false;
        }
        if (!ok) continue;
        for (int s = 1; s < len; ++s) cell[a.x + d.x * s + (a.y + d.y * s) * w] = 2;
        if (cell[b.x + b.y * w] == 0) {
            cell[b.x + b.y * w] = 1;
            islands.push_back(b);
        }
        segs.push_back({a, b});
        level.solution.insert(level.solution.end(), {a.x, a.y, b.x, b.y, 1 + static_cast<int>(rng.ExtractNumber() % 3)});
    }
    level.islands = static_cast<int>(islands.size());
    return level;
}

const Level& TheLevel() {
    static const Level level = MakeLevel(60);
    return level;
}

// Lays every k-th solution bridge (all of them for k = 1) as the player would.
void LayPart(Grid& grid, int every) {
    const std::vector<int>& v = TheLevel().solution;
    for (size_t i = 0, n = 0; i + 4 < v.size(); i += 5, ++n) {
        if (n % every) continue;
        Island* a = grid.GetIsland(XY(v[i], v[i + 1]));
        Island* b = grid.GetIsland(XY(v[i + 2], v[i + 3]));
        for (int c = 0; c < v[i + 4]; ++c) grid.CyclePair(a, b);
    }
}

void Setup(Grid& grid, int every) {
    engine::SetLogToStderr(false);
    grid.ManualInit(TheLevel().config, TheLevel().solution);
    if (every > 0) LayPart(grid, every);
}

void BM_ResolveOneStepHint(benchmark::State& state) {
    Grid grid;
    Setup(grid, static_cast<int>(state.range(0)));
    std::vector<XY> cells;
    cells.reserve(16);
    bool solved = false;
    grid.ResolveOneStep(solved, &cells);  // the scratch grid is made once per grid
    {
        AllocationCounter count(state);
        for (auto _ : state) benchmark::DoNotOptimize(grid.ResolveOneStep(solved, &cells));
    }
    state.counters["islands"] = TheLevel().islands;
}
BENCHMARK(BM_ResolveOneStepHint)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);


void BM_FindSmallestIsolatedIsland(benchmark::State& state) {
    Grid grid;
    Setup(grid, static_cast<int>(state.range(0)));
    std::vector<Island*> out;
    out.reserve(64);
    grid.FindSmallestIsolatedIsland(out);
    AllocationCounter count(state);
    for (auto _ : state) benchmark::DoNotOptimize(grid.FindSmallestIsolatedIsland(out));
}
BENCHMARK(BM_FindSmallestIsolatedIsland)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_GetConnectionPossibility(benchmark::State& state) {
    Grid grid;
    Setup(grid, 2);
    // Every island with the first island in each of its directions.
    std::vector<std::pair<const Island*, const Island*>> pairs;
    for (int i = 0; i < grid.GetNbCells(); ++i) {
        const Island* a = grid.GetIsland(i);
        if (a->value <= 0) continue;
        for (int l = 0; l < 8; ++l) {
            const Island* b = grid.FindFirstExistingIslandInDirection(a->pos, grid.GetConfig().DirFromIndex(l));
            if (b) pairs.emplace_back(a, b);
        }
    }
    size_t k = 0;
    AllocationCounter count(state);
    for (auto _ : state) {
        const auto& p = pairs[k++ % pairs.size()];
        benchmark::DoNotOptimize(grid.GetConnectionPossibility(p.first, p.second, true));
    }
    state.counters["pairs"] = static_cast<double>(pairs.size());
}
BENCHMARK(BM_GetConnectionPossibility)->Unit(benchmark::kMicrosecond);

void BM_IsCompleted(benchmark::State& state) {
    Grid grid;
    Setup(grid, 1);
    if (!grid.IsCompleted()) state.SkipWithError("the laid solution should complete the level");
    AllocationCounter count(state);
    for (auto _ : state) benchmark::DoNotOptimize(grid.IsCompleted());
}
BENCHMARK(BM_IsCompleted)->Unit(benchmark::kMicrosecond);

// The shipped 12 x 15 levels of pack 15 (3 bridges, 8 directions), from its 81st level on.
std::vector<Grid> ShippedLargestLevels() {
    std::vector<Grid> levels;
    std::ifstream file(BenchResourceRoot() + "/packs/15");
    std::string line;
    const LevelConfig config(XY(12, 15), 3, 8);
    for (int n = 0; std::getline(file, line); ++n) {
        if (n < 80) continue;
        std::vector<int> values;
        std::stringstream fields(line);
        std::string field;
        while (std::getline(fields, field, ',')) {
            if (!field.empty()) values.push_back(std::atoi(field.c_str()));
        }
        levels.emplace_back();
        levels.back().ManualInit(config, values);
    }
    return levels;
}

// The tutorial's demonstration on real levels: steps applied from the empty board until every
// island holds its number, one shipped 12 x 15 level per iteration in turn; the time is per level.
void BM_ResolveOneStepApplyToTheEnd(benchmark::State& state) {
    engine::SetLogToStderr(false);
    std::vector<Grid> levels = ShippedLargestLevels();
    if (levels.empty()) {
        state.SkipWithError("no level file packs/15");
        return;
    }
    long long steps = 0, solvedLevels = 0, runs = 0;
    size_t k = 0;
    for (auto _ : state) {
        Grid& grid = levels[k++ % levels.size()];
        grid.ClearBridges(false);
        bool solved = false;
        while (grid.ResolveOneStep(solved, nullptr)) ++steps;
        solvedLevels += solved ? 1 : 0;
        ++runs;
    }
    if (runs > 0 && solvedLevels != runs) state.SkipWithError("a shipped level was not solved to the end");
    state.counters["steps"] = runs > 0 ? double(steps) / double(runs) : 0;
    state.counters["levels"] = double(levels.size());
}
BENCHMARK(BM_ResolveOneStepApplyToTheEnd)->Unit(benchmark::kMicrosecond);

// The shipped 12 x 15 levels (the last size of the 3-bridge, 8-direction pack 15): a hint asked at
// every position met while the demonstration solves each of them from the empty board.
std::vector<Grid> RealPositions() {
    std::vector<Grid> positions;
    for (Grid& grid : ShippedLargestLevels()) {
        bool solved = false;
        for (int step = 0; step < 400; ++step) {
            positions.push_back(grid);
            if (!grid.ResolveOneStep(solved, nullptr)) break;
        }
    }
    return positions;
}

// The slowest position's step, each the best of a few runs so that the machine's other load does
// not count as the model's.
template <typename Step>
double WorstMicros(std::vector<Grid>& positions, Step step) {
    double worst = 0;
    for (Grid& grid : positions) {
        double best = 1e9;
        for (int run = 0; run < 5; ++run) {
            const auto start = std::chrono::steady_clock::now();
            step(grid);
            const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
            if (run > 0 && took.count() < best) best = took.count();
        }
        if (best > worst) worst = best;
    }
    return worst;
}

void BM_ResolveOneStepHintShippedLevels(benchmark::State& state) {
    engine::SetLogToStderr(false);
    std::vector<Grid> positions = RealPositions();
    if (positions.empty()) {
        state.SkipWithError("no level file packs/15");
        return;
    }
    std::vector<XY> cells;
    cells.reserve(16);
    bool solved = false;
    const double worst = WorstMicros(positions, [&](Grid& grid) { grid.ResolveOneStep(solved, &cells); });
    size_t k = 0;
    {
        AllocationCounter count(state);
        for (auto _ : state) benchmark::DoNotOptimize(positions[k++ % positions.size()].ResolveOneStep(solved, &cells));
    }
    state.counters["positions"] = static_cast<double>(positions.size());
    state.counters["worst_us"] = worst;
}
BENCHMARK(BM_ResolveOneStepHintShippedLevels)->Unit(benchmark::kMicrosecond);

// The full hint solver's step over the positions: the mean, the slowest, and the slowest first step
// of a level (which builds the solver's pairs and crossings).
void MeasureFindHint(benchmark::State& state, std::vector<Grid>& positions) {
    HintStep step;
    bool solved = false;
    // The first hint of a level also builds the solver's pairs and crossings: a fresh copy each
    // time, the best of a few.
    double firstWorst = 0;
    for (const Grid& grid : positions) {
        double best = 1e9;
        for (int run = 0; run < 5; ++run) {
            Grid fresh(grid);
            const auto start = std::chrono::steady_clock::now();
            fresh.FindHint(solved, step);
            const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
            best = std::min(best, took.count());
        }
        firstWorst = std::max(firstWorst, best);
    }
    const double worst = WorstMicros(positions, [&](Grid& grid) { grid.FindHint(solved, step); });
    size_t k = 0;
    for (auto _ : state) benchmark::DoNotOptimize(positions[k++ % positions.size()].FindHint(solved, step));
    state.counters["positions"] = static_cast<double>(positions.size());
    state.counters["worst_us"] = worst;
    state.counters["first_worst_us"] = firstWorst;
}

// The full hint solver, one step at every position of the same runs: the play mode's hint.
void BM_FindHintShippedLevels(benchmark::State& state) {
    engine::SetLogToStderr(false);
    std::vector<Grid> positions = RealPositions();
    if (positions.empty()) {
        state.SkipWithError("no level file packs/15");
        return;
    }
    MeasureFindHint(state, positions);
}
BENCHMARK(BM_FindHintShippedLevels)->Unit(benchmark::kMicrosecond);

// 12 x 15 puzzles of the collection's generator (sgt-bridges --generate 12x15m2d2 and m3) that the
// classic rules cannot finish: a step at every position of the full hint solver's own run.
std::vector<Grid> CollectionPositions() {
    const char* const ids[] = {
        "12x15m3:3b4a3b3a1h1a2a5a3a5h5d5a4e5a4d6b6j3b6e1h4a6r4b6a6j1g1f8a8e2g4d3b6a5d2b3d2",
        "12x15m3:2j3a5a7e2f5a4c1f1a2a8a6d3a5a4l3j5a3g4b5a6c5a4d1b5i53l5a2a6b4a1n6a3a4a1a2a43g5a3a",
        "12x15m2:3b4d5a4c2f1a1j2c3c2b4a5zg4a4zm3b4z2e2b2e4a4e3b2",
        "12x15m2:3d3a3b2b3b2n1c2a4c5d2d1b2b4a54zzj3a6c3c5i5m1j4j3",
    };
    std::vector<Grid> positions;
    for (const char* id : ids) {
        PuzzleBoard parsed;
        std::string error;
        if (!ParsePuzzleId(id, parsed, error)) continue;
        Grid grid;
        grid.ManualInit(parsed.config, parsed.solution);
        for (int step = 0; step < 400; ++step) {
            positions.push_back(grid);
            bool solved = false;
            HintStep hint;
            if (!grid.FindHint(solved, hint)) break;
            grid.ApplyHint(hint);
        }
    }
    return positions;
}

void BM_FindHintCollectionPuzzles(benchmark::State& state) {
    std::vector<Grid> positions = CollectionPositions();
    MeasureFindHint(state, positions);
}
BENCHMARK(BM_FindHintCollectionPuzzles)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
