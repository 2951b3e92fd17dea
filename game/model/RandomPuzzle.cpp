#include "game/model/RandomPuzzle.h"

#include <algorithm>
#include <chrono>
#include <cmath>

std::vector<int> MadePuzzle::Records() const {
    std::vector<int> out;
    out.reserve(level.bridges.size() * 5);
    for (const levelgen::SolBridge& b : level.bridges) out.insert(out.end(), {b.x1, b.y1, b.x2, b.y2, b.count});
    return out;
}

namespace RandomPuzzle {

namespace {

uint64_t Mix(uint64_t a, uint64_t b) {
    levelgen::Rng r(a * 0x9E3779B97F4A7C15ull + b + 0x632BE59BD9B4E019ull);
    r.Next();
    return r.Next();
}

// The generator's parameters for one try: the catalogue's, with the difficulty standing where a
// pack's rank in its variant stands there (easy as its first packs, hard as its last).
levelgen::GenParams ParamsFor(const PuzzleRequest& r, int attempt, double backoff) {
    const double t = r.difficulty == PUZZLE_EASY ? 0.0 : r.difficulty == PUZZLE_MEDIUM ? 0.5 : 1.0;
    double lo, hi;
    levelgen::DensityRange(r.maxBridges, r.nbDirections, lo, hi);
    levelgen::GenParams p;
    p.w = r.w;
    p.h = r.h;
    p.maxBridges = r.maxBridges;
    p.nbDirections = r.nbDirections;
    levelgen::Rng jitter(Mix(r.seed, uint64_t(attempt) + 7));
    const double density = std::max(0.08, lo + (hi - lo) * t + 0.05 * (jitter.Unit() - 0.5) - backoff);
    p.targetIslands = std::max(4, int(std::lround(density * p.w * p.h)));
    p.singleRate = (r.nbDirections == 4 ? 0.32 : 0.26) + 0.16 * t;
    p.extraBridgeRate = 0.3 + 0.2 * t;
    p.seed = Mix(Mix(r.seed, uint64_t(r.w * 100 + r.h)), uint64_t(attempt));
    return p;
}

}  // namespace

const std::vector<XY>& Sizes() {
    static const std::vector<XY> sizes = {XY(5, 5),  XY(6, 7),   XY(7, 8),   XY(8, 9),  XY(8, 11),
                                          XY(9, 12), XY(10, 13), XY(11, 14), XY(12, 15)};
    return sizes;
}

bool Make(const PuzzleRequest& request, MadePuzzle& out, const std::atomic<bool>* cancel) {
    // Easy keeps the gentler of two accepted puzzles, hard the harder; medium the first.
    const int wanted = request.difficulty == PUZZLE_MEDIUM ? 1 : 2;
    std::vector<levelgen::Candidate> found;
    double backoff = 0;
    int sinceAccepted = 0;
    for (int attempt = 0; attempt < 200000 && int(found.size()) < wanted; ++attempt) {
        if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) return false;
        levelgen::Candidate c;
        out.tries = attempt + 1;
        if (levelgen::GrowAccepted(ParamsFor(request, attempt, backoff), 60, c)) {
            found.push_back(std::move(c));
            sinceAccepted = 0;
        } else if (++sinceAccepted >= 2000) {
            backoff += 0.01;  // the request resists this density: ease off a little
            sinceAccepted = 0;
        }
    }
    if (found.empty()) return false;
    auto pick = found.begin();
    if (request.difficulty == PUZZLE_EASY) {
        pick = std::min_element(found.begin(), found.end(), [](auto& a, auto& b) { return a.grade < b.grade; });
    } else if (request.difficulty == PUZZLE_HARD) {
        pick = std::max_element(found.begin(), found.end(), [](auto& a, auto& b) { return a.grade < b.grade; });
    }
    out.level = pick->level;
    out.grade = pick->grade;
    return true;
}

int DayNumber(int year, int month, int day) {
    // Days from civil (Howard Hinnant's algorithm).
    year -= month <= 2;
    const int era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yoe = unsigned(year - era * 400);
    const unsigned doy = unsigned((153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1);
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int(doe) - 719468;
}

PuzzleRequest Daily(int year, int month, int day) { return DailyOfDay(DayNumber(year, month, day)); }

PuzzleRequest DailyOfDay(int n) {
    PuzzleRequest r;
    // The week runs through the four rule variants and grows harder towards its end.
    const int weekday = ((n % 7) + 7 + 3) % 7;  // 0 Monday (1970-01-01 was a Thursday)
    static const int kVariants[7][2] = {{2, 4}, {3, 4}, {2, 8}, {2, 4}, {3, 4}, {2, 8}, {3, 8}};
    r.maxBridges = kVariants[weekday][0];
    r.nbDirections = kVariants[weekday][1];
    r.w = 8;
    r.h = 11;
    r.difficulty = weekday < 3 ? PUZZLE_EASY : weekday < 5 ? PUZZLE_MEDIUM : PUZZLE_HARD;
    r.seed = Mix(0x5350414E57495345ull, uint64_t(int64_t(n)));  // "SPANWISE"
    return r;
}

}  // namespace RandomPuzzle

std::atomic<bool> PuzzleJob::holdForTests{false};

PuzzleJob::~PuzzleJob() { Cancel(); }

void PuzzleJob::Start(const PuzzleRequest& request) {
    Cancel();
    _request = request;
    _ok = false;
    _done = false;
    _cancel = false;
    // The worker touches only its own copy of the request and _made until it sets _done, which
    // the main thread reads before it looks at _made (release / acquire).
    _thread = std::thread([this, request]() {
        while (holdForTests.load() && !_cancel.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        MadePuzzle made;
        const bool ok = RandomPuzzle::Make(request, made, &_cancel);
        _made = std::move(made);
        _ok = ok;
        _done.store(true, std::memory_order_release);
    });
}

void PuzzleJob::Cancel() {
    if (!_thread.joinable()) return;
    _cancel = true;
    _thread.join();
}

bool PuzzleJob::Take(MadePuzzle& out) {
    if (!_thread.joinable() || !_done.load(std::memory_order_acquire)) return false;
    _thread.join();
    out = std::move(_made);
    return _ok;
}
