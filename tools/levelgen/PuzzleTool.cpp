/*
 * Measures how far the hint solvers get on puzzles, and converts between IDs, levels and
 * solutions. RunHintSolver plays one board from empty and compares the laid bridges with a known
 * solution. SolvePuzzle gives it a single ID, while the file and random runs pass each accepted
 * puzzle to a Tally, which plays it under both rule sets and sets the exit status. Cells are
 * indexed x + y * width with y from the bottom, but printed coordinates count y from the top.
 */
#include "tools/levelgen/PuzzleTool.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <fstream>
#include <map>
#include <tuple>

#include "game/model/Grid.h"
#include "game/model/HintSolver.h"
#include "game/model/ExactSolver.h"
#include "game/model/Generator.h"
#include "tools/levelgen/Catalogue.h"

namespace levelgen {

namespace {

using PairKey = std::pair<int, int>;

// Puts the lower cell index first in the key, so the direction a bridge was written in does not
// matter: on width 7, (2,4) to (2,1) becomes {9, 30}. Repeated pairs add up, and a trailing group
// of fewer than five numbers is ignored.
std::map<PairKey, int> PairsOf(const std::vector<int>& bridges, int width) {
    std::map<PairKey, int> pairs;
    for (size_t i = 0; i + 4 < bridges.size(); i += 5) {
        const int a = bridges[i] + bridges[i + 1] * width, b = bridges[i + 2] + bridges[i + 3] * width;
        pairs[{std::min(a, b), std::max(a, b)}] += bridges[i + 4];
    }
    return pairs;
}

}  // namespace

HintRun RunHintSolver(const PuzzleBoard& parsed, const std::vector<int>& solution, EHintRules rules, int maxSteps) {
    HintRun run;
    Grid grid;
    grid.Init(parsed.config);
    for (int c = 0; c < grid.GetNbCells() && c < static_cast<int>(parsed.cellValues.size()); ++c) {
        grid.GetIsland(c)->value = parsed.cellValues[c];
        run.total += parsed.cellValues[c];
    }
    // Each bridge counts in the numbers of both its islands.
    run.total /= 2;
    const int width = parsed.config.size.x;
    const std::map<PairKey, int> want = PairsOf(solution, width);
    // The classic rules' hint mode names cells only: their applying mode lays the step.
    const auto start = std::chrono::steady_clock::now();
    // Only a laid step is counted, since both breaks leave before the increment. Running into
    // maxSteps leaves finished false.
    for (; run.steps < maxSteps; ++run.steps) {
        bool solved = false;
        if (rules == HINT_RULES_CLASSIC) {
            if (!grid.ResolveOneStep(solved, nullptr)) {
                run.finished = solved;
                break;
            }
            continue;
        }
        HintStep step;
        const auto before = std::chrono::steady_clock::now();
        const bool found = grid.FindHint(solved, step, rules);
        // Times the search alone, while seconds also takes in applying the step.
        run.slowest = std::max(run.slowest, std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count());
        if (!found) {
            run.finished = solved;
            break;
        }
        ++run.byRule[step.rule];
        grid.ApplyHint(step);
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (int c = 0; c < grid.GetNbCells(); ++c) {
        const Island* island = grid.GetIsland(c);
        for (const Bridge& b : island->currentBridges) {
            const Island* other = b.GetOther(*island);
            const int o = other->pos.x + other->pos.y * width;
            // A bridge is listed at both of its islands, so it is counted from the lower index
            // only. That also makes {c, o} match the key order of PairsOf.
            if (o < c) continue;
            run.placed += b.count;
            if (solution.empty()) continue;
            const auto it = want.find({c, o});
            const int good = it == want.end() ? 0 : it->second;
            // Only the excess is wrong: two bridges laid where the solution has one add 1, a pair
            // it lacks adds them all, and too few add nothing.
            if (b.count > good) run.wrong += b.count - good;
        }
    }
    return run;
}

// The status depends on the solution count alone, not on how far the hint solver gets.
int SolvePuzzle(const std::string& id, FILE* out, FILE* err) {
    PuzzleBoard parsed;
    std::string error;
    if (!ReadPuzzleId(id, parsed, error)) {
        std::fprintf(err, "%s\n", error.c_str());
        return 2;
    }
    // A limit of 2 is enough to tell one solution from several.
    const SolutionCount count = CountPuzzleSolutions(parsed.config, parsed.cellValues, 2);
    if (count.aborted) {
        std::fprintf(err, "puzzle too hard to check: no answer within the search limit\n");
        return 2;
    }
    // Cells as the ID lists them: rows from 0 at the top, where the grid counts from the bottom;
    // each bridge from its upper left end, the bridges in reading order.
    const int top = parsed.config.size.y - 1;
    std::vector<std::array<int, 5>> bridges;
    for (size_t i = 0; i + 4 < count.first.size(); i += 5) {
        std::array<int, 5> b{count.first[i], top - count.first[i + 1], count.first[i + 2], top - count.first[i + 3],
                             count.first[i + 4]};
        // Flipping the rows can put the lower end first. On a board 7 high, (2,1) to (2,4) becomes
        // (2,5) to (2,2) and is swapped to (2,2) to (2,5).
        if (std::make_pair(b[3], b[2]) < std::make_pair(b[1], b[0])) {
            std::swap(b[0], b[2]);
            std::swap(b[1], b[3]);
        }
        bridges.push_back(b);
    }
    std::sort(bridges.begin(), bridges.end(), [](const std::array<int, 5>& a, const std::array<int, 5>& b) {
        return std::make_tuple(a[1], a[0], a[3], a[2]) < std::make_tuple(b[1], b[0], b[3], b[2]);
    });
    for (const auto& b : bridges) std::fprintf(out, "%d,%d %d,%d %d\n", b[0], b[1], b[2], b[3], b[4]);
    std::fprintf(out, "solutions: %d\n", count.solutions);
    // With several solutions there is no single one to compare against, so an empty list turns the
    // wrong-bridge count off.
    const HintRun run = RunHintSolver(parsed, count.solutions == 1 ? count.first : std::vector<int>());
    if (run.finished) {
        std::fprintf(out, "hint solver: finishes in %d steps\n", run.steps);
    } else {
        std::fprintf(out, "hint solver: stops after %d steps with %d of %d bridges\n", run.steps, run.placed,
                     run.total);
    }
    return count.solutions == 1 ? 0 : 2;
}

int PrintLevelId(const std::string& dir, const std::string& packLevel, FILE* out, FILE* err) {
    const size_t colon = packLevel.find(':');
    char* end = nullptr;
    const long pack = std::strtol(packLevel.c_str(), &end, 10);
    const long level = colon == std::string::npos ? -1 : std::strtol(packLevel.c_str() + colon + 1, nullptr, 10);
    // Parsing of the pack number must stop exactly at the colon: 0:12 passes, 0x:12 is refused.
    if (colon == std::string::npos || end != packLevel.c_str() + colon) {
        std::fprintf(err, "expected PACK:LEVEL, such as 0:12\n");
        return 2;
    }
    Level l;
    std::string error;
    if (!ReadShippedLevel(dir, static_cast<int>(pack), static_cast<int>(level), l, error)) {
        std::fprintf(err, "pack %ld level %ld: %s\n", pack, level, error.c_str());
        return 1;
    }
    const std::vector<int> values = l.Values();
    const std::string id = FormatPuzzleId(LevelConfig(XY(l.w, l.h), l.maxBridges, l.nbDirections), values);
    std::fprintf(out, "%s\n", id.c_str());
    // The collection's program refuses a board with two islands side by side; ours allow them.
    for (int c = 0; c < l.Cells(); ++c) {
        // The column test keeps the last cell of a row from pairing with the first of the next: on
        // width 7, cell 6 has no right neighbour.
        const bool right = c % l.w + 1 < l.w && values[c + 1] > 0, below = c + l.w < l.Cells() && values[c + l.w] > 0;
        if (values[c] > 0 && (right || below)) {
            // Goes to err so that out holds the ID alone; the status stays 0.
            std::fprintf(err, "note: islands side by side at %d,%d: the collection's program does not take this board\n",
                         c % l.w, l.h - 1 - c / l.w);
            break;
        }
    }
    return 0;
}

namespace {

// The figures of a run over many puzzles.
struct Tally {
    // The callers count puzzles and refused, and Add counts the rest, so puzzles equals unique
    // plus refused.
    int puzzles = 0, unique = 0, refused = 0, finished = 0, classicFinished = 0, wrong = 0, steps = 0;
    double seconds = 0, slowest = 0;
    int byRule[HINT_RULE_COUNT] = {};

    // Counts the puzzle as unique without checking, so callers must refuse the others first. An
    // empty parsed.solution would leave wrong at 0.
    void Add(const std::string& name, const PuzzleBoard& parsed, FILE* out) {
        ++unique;
        const HintRun run = RunHintSolver(parsed, parsed.solution);
        const HintRun classic = RunHintSolver(parsed, parsed.solution, HINT_RULES_CLASSIC);
        finished += run.finished;
        classicFinished += classic.finished && classic.wrong == 0;
        wrong += run.wrong;
        steps += run.steps;
        seconds += run.seconds;
        slowest = std::max(slowest, run.slowest);
        for (int r = 0; r < HINT_RULE_COUNT; ++r) byRule[r] += run.byRule[r];
        if (!run.finished || run.wrong) {
            std::fprintf(out, "%s: stops after %d steps with %d of %d bridges, %d wrong\n", name.c_str(), run.steps,
                         run.placed, run.total, run.wrong);
        }
    }

    // Refused puzzles do not affect the status, and a run with no accepted puzzle returns 0.
    int Report(FILE* out) const {
        std::fprintf(out,
                     "puzzles: %d, one solution: %d, refused: %d\n"
                     "full hint solver: %d finished, %d wrong bridges, %d steps, %.1f us a step\n"
                     "classic hint solver: %d finished\n",
                     puzzles, unique, refused, finished, wrong, steps, steps ? 1e6 * seconds / steps : 0.0,
                     classicFinished);
        std::fprintf(out, "slowest step: %.1f us\nsteps by rule:", 1e6 * slowest);
        // Steps tallied at or below HINT_RULE_CLASSIC are not printed, so the figures may add up
        // to less than steps.
        for (int r = HINT_RULE_CLASSIC + 1; r < HINT_RULE_COUNT; ++r) {
            std::fprintf(out, " %s %d", HintRuleTextId(static_cast<EHintRule>(r)), byRule[r]);
        }
        std::fprintf(out, "\n");
        return finished == unique && wrong == 0 ? 0 : 1;
    }
};

}  // namespace

int HintRunFile(const std::string& path, FILE* out) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(out, "cannot read %s\n", path.c_str());
        return 1;
    }
    Tally tally;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        ++tally.puzzles;
        PuzzleBoard parsed;
        std::string error;
        if (!ParsePuzzleId(line, parsed, error)) {
            ++tally.refused;
            std::fprintf(out, "%s: %s\n", line.c_str(), error.c_str());
            continue;
        }
        tally.Add(line, parsed, out);
    }
    return tally.Report(out);
}

int HintRunRandom(int count, uint64_t seed, FILE* out) {
    static const int kSizes[][2] = {{7, 7}, {9, 9}, {10, 13}, {12, 15}, {15, 15}};
    Tally tally;
    Rng rng(seed);
    // The cap ends a run that finds too few unique puzzles: a count of 5 allows at most 500 tries.
    for (long tries = 0; tally.unique < count && tries < 100L * count; ++tries) {
        GenParams params;
        // All draws share one sequence, so adding, removing or reordering one changes the later
        // puzzles of the same seed.
        const int* size = kSizes[rng.Below(5)];
        params.w = size[0];
        params.h = size[1];
        params.maxBridges = 2 + rng.Below(2);
        params.nbDirections = rng.Below(2) ? 8 : 4;
        // One island per 4 to 7 cells: a 7x7 board aims for between 12 and 7.
        params.targetIslands = params.w * params.h / (4 + rng.Below(4));
        params.extraBridgeRate = 0.1 + 0.3 * rng.Unit();
        params.singleRate = 0.3 + 0.4 * rng.Unit();
        params.seed = rng.Next();
        Level level;
        if (!GrowSolution(params, level)) continue;
        const std::vector<int> values = level.Values();
        const LevelConfig config(XY(level.w, level.h), level.maxBridges, level.nbDirections);
        const SolutionCount solutions = CountPuzzleSolutions(config, values, 2);
        ++tally.puzzles;
        // An aborted search has not ruled out a second solution, so the puzzle is refused even if
        // one was found.
        if (solutions.solutions != 1 || solutions.aborted) {
            ++tally.refused;
            continue;
        }
        PuzzleBoard parsed;
        parsed.config = config;
        parsed.cellValues = values;
        parsed.solution = solutions.first;
        tally.Add(FormatPuzzleId(config, values), parsed, out);
    }
    return tally.Report(out);
}

}  // namespace levelgen
