// The board on the largest level (12 x 15, 8 directions, 3 bridges per pair), headless: a frame
// while a finger drags across it with the preview and the highlights up, a bridge toggle with
// its redraw and the closed-off group search, and the draw calls a frame makes (runs of quads
// with one texture and blend mode, as the GL batcher joins them).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchResources.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/headless/HeadlessBackend.h"
#include "framework/core/kvGame.h"
#include "game/board/GMGame.h"
#include "tests/support/HeadlessRun.h"
#include "game/progress/Packs.h"
#include "game/progress/SaveLegacy.h"

namespace {

constexpr int PACK = 15;   // Extreme, sizes up to 12 x 15
constexpr int LEVEL = 99;  // its last size

class BenchGame : public kvGame {
public:
    BenchGame() : kvGame(nullptr) {}
    void Init() override {
        SetGameModeId(2);
        kvGame::Init();
    }
    kvGameMode* CreateGameMode(int id) override {
        if (id == 2) return new GMGame();
        return new kvGameMode();
    }
    std::string GetAndroidPackage() override { return "bench"; }
    std::string GetGameShortName() override { return "bch"; }
    std::string GetGameNameLocId() override { return "store_gamename"; }
};

// The island frames from the game's sheet when it is there, else six frames of one texture, as
// a sheet would hold them.
void AddIslandFrames() {
    engine::SpriteFrameCache& frames = engine::SpriteFrameCache::Get();
    if (frames.AddSpriteFramesWithFile("1_0.plist") && frames.HasSpriteFrame("img/island_normal.png")) return;
    const int side = 64;
    std::vector<uint8_t> pixels(size_t(side) * 6 * side * 4, 200);
    auto* texture = new engine::Texture2D(std::move(pixels), side * 6, side, false);
    const char* names[] = {"img/island_normal.png",      "img/island_good.png",      "img/island_bad.png",
                           "img/island_normal_octo.png", "img/island_good_octo.png", "img/island_bad_octo.png"};
    for (int i = 0; i < 6; ++i) {
        frames.AddSpriteFrame(engine::SpriteFrame::Create(texture, engine::Rect(float(i * side), 0, side, side)), names[i]);
    }
    texture->Release();
}

// The play mode on the headless harness, ended with the engine reset.
struct Board {
    std::unique_ptr<SaveLegacy> save;
    harness::HeadlessRun run;
    engine::HeadlessBackend* backend = nullptr;
    GMGame* mode = nullptr;

    bool Start() {
        engine::SetLogToStderr(false);
        engine::FileUtils::Get().SetResourceRoot(BenchResourceRoot());
        Packs::Init();
        save = std::make_unique<SaveLegacy>();
        GMGame::_id_pack = PACK;
        GMGame::_id_level = LEVEL;
        harness::RunOptions options;
        options.width = 720;
        options.height = 1280;
        if (!run.Start(std::make_unique<BenchGame>(), options)) return false;
        backend = run.Backend();
        AddIslandFrames();
        for (int i = 0; i < 3; ++i) backend->Step(1.0f / 60.0f);
        mode = dynamic_cast<GMGame*>(run.Game()->GetCurGameMode());
        // Without its level file the pack still gives the size, over an empty board.
        return mode != nullptr && mode->GetGrid().GetConfig().size == XY(12, 15) &&
               !mode->GetGrid().GetSolutionMoves().empty();
    }
    ~Board() {
        run.Stop();
        save.reset();
        Packs::Term();
    }
    // Half of the solution placed, so the picture holds bridges, good and normal islands, and a hint.
    void HalfSolve() {
        Grid& grid = mode->GetGrid();
        const std::vector<SolutionMove> moves = grid.GetSolutionMoves();
        for (size_t m = 0; m < moves.size(); m += 2) {
            for (int k = 0; k < moves[m].count; ++k) {
                grid.CyclePair(grid.GetIsland(moves[m].from), grid.GetIsland(moves[m].to));
            }
        }
        mode->GetRenderer().SetupNode(grid, false);
        mode->UICallback("hint");
    }
    engine::Vec2 At(XY cell) {
        GridRenderer& r = mode->GetRenderer();
        return r.GetRootNode()->ConvertToWorldSpace(r.GetPositionFromIsland(cell.x, cell.y));
    }
    XY FirstIsland() {
        Grid& grid = mode->GetGrid();
        for (int i = 0; i < grid.GetNbCells(); ++i) {
            if (grid.GetIsland(i)->IsIsland()) return grid.GetIsland(i)->pos;
        }
        return XY();
    }
};

// Runs of quads that share a texture and blend mode: what one GPU draw call covers.
int DrawCalls(const engine::RecordingRenderer& recorder) {
    int runs = 0;
    const engine::RecordedQuad* last = nullptr;
    for (const engine::RecordedQuad& quad : recorder.GetQuads()) {
        if (last == nullptr || quad.texture != last->texture || quad.blend != last->blend) ++runs;
        last = &quad;
    }
    return runs;
}

void BM_FrameWhileDragging(benchmark::State& state) {
    Board board;
    if (!board.Start()) {
        state.SkipWithError("largest level did not start");
        return;
    }
    board.HalfSolve();
    const XY from = board.FirstIsland();
    const engine::Vec2 start = board.At(from);
    const float height = 1280;
    board.backend->InjectTouchBegan(1, start.x, height - start.y);
    board.backend->Step(1.0f / 60.0f);
    // The finger swings round the island, so that the preview changes direction every frame.
    const engine::Vec2 offsets[] = {{60, 0}, {60, 60}, {0, 60}, {-60, 60}, {-60, 0}, {-60, -60}, {0, -60}, {60, -60}};
    size_t k = 0;
    for (auto _ : state) {
        const engine::Vec2 p = start + offsets[k++ % 8];
        board.backend->InjectTouchMoved(1, p.x, height - p.y);
        board.backend->Step(1.0f / 60.0f);
    }
    state.counters["draw_calls"] = DrawCalls(board.backend->GetRecorder());
    state.counters["quads"] = double(board.backend->GetRecorder().GetQuads().size());
    board.backend->InjectTouchEnded(1, start.x, height - start.y);
    board.backend->Step(1.0f / 60.0f);
}
BENCHMARK(BM_FrameWhileDragging)->Unit(benchmark::kMillisecond);

// One toggle through the undo button's path: cycle the pair, redraw both islands, clear the
// hints, search the smallest closed-off group and highlight it.
void BM_ToggleWithRedrawAndGroupSearch(benchmark::State& state) {
    Board board;
    if (!board.Start()) {
        state.SkipWithError("largest level did not start");
        return;
    }
    board.HalfSolve();
    // One real toggle by a drag, so that undo and redo have something to walk.
    Grid& grid = board.mode->GetGrid();
    const Island* a = nullptr;
    const Island* b = nullptr;
    for (const SolutionMove& move : grid.GetSolutionMoves()) {
        a = grid.GetIsland(move.from);
        b = grid.GetIsland(move.to);
        if (a->GetBridgeWithGivenIsland(*b, true) == nullptr) break;
        a = b = nullptr;
    }
    if (a == nullptr) {
        state.SkipWithError("no free pair");
        return;
    }
    const engine::Vec2 pa = board.At(a->pos), pb = board.At(b->pos);
    board.backend->InjectTouchBegan(1, pa.x, 1280 - pa.y);
    board.backend->Step(1.0f / 60.0f);
    board.backend->InjectTouchMoved(1, pb.x, 1280 - pb.y);
    board.backend->Step(1.0f / 60.0f);
    board.backend->InjectTouchEnded(1, pb.x, 1280 - pb.y);
    board.backend->Step(1.0f / 60.0f);
    board.backend->Step(1.0f / 60.0f);
    if (board.mode->GetUndoCount() != 1) {
        state.SkipWithError("the drag did not toggle");
        return;
    }
    bool undo = true;
    for (auto _ : state) {
        board.mode->UICallback(undo ? "undo" : "redo");
        undo = !undo;
    }
    state.counters["islands"] = double(grid.GetNbCells());
}
BENCHMARK(BM_ToggleWithRedrawAndGroupSearch)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
