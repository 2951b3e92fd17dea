#pragma once
// The autoplay's player: one pack played in this process as a finger plays it. It opens the
// first level asked for, then for every level drags from island to island through the same touch
// path as the player's, following the level's solution and checking each drag built one bridge
// more, until the completion box appears; it checks that the progress record says solved without
// a hint, waits for the box to rest and presses "Next" where it rests on the screen. At the end it
// loads the progress file afresh and checks it says the same for every level played.
//
// It reports one line per level, "L <pack> <level> <moves>" or "F <pack> <level> <why>" (the first
// failure ends the pack: the next levels would start from a board in an unknown state), then
// "D <pack> <failures>".
#include <functional>
#include <string>

#include "game/model/XY.h"
#include "tests/support/SpanGameRun.h"

class GMGame;

class PackPlayer {
public:
    // Takes each report line (without its line feed).
    using Say = std::function<void(const std::string&)>;

    // `say` empty: the lines go to the standard output, flushed one by one for the parent.
    explicit PackPlayer(int pack, Say say = nullptr, const harness::RunOptions& options = harness::PlayerOptions());
    virtual ~PackPlayer();

    // Plays `count` levels from `first` (count < 0: to the pack's end) and checks the file;
    // 0 when every level held, 1 otherwise.
    int Run(int first = 0, int count = -1);
    // The progress file on disk, loaded into a fresh record, says solved for levels `first` to
    // `first + count - 1` and holds more play time than `startTime` (so this run wrote it); returns
    // how many checks fail (each reported).
    int CheckFileOnDisk(int first, int count, float startTime = -1.f);

    harness::SpanGameRun& Driver() { return _run; }

protected:
    // The quick flick of a finger that builds one bridge more between two islands, half way then
    // onto the far island, seen in two frames.
    virtual void Flick(const XY& from, const XY& to);

private:
    GMGame* Board() const { return _run.Board(); }
    bool PlayLevel(int level, int& moves, std::string& why);

    int _pack;
    Say _say;
    harness::RunOptions _options;
    harness::SpanGameRun _run;
};
