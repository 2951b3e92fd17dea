/*
 * Plays a pack's levels by dragging along their known solutions, and reports a line for each. Run
 * starts the game, calls PlayLevel in order until one fails, stops the game and, if all went well,
 * has CheckFileOnDisk read the saved progress back. PlayLevel ends by pressing the completion
 * box's button, and the following call waits for the level this opens, so the levels must be
 * played in sequence. The game is driven through _run, frame by frame, and the board is asked for
 * again after each step that may have closed it.
 */
#include "src/AutoplayPlayer.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/scene/Node.h"
#include "game/board/GMGame.h"
#include "game/menus/MsgBox.h"
#include "game/model/Grid.h"
#include "game/progress/Packs.h"
#include "game/progress/SaveLegacy.h"

namespace {

// The player's count between the two ends of a solution bridge.
int PlayerCount(const Island& a, const Island& b) {
    for (const Bridge& bridge : a.currentBridges)
        if (bridge.GetOther(a) == &b) return bridge.count;
    return 0;
}

// An island at x 2, y 0 that has 1 of its 3 bridges reads "(2,0)1/3".
std::string BoardState(const Grid& grid) {
    std::string text = "board";
    for (int i = 0; i < grid.GetNbCells(); ++i) {
        const Island* island = grid.GetIsland(i);
        if (island && island->IsIsland())
            text += " (" + std::to_string(island->pos.x) + "," + std::to_string(island->pos.y) + ")" +
                    std::to_string(island->currentValue) + "/" + std::to_string(island->value);
    }
    return text;
}

// Solved without a hint, in a record's states.
bool SaysSolved(const SaveLegacy& record, int pack, int level) {
    // The sizes are tested first, as a record may hold fewer packs or levels than are asked about.
    return record.levelStates.size() > size_t(pack) && record.levelStates[size_t(pack)].size() > size_t(level) &&
           record.levelStates[size_t(pack)][size_t(level)] == 2;
}

}  // namespace

PackPlayer::PackPlayer(int pack, Say say, const harness::RunOptions& options)
    : _pack(pack), _say(std::move(say)), _options(options) {
    // Standard output on a pipe is buffered in blocks; without the flush, a process killed by a
    // signal would take its last lines with it.
    if (!_say) _say = [](const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    };
}

PackPlayer::~PackPlayer() = default;

int PackPlayer::Run(int first, int count) {
    const std::string pack = std::to_string(_pack);
    // Level -1 in a failure line stands for the pack as a whole.
    if (!_run.StartGame(_options, _pack, first)) {
        _say("F " + pack + " -1 the game did not start");
        return 1;
    }
    // A folder kept from an earlier run may already hold these levels solved: the file checked at
    // the end must be this run's, so its play time must pass the one the game started with.
    const float startTime = SaveLegacy::Get ? SaveLegacy::Get->playTime : 0.f;
    Pack* p = Packs::GetPack(_pack);
    // In a pack of 40 levels, first 10 with count 5 ends before level 15, while count -1 or 50
    // ends at 40. An unknown pack gives 0, so no level is played.
    const int end = p ? (count < 0 ? p->nbLevels : std::min(p->nbLevels, first + count)) : 0;
    int failures = 0;
    for (int level = first; level < end; ++level) {
        std::string why;
        int moves = 0;
        if (!PlayLevel(level, moves, why)) {
            ++failures;
            _say("F " + pack + " " + std::to_string(level) + " " + why);
            break;  // the next levels would start from a board in an unknown state
        }
        _say("L " + pack + " " + std::to_string(level) + " " + std::to_string(moves));
    }
    _run.Stop();
    // Skipped after a failed level, since the check covers the whole range and would also report
    // the levels that were never reached.
    if (failures == 0) failures += CheckFileOnDisk(first, end - first, startTime);
    _say("D " + pack + " " + std::to_string(failures));
    return failures ? 1 : 0;
}

// An override may move the finger differently, but PlayLevel expects each call to take the pair
// exactly one step on.
void PackPlayer::Flick(const XY& from, const XY& to) { _run.DragCells(from, to, 2); }

bool PackPlayer::PlayLevel(int level, int& moves, std::string& why) {
    const int wait = harness::SpanGameRun::WAIT_FRAMES;
    if (!_run.FramesUntil([&] { return _run.LevelOpen(_pack, level); }, wait)) {
        why = "the level never opened";
        return false;
    }
    Grid& grid = Board()->GetGrid();
    // Held in a local vector for the whole level, so next can point into it.
    const std::vector<SolutionMove> pairs = grid.GetSolutionMoves();
    int total = 0;
    for (const SolutionMove& p : pairs) total += p.count;
    // Twice the bridges needed plus 8: a solution of 20 bridges allows 48 drags. This ends a level
    // that would otherwise be dragged on for ever.
    const int budget = 2 * total + 8;
    const int maxBridges = grid.GetConfig().maxBridges;
    // Being set is enough, whatever the value. The trace goes to the error stream, so the report
    // lines stay readable for the parent.
    const bool trace = std::getenv("SPANWISE_AUTOPLAY_TRACE") != nullptr;
    while (Board() && Board()->GetState() == GS_PLAYING) {
        const SolutionMove* next = nullptr;
        // The search starts over after each drag, so a pair whose count has changed since is found
        // again. A count that is too high is also picked: drags take it round through 0 and up to
        // the right number.
        for (const SolutionMove& p : pairs)
            if (PlayerCount(*grid.GetIsland(p.from), *grid.GetIsland(p.to)) != p.count) {
                next = &p;
                break;
            }
        if (!next) {
            _run.Frame();  // the play mode tests completion in the next frame
            if (Board() && Board()->GetState() == GS_PLAYING) {
                why = "every solution bridge is built but the level did not complete; " + BoardState(grid);
                return false;
            }
            break;
        }
        if (++moves > budget) {
            why = "no completion within " + std::to_string(budget) + " moves; " + BoardState(grid);
            return false;
        }
        const XY a = next->from, b = next->to;
        const int before = PlayerCount(*grid.GetIsland(a), *grid.GetIsland(b));
        Flick(a, b);
        // The drag may have completed the level, and the board may be gone with it, so the count
        // is not read again.
        if (!Board() || Board()->GetState() != GS_PLAYING) break;
        const int after = PlayerCount(*grid.GetIsland(a), *grid.GetIsland(b));
        if (trace)
            std::fprintf(stderr, "level %d: drag (%d,%d)->(%d,%d) %d->%d; %s\n", level, a.x, a.y, b.x, b.y, before,
                         after, BoardState(grid).c_str());
        // A drag adds one bridge and, past the maximum, clears them: with maxBridges 2 the counts
        // go 0, 1, 2, 0.
        if (after != (before + 1) % (maxBridges + 1)) {
            why = "a drag from (" + std::to_string(a.x) + "," + std::to_string(a.y) + ") to (" + std::to_string(b.x) +
                  "," + std::to_string(b.y) + ") went from " + std::to_string(before) + " to " +
                  std::to_string(after) + " bridges; " + BoardState(grid);
            return false;
        }
    }
    // The loop above ends whenever the state is no longer GS_PLAYING, whatever the new one is; the
    // box and the record are what prove the level solved.
    if (!_run.FramesUntil([&] { return Board() && Board()->IsMessageBoxOpen(); }, wait)) {
        why = "the completion box never opened";
        return false;
    }
    if (!Packs::GetPack(_pack) || !SaveLegacy::Get || !SaysSolved(*SaveLegacy::Get, _pack, level)) {
        why = "the progress record does not say solved without a hint";
        return false;
    }
    // A player presses Next once the box has risen to rest, where it can be seen.
    if (!_run.FramesUntil([&] { return MsgBox::RestingButton(0) != nullptr; }, wait)) {
        why = "the completion box never came to rest";
        return false;
    }
    const engine::Vec2 p = harness::HeadlessRun::Centre(*MsgBox::RestingButton(0));
    if (p.x < 0 || p.x > float(_options.width) || p.y < 0 || p.y > float(_options.height)) {
        why = "the completion box's Next button rests outside the screen";
        return false;
    }
    // Nothing waits for the effect here: the next PlayLevel does so with LevelOpen.
    _run.Tap(p, 2);
    if (trace) {
        const engine::Vec2 at = _run.ToWindow(p);
        std::fprintf(stderr, "level %d: next pressed at (%.0f,%.0f); then %s\n", level, at.x, at.y,
                     Board() ? BoardState(Board()->GetGrid()).c_str() : "no board");
    }
    return true;
}

// Reads into a record of its own instead of SaveLegacy::Get, so it sees what reached the disk and
// not what the game held in memory.
int PackPlayer::CheckFileOnDisk(int first, int count, float startTime) {
    Packs::Init();
    SaveLegacy fresh;
    fresh.Init();
    fresh.LoadGame();
    int wrong = 0;
    // An equal play time fails as well, since a file left untouched would show just that. The
    // default startTime of -1 lets a play time of 0 pass.
    if (!(fresh.playTime > startTime)) {
        _say("F " + std::to_string(_pack) + " -1 the progress file was not written by this run");
        ++wrong;
    }
    for (int level = first; level < first + count; ++level) {
        if (!SaysSolved(fresh, _pack, level)) {
            _say("F " + std::to_string(_pack) + " " + std::to_string(level) +
                 " the progress file loaded afresh does not say solved");
            ++wrong;
        }
    }
    fresh.Term();
    Packs::Term();
    return wrong;
}
