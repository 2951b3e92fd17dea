// The software renderer (the one the drawn screen tests use) painting whole 720 x 1280 game
// frames: the main menu's draws and a level's with bridges, recorded once from the running game
// and painted again each iteration, so only the rasterising is timed.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "BenchGame.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"
#include "engine/headless/HeadlessBackend.h"
#include "engine/headless/SoftwareRenderer.h"
#include "game/board/GMGame.h"
#include "game/progress/SaveLegacy.h"
#include "game/SpanGame.h"

namespace {

constexpr int WIDTH = BenchGame::WIDTH;
constexpr int HEIGHT = BenchGame::HEIGHT;

struct Draw {
    engine::Texture2D* texture;
    std::vector<engine::Quad> quads;
    engine::EBlendMode mode;
};

// Paints like the software renderer and keeps the draws of the frames it is asked to.
class RecordingSoftwareRenderer : public engine::SoftwareRenderer {
public:
    std::vector<Draw>* recordInto = nullptr;

protected:
    void _DrawQuads(engine::Texture2D* texture, const engine::Quad* quads, size_t count, engine::EBlendMode mode) override {
        engine::SoftwareRenderer::_DrawQuads(texture, quads, count, mode);
        if (recordInto) recordInto->push_back(Draw{texture, std::vector<engine::Quad>(quads, quads + count), mode});
    }
};

// The renderer comes first: the game the base class starts draws through it.
struct RecordingRenderer {
    RecordingSoftwareRenderer renderer;
};

class GameRun : private RecordingRenderer, public BenchGame {
public:
    GameRun() : BenchGame("spanwise-raster-bench", &renderer) {}
    using RecordingRenderer::renderer;
    std::vector<Draw> Record() {
        std::vector<Draw> draws;
        renderer.recordInto = &draws;
        Frame();
        renderer.recordInto = nullptr;
        return draws;
    }
    // A level of the first pack with every other move of its solution placed.
    bool OpenLevel() {
        GMGame::_id_pack = 0;
        GMGame::_id_level = 3;
        game->SetGameModeId(SpanGame::GAMEMODE_GAME);
        for (int i = 0; i < 20; ++i) Frame();
        auto* mode = dynamic_cast<GMGame*>(game->GetCurGameMode());
        if (mode == nullptr) return false;
        Grid& grid = mode->GetGrid();
        const std::vector<SolutionMove> moves = grid.GetSolutionMoves();
        if (moves.size() < 2) return false;
        for (size_t m = 0; m + 1 < moves.size(); m += 2) {
            for (int k = 0; k < moves[m].count; ++k) grid.CyclePair(grid.GetIsland(moves[m].from), grid.GetIsland(moves[m].to));
        }
        mode->GetRenderer().SetupNode(grid, false);
        for (int i = 0; i < 20; ++i) Frame();
        return true;
    }
};

void Paint(benchmark::State& state, GameRun& run, const std::vector<Draw>& draws) {
    const engine::AffineTransform designToPixel = run.renderer.GetDesignToPixel();
    size_t quads = 0;
    for (const Draw& d : draws) quads += d.quads.size();
    for (auto _ : state) {
        run.renderer.BeginFrame(engine::Color4F(0, 0, 0, 1), engine::Size(WIDTH, HEIGHT), designToPixel);
        for (const Draw& d : draws) run.renderer.DrawQuads(d.texture, d.quads.data(), d.quads.size(), d.mode);
        run.renderer.EndFrame();
        benchmark::DoNotOptimize(run.renderer.GetFramePixels().data());
    }
    state.counters["quads"] = double(quads);
    state.counters["Mpixels/s"] = benchmark::Counter(double(WIDTH) * HEIGHT * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SoftwareFrameMainMenu(benchmark::State& state) {
    GameRun run;
    if (run.game->GetCurGameMode() == nullptr) {
        state.SkipWithError("the main menu did not open");
        return;
    }
    for (int i = 0; i < 30; ++i) run.Frame();
    Paint(state, run, run.Record());
}
BENCHMARK(BM_SoftwareFrameMainMenu)->Unit(benchmark::kMillisecond);

void BM_SoftwareFrameLevel(benchmark::State& state) {
    GameRun run;
    if (run.game->GetCurGameMode() == nullptr || !run.OpenLevel()) {
        state.SkipWithError("the level did not open");
        return;
    }
    Paint(state, run, run.Record());
}
BENCHMARK(BM_SoftwareFrameLevel)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
