#pragma once
// Puzzles made on demand with the catalogue's generator: a size, a rule variant and a difficulty
// chosen by the player, or the day's puzzle, which the date alone decides. Each is unique (the
// complete solver proves it) and finished by the hint solver from the empty board.
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "game/model/Generator.h"
#include "game/model/XY.h"

enum EPuzzleDifficulty { PUZZLE_EASY = 0, PUZZLE_MEDIUM = 1, PUZZLE_HARD = 2 };

struct PuzzleRequest {
    int w = 7, h = 8;
    int maxBridges = 2, nbDirections = 4;
    EPuzzleDifficulty difficulty = PUZZLE_MEDIUM;
    uint64_t seed = 1;
};

struct MadePuzzle {
    levelgen::Level level;
    double grade = 0;  // the hint solver's grade, as the catalogue's
    int tries = 0;     // grown solutions looked at
    // The level's integers as a level file's line holds them (x1, y1, x2, y2, count, ...).
    std::vector<int> Records() const;
};

namespace RandomPuzzle {

// The sizes offered, from 5 x 5 to 12 x 15.
const std::vector<XY>& Sizes();

// Makes the puzzle of a request; the same request always makes the same puzzle. False when
// `cancel` was set, or (never seen in practice) when no candidate came within the attempt budget.
bool Make(const PuzzleRequest& request, MadePuzzle& out, const std::atomic<bool>* cancel = nullptr);

// The day's puzzle: the same for every player on that calendar day.
PuzzleRequest Daily(int year, int month, int day);
PuzzleRequest DailyOfDay(int dayNumber);
// Days since 1970-01-01 of a calendar date (proleptic Gregorian).
int DayNumber(int year, int month, int day);

}  // namespace RandomPuzzle

// One puzzle made on a worker thread, so the screen keeps drawing meanwhile. Start, then poll
// IsDone from the main thread and Take the result; destroying the job cancels and joins it.
class PuzzleJob {
public:
    PuzzleJob() = default;
    ~PuzzleJob();
    PuzzleJob(const PuzzleJob&) = delete;
    PuzzleJob& operator=(const PuzzleJob&) = delete;

    // Cancels a job still running, then starts this one.
    void Start(const PuzzleRequest& request);
    void Cancel();
    bool IsRunning() const { return _thread.joinable() && !_done.load(); }
    bool IsDone() const { return _thread.joinable() && _done.load(); }
    // Joins the finished worker; false when it made no puzzle.
    bool Take(MadePuzzle& out);
    const PuzzleRequest& GetRequest() const { return _request; }

    // While set, a worker waits before making its puzzle (until cleared or cancelled): tests
    // hold a job as long as a slow device would take.
    static std::atomic<bool> holdForTests;

private:
    PuzzleRequest _request;
    MadePuzzle _made;
    bool _ok = false;
    std::atomic<bool> _done{false};
    std::atomic<bool> _cancel{false};
    std::thread _thread;
};
