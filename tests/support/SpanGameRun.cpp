/*
 * Starts the game on a level or on the menu and plays it by grid cells. The level goes in through
 * GMGame's static ids, set before the backend starts the game. Afterwards the board is read from
 * the current mode, and its renderer turns cells into the positions the inherited Drag takes.
 */
#include "tests/support/SpanGameRun.h"

#include "engine/scene/Node.h"
#include "game/SpanGame.h"
#include "game/board/GMGame.h"
#include "game/board/GridRenderer.h"

namespace harness {

void StartOnLevel(SpanGame& game, int pack, int level) {
    GMGame::_id_pack = pack;
    GMGame::_id_level = level;
    game._startingGameMode = SpanGame::GAMEMODE_GAME;
}

bool SpanGameRun::StartGame(std::unique_ptr<SpanGame> game, const RunOptions& options, int pack, int level) {
    if (pack >= 0) {
        StartOnLevel(*game, pack, level);
    } else {
        // The ids are static, so a level from an earlier run in this process would otherwise
        // remain.
        GMGame::_id_pack = -1;
        GMGame::_id_level = -1;
    }
    return Start(std::move(game), options);
}

bool SpanGameRun::StartGame(const RunOptions& options, int pack, int level) {
    return StartGame(std::make_unique<SpanGame>(nullptr), options, pack, level);
}

// The cast holds because StartGame takes only a SpanGame; it needs a run in progress.
SpanGame& SpanGameRun::Game() const { return *static_cast<SpanGame*>(HeadlessRun::Game()); }

GMGame* SpanGameRun::Board() const {
    kvGame* game = HeadlessRun::Game();
    return game && game->GetCurGameMode() ? dynamic_cast<GMGame*>(game->GetCurGameMode()) : nullptr;
}

bool SpanGameRun::LevelOpen(int pack, int level) const {
    GMGame* b = Board();
    // The ids alone prove little, since StartOnLevel sets them before any board exists.
    return b && GMGame::_id_pack == pack && GMGame::_id_level == level && b->GetState() == GS_PLAYING &&
           b->GetRenderer().GetRootNode() != nullptr && b->GetGrid().GetNbCells() > 0;
}

engine::Vec2 SpanGameRun::CellCentre(const XY& cell) const {
    // Needs a board on screen: wait for LevelOpen first.
    GridRenderer& r = Board()->GetRenderer();
    return r.GetRootNode()->ConvertToWorldSpace(r.GetPositionFromIsland(cell.x, cell.y));
}

void SpanGameRun::DragCells(const XY& from, const XY& to, int moves) {
    Drag(CellCentre(from), CellCentre(to), moves);
}

RunOptions PlayerOptions() {
    RunOptions options;
    options.width = 720;
    options.height = 1280;
    options.frameSeconds = 0.1f;
    options.fixedDt = 0.1f;
    options.decodeBetweenFrames = true;
    options.soundSeconds = 1.5f;
    return options;
}

}  // namespace harness
