#pragma once
// The game's own object in the headless harness: started on the main menu or on a level, its
// board read as a player's eye reads it (a cell's centre from the grid renderer) and played with
// a finger from cell to cell. The game's tests, its benchmarks, the autoplay and the kill test
// start the game through it.
#include <memory>

#include "game/model/XY.h"
#include "tests/support/HeadlessRun.h"

class GMGame;
class SpanGame;

namespace harness {

// Makes `game` start on level `level` of pack `pack`, as the desktop's --level does.
void StartOnLevel(SpanGame& game, int pack, int level);

class SpanGameRun : public HeadlessRun {
public:
    // Frames a level may take to appear, the board to answer a drag, or the completion box to
    // open (an interstitial's house card closes by itself within a few seconds).
    static constexpr int WAIT_FRAMES = 600;

    // Starts `game` (the game object or a test's subclass); with `pack` >= 0 on level `level` of
    // that pack, as the desktop's --level does, else on the main menu with no level played yet.
    bool StartGame(std::unique_ptr<SpanGame> game, const RunOptions& options, int pack = -1, int level = -1);
    // The same with the game object itself.
    bool StartGame(const RunOptions& options, int pack = -1, int level = -1);

    SpanGame& Game() const;
    // The play mode on the screen, null while another mode (or none) is.
    GMGame* Board() const;
    // Whether level `level` of pack `pack` is on the board, laid out and waiting for the player.
    bool LevelOpen(int pack, int level) const;
    // World position of a cell's centre, read from the renderer.
    engine::Vec2 CellCentre(const XY& cell) const;
    // A finger pressed on `from`, moved towards `to` in `moves` steps a frame apart, lifted there.
    void DragCells(const XY& from, const XY& to, int moves);
};

// The batch runs' game (the autoplay, the kill test): a phone-sized portrait frame, on which the
// board is laid out as on a phone; frames of the longest length the game takes, so animations and
// the completion box pass in few frames while touches still move in steps a finger would; each
// sound ended after a second and a half (the game's are all shorter).
RunOptions PlayerOptions();

}  // namespace harness
