/*
 * Grows, checks and prints puzzle levels stored as one text file per pack, one level per line.
 * Generation grows candidates for each pack and grid size on several threads, then picks levels in
 * a single thread in menu order, and writes files only if all blocks succeeded. Checking reads the
 * files back, proves the levels one by one on several threads, then looks for duplicates and for a
 * rising grade in a single thread. A line holds only bridges: grid size, bridge limit and
 * directions come from the pack table and the place of the line in its file, so both sides must
 * agree on the block length.
 */
#include "tools/levelgen/Catalogue.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "game/model/PackTable.h"
#include "game/model/ExactSolver.h"
#include "game/model/Generator.h"
#include "tools/levelgen/GridTrace.h"

namespace levelgen {

namespace {

// Levels written per pack and grid size. The checker takes its block length from the pack table as
// nbLevels / nbSizes, so the table has to hold 20 levels per size for generated files to pass.
constexpr int kPerBlock = 20;
// Extra candidates per block. They make up for duplicates and rejected levels, and give the
// selection room to move towards harder ones.
constexpr int kSpares = 20;

// Uses the steady clock, so a change of the system time cannot distort the result.
double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Folds two numbers into a new seed. The arguments are not interchangeable, since only the first
// is multiplied, and overflow simply wraps in unsigned arithmetic. The same seed gives the same
// catalogue through this function, so changing a constant changes the levels.
uint64_t Mix(uint64_t a, uint64_t b) {
    Rng r(a * 0x9E3779B97F4A7C15ull + b + 0x632BE59BD9B4E019ull);
    r.Next();
    return r.Next();
}

int Threads(int requested) {
    if (requested > 0) return requested;
    // The standard allows 0 here when the number of cores is unknown; 4 is used then.
    unsigned n = std::thread::hardware_concurrency();
    return n ? int(n) : 4;
}

// Runs body(i) once for each i below count. The threads draw indices from one atomic counter, so a
// free thread takes the next index and the indices start in rising order. A body may write to data
// of its own index without a lock; anything shared needs one. An exception that leaves body ends
// the program.
template <class F>
void ParallelFor(int count, int threads, F body) {
    std::atomic<int> next{0};
    std::vector<std::thread> pool;
    // No more threads than items, so a count of 0 starts none and returns at once.
    for (int t = 0; t < std::min(threads, count); ++t) {
        pool.emplace_back([&] {
            for (int i = next++; i < count; i = next++) body(i);
        });
    }
    // Joining before the return keeps the captured references valid and makes the results visible
    // to the caller.
    for (auto& th : pool) th.join();
}

// One pack at one grid size. A single worker fills it, and the selection reads it after the
// threads have joined.
struct Block {
    int pack = 0;
    int sizeIndex = 0;
    int w = 0, h = 0;
    std::vector<Candidate> accepted;
    long tries = 0;
    double seconds = 0;
};


}  // namespace

// Derives the settings of try number i from its arguments and the pack table alone, so a try can
// be repeated without running those before it, given the same backoff.
GenParams BlockParams(uint64_t seed, int pack, int sizeIndex, long i, double backoff) {
    const PackTable::Entry& e = PackTable::Get(pack);
    double t = VariantRank(pack);
    // A pack with one size counts as the smallest, which also avoids dividing by zero.
    double u = e.nbSizes > 1 ? double(sizeIndex) / double(e.nbSizes - 1) : 0.0;
    double lo, hi;
    DensityRange(e.maxBridges, e.nbDirections, lo, hi);
    // The place in the variant weighs 0.6 and the grid size 0.4. With a range of 0.2 to 0.4, t = 1
    // and u = 0.5, the centre is 0.2 + 0.2 * 0.8 = 0.36.
    double center = lo + (hi - lo) * (0.6 * t + 0.4 * u);
    uint64_t blockSeed = Mix(Mix(seed, uint64_t(pack)), uint64_t(sizeIndex));
    const int quota = kPerBlock + kSpares;
    // Sweeps from 0 to 1 over 40 tries and starts again: i = 0 gives 0, i = 39 gives 1, i = 40
    // gives 0.
    double frac = double(i % quota) / double(quota - 1);
    GenParams p;
    p.w = e.sizes[sizeIndex].w;
    p.h = e.sizes[sizeIndex].h;
    p.maxBridges = e.maxBridges;
    p.nbDirections = e.nbDirections;
    // The sweep moves the density by up to 0.025 either way, so one block holds levels of varied
    // fullness. The lower limit of 0.08 holds however large the backoff grows.
    double density = std::max(0.08, center + 0.05 * (frac - 0.5) - backoff);
    // At least five islands, whatever the density: 0.36 on a 10x10 grid asks for 36, while 0.08 on
    // a 5x5 grid would ask for 2 and gets 5.
    p.targetIslands = std::max(5, int(std::lround(density * p.w * p.h)));
    // Both rates rise with the place in the variant: this one from 0.26 to 0.42, or from 0.32 to
    // 0.48 with four directions, the next from 0.3 to 0.5.
    p.singleRate = (e.nbDirections == 4 ? 0.32 : 0.26) + 0.16 * t;
    p.extraBridgeRate = 0.3 + 0.2 * t;
    // Mixed with i but not with the backoff, so each try has its own seed within the block.
    p.seed = Mix(blockSeed, uint64_t(i));
    return p;
}

namespace {

// Collects up to 40 accepted candidates. After 400000 tries it stops with what it has; the
// selection decides whether that is enough. The course depends on counts and not on time, so the
// number of threads does not change the outcome.
void GenerateBlock(uint64_t seed, Block& b) {
    auto start = std::chrono::steady_clock::now();
    const int quota = kPerBlock + kSpares;
    double backoff = 0;
    long sinceProgress = 0;
    for (long i = 0; int(b.accepted.size()) < quota && i < 400000; ++i) {
        GenParams p = BlockParams(seed, b.pack, b.sizeIndex, i, backoff);
        ++b.tries;
        ++sinceProgress;
        Candidate c;
        if (GrowAccepted(p, 60, c)) {
            b.accepted.push_back(c);
            sinceProgress = 0;
        } else if (sinceProgress >= 5000) {
            // Raised after 5000 failures in a row and not lowered after a success. Two steps make
            // 0.02, which is two islands fewer on a 10x10 grid.
            backoff += 0.01;  // the variant resists this density: ease off a little
            sinceProgress = 0;
        }
    }
    b.seconds = Seconds(start);
}

// False means that the file could not be opened. An empty file counts as read and gives an empty
// string.
bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::stringstream ss;
    ss << f.rdbuf();
    out = ss.str();
    return true;
}

// Result slot for one line of a pack file. While ok is false, error says why and islands, grade
// and key are not to be used.
struct CheckedLevel {
    bool ok = false;
    std::string error;
    Level level;
    StepStats stats;
    int islands = 0;
    double grade = 0;
    long nodes = 0;
    std::string key;
};

// Stops at the first failed test, so a level reports one reason. It runs on worker threads and
// writes to nothing but its own slot.
void CheckOne(CheckedLevel& c, long searchNodes) {
    std::string rules = CheckRules(c.level);
    if (!rules.empty()) {
        c.error = rules;
        return;
    }
    if (!SpansGrid(c.level)) {
        c.error = "islands do not span the grid";
        return;
    }
    if (!SpreadEvenly(c.level)) {
        c.error = "islands bunched in one part of the grid";
        return;
    }
    std::vector<int> values = c.level.Values();
    // Built from the island numbers alone, so the search cannot lean on the stored bridges.
    Puzzle pz = Puzzle::FromValues(c.level.w, c.level.h, c.level.maxBridges, c.level.nbDirections, values);
    // Two solutions are enough to show that a level is not unique, so the search need not count
    // further.
    ExactResult ex = CountSolutions(pz, 2, searchNodes);
    c.nodes = ex.nodes;
    // Has to come before the count is judged: one solution found in a search that was cut short
    // does not prove that there is no second.
    if (ex.aborted) {
        c.error = "uniqueness not proved (search budget)";
        return;
    }
    if (ex.solutions != 1) {
        c.error = ex.solutions == 0 ? "no solution" : "more than one solution";
        return;
    }
    GridTrace tr = TraceWithGrid(c.level);
    if (!tr.completed) {
        c.error = "hint solver: " + tr.failure;
        return;
    }
    HintSim sim(c.level);
    c.stats = sim.SolveFromEmpty();
    if (!c.stats.solved || c.stats.steps != tr.steps || c.stats.plusOneSteps != tr.plusOneSteps) {
        c.error = "the generator's hint stand-in disagrees with the game's hint solver";
        return;
    }
    c.islands = int(pz.value.size());
    c.grade = Grade(c.stats, c.islands);
    c.key = CanonicalKey(c.level.w, c.level.h, values);
    c.ok = true;
}

}  // namespace

// Reads one level, counted from 0. On failure error is set and l is left as it was, because it is
// filled after the last test. The returns use the comma operator: they assign the message, then
// return false.
bool ReadShippedLevel(const std::string& dir, int pack, int level, Level& l, std::string& error) {
    if (pack < 0 || pack >= PackTable::NB_PACKS) return error = "no pack " + std::to_string(pack), false;
    const PackTable::Entry& e = PackTable::Get(pack);
    std::string text;
    if (level < 0 || level >= e.nbLevels) return error = "no level " + std::to_string(level), false;
    if (!ReadFile(dir + "/" + std::to_string(pack), text)) return error = "cannot read " + dir + "/" + std::to_string(pack), false;
    std::stringstream rows(text);
    std::string row;
    // Lines have no index, so the earlier ones are read and overwritten until row holds the wanted
    // one.
    for (int k = 0; k <= level; ++k) {
        if (!std::getline(rows, row)) return error = "the file has no line for it", false;
    }
    std::vector<int> ints;
    if (!ParseLine(row, ints, error)) return false;
    // With 100 levels and 5 sizes a block has 20 levels, and level 45 gets size 2. If the division
    // leaves a rest, the last levels stay in the last size: with 3 sizes a block has 33, level 99
    // would give 3 and is held at 2.
    const PackTable::SizeWH size = e.sizes[std::min(level / (e.nbLevels / e.nbSizes), e.nbSizes - 1)];
    l = Level();
    l.w = size.w;
    l.h = size.h;
    l.maxBridges = e.maxBridges;
    l.nbDirections = e.nbDirections;
    // Five numbers make one bridge. A shorter group at the end is ignored, so 12 numbers give two
    // bridges.
    for (size_t i = 0; i + 4 < ints.size(); i += 5) {
        l.bridges.push_back({ints[i], ints[i + 1], ints[i + 2], ints[i + 3], ints[i + 4]});
    }
    return true;
}

// Draws in layers, each over the one before: dots, then bridges, then island numbers. Returns 1 if
// the level cannot be read. Unlike CheckCatalogue, it has no default for a null stream.
int ShowLevel(const std::string& dir, int pack, int level, bool withSolution, FILE* out) {
    Level l;
    std::string error;
    if (!ReadShippedLevel(dir, pack, level, l, error)) {
        std::fprintf(out, "pack %d level %d: %s\n", pack, level, error.c_str());
        return 1;
    }
    // Three characters per cell: numbers up to 24 (three bridges in eight directions) fit.
    std::vector<std::string> board(size_t(l.h), std::string(size_t(3 * l.w), ' '));
    // The text must be exactly three characters, or the rest of the row would shift. Cells outside
    // the grid are ignored, so a bad bridge cannot write past the board.
    auto put = [&](int x, int y, const std::string& s) {
        if (x >= 0 && x < l.w && y >= 0 && y < l.h) board[size_t(y)].replace(size_t(3 * x), 3, s);
    };
    for (int y = 0; y < l.h; ++y) {
        for (int x = 0; x < l.w; ++x) put(x, y, " . ");
    }
    if (withSolution) {
        for (const SolBridge& b : l.bridges) {
            // Each difference of comparisons gives -1, 0 or 1, the step from the first island
            // towards the second.
            const int dx = (b.x2 > b.x1) - (b.x2 < b.x1), dy = (b.y2 > b.y1) - (b.y2 < b.y1);
            // Held between 0 and 2 to index the three marks: two bridges give 1, drawn as = or H.
            // Diagonal marks do not show the number.
            const int n = std::max(1, std::min(b.count, 3)) - 1;
            std::string mark;
            if (dy == 0) mark = std::string(3, "-=#"[n]);
            else if (dx == 0) mark = std::string(" ") + "|H#"[n] + " ";
            else mark = dx == dy ? " \\ " : " / ";
            int x = b.x1 + dx, y = b.y1 + dy;
            // Marks the cells between the islands: from (1,1) to (4,1) these are x = 2 and 3. The
            // step limit ends the walk for a bridge that is neither straight nor diagonal, which
            // would miss its end.
            for (int steps = 0; (x != b.x2 || y != b.y2) && steps < 100; ++steps, x += dx, y += dy) put(x, y, mark);
        }
    }
    const std::vector<int> values = l.Values();
    int islands = 0;
    for (int c = 0; c < l.Cells(); ++c) {
        if (values[size_t(c)] <= 0) continue;
        ++islands;
        char num[16];
        // Both forms are three characters wide, as put requires: "(7)" and " 12".
        if (values[size_t(c)] < 10) std::snprintf(num, sizeof(num), "(%d)", values[size_t(c)]);
        else std::snprintf(num, sizeof(num), "%3d", values[size_t(c)]);
        // Cells are numbered row by row, so cell 13 on a grid 5 wide is x = 3, y = 2.
        put(c % l.w, c / l.w, num);
    }
    std::fprintf(out, "pack %d level %d: %dx%d, %d bridges, %d directions, %d islands\n", pack, level, l.w, l.h,
                 l.maxBridges, l.nbDirections, islands);
    for (const std::string& line : board) std::fprintf(out, "%s\n", line.c_str());
    return 0;
}

// Place of a pack among those with the same bridge limit and directions, by menu order, scaled to
// 0..1. Four such packs get 0, 1/3, 2/3 and 1; a pack alone in its variant gets 0.
double VariantRank(int packId) {
    const PackTable::Entry& me = PackTable::Get(packId);
    int rank = 0, count = 0;
    for (int id = 0; id < PackTable::NB_PACKS; ++id) {
        const PackTable::Entry& e = PackTable::Get(id);
        if (e.maxBridges != me.maxBridges || e.nbDirections != me.nbDirections) continue;
        ++count;
        if (e.menuOrder < me.menuOrder) ++rank;
    }
    return count > 1 ? double(rank) / double(count - 1) : 0.0;
}

int GenerateCatalogue(const GenerateOptions& o) {
    auto start = std::chrono::steady_clock::now();
    std::vector<Block> blocks;
    for (int id = 0; id < PackTable::NB_PACKS; ++id) {
        const PackTable::Entry& e = PackTable::Get(id);
        for (int s = 0; s < e.nbSizes; ++s) {
            Block b;
            b.pack = id;
            b.sizeIndex = s;
            b.w = e.sizes[s].w;
            b.h = e.sizes[s].h;
            blocks.push_back(b);
        }
    }
    // Slowest blocks first so the pool ends together.
    std::vector<int> order(blocks.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
    // The effort is estimated as cells * directions * bridge limit: 2400 for 10x10 with 8 and 3,
    // 196 for 7x7 with 4 and 1. Workers take blocks in this order, which affects the running time
    // but not the levels.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const PackTable::Entry& ea = PackTable::Get(blocks[a].pack);
        const PackTable::Entry& eb = PackTable::Get(blocks[b].pack);
        return blocks[a].w * blocks[a].h * ea.nbDirections * ea.maxBridges >
               blocks[b].w * blocks[b].h * eb.nbDirections * eb.maxBridges;
    });
    std::mutex printMutex;
    int threads = Threads(o.threads);
    ParallelFor(int(order.size()), threads, [&](int k) {
        Block& b = blocks[size_t(order[size_t(k)])];
        GenerateBlock(o.seed, b);
        if (o.verbose) {
            // Keeps the lines of different workers apart. Their order may differ from run to run.
            std::lock_guard<std::mutex> lock(printMutex);
            std::printf("pack %2d %2dx%-2d: %2zu accepted of %6ld grown, %.1f s\n", b.pack, b.w, b.h,
                        b.accepted.size(), b.tries, b.seconds);
            std::fflush(stdout);
        }
    });
    // Selection runs in menu order so duplicates resolve the same way on every run, and so each
    // pack can be made harder than the earlier packs of its variant at the same grid size.
    std::vector<int> byMenu(blocks.size());
    for (size_t i = 0; i < byMenu.size(); ++i) byMenu[i] = int(i);
    // A stable sort keeps the sizes of one pack in the order in which they were added.
    std::stable_sort(byMenu.begin(), byMenu.end(), [&](int a, int b) {
        return PackTable::Get(blocks[a].pack).menuOrder < PackTable::Get(blocks[b].pack).menuOrder;
    });
    // Holds the keys of picked levels only, so a candidate passed over in one block can still be
    // used in a later one.
    std::set<std::string> used;
    std::map<std::string, double> lastMean;  // (variant, size) -> mean grade of the latest block
    // Indexed by pack, then by grid size. Writing in that order puts a level at the line from
    // which readers derive its size.
    std::vector<std::vector<std::vector<std::string>>> lines(PackTable::NB_PACKS);
    int failures = 0;
    for (int bi : byMenu) {
        Block& b = blocks[size_t(bi)];
        const PackTable::Entry& e = PackTable::Get(b.pack);
        std::vector<Candidate> pool;
        std::set<std::string> inPool;
        for (Candidate& c : b.accepted) {
            if (used.count(c.key) || inPool.count(c.key)) continue;
            if (!TraceWithGrid(c.level).completed) continue;  // the game's own solver has the last word
            inPool.insert(c.key);
            pool.push_back(c);
        }
        // The key breaks ties between equal grades. Keys are unique within the pool, so the order
        // is the same on every run.
        std::sort(pool.begin(), pool.end(), [](const Candidate& l, const Candidate& r) {
            if (l.grade != r.grade) return l.grade < r.grade;
            return l.key < r.key;
        });
        std::string sizeKey = std::to_string(e.maxBridges) + "/" + std::to_string(e.nbDirections) + " " +
                              std::to_string(b.w) + "x" + std::to_string(b.h);
        double floor = lastMean.count(sizeKey) ? lastMean[sizeKey] : -1.0;
        // Twenty picks spread over pool[offset..]; the offset grows until the block is harder than
        // the previous block of the same variant and size.
        std::vector<size_t> picks;
        double mean = 0;
        // With 40 candidates, offset 0 spreads the picks over 0..39 and offset 20 takes exactly
        // 20..39. The span is at least 19, so the twenty indices differ. A pool below twenty skips
        // the loop and leaves picks empty.
        for (size_t offset = 0; offset + kPerBlock <= pool.size(); ++offset) {
            picks.clear();
            size_t span = pool.size() - 1 - offset;
            mean = 0;
            for (int j = 0; j < kPerBlock; ++j) {
                size_t idx = offset + size_t(std::lround(double(j) * double(span) / (kPerBlock - 1)));
                picks.push_back(idx);
                mean += pool[idx].grade / kPerBlock;
            }
            // Asks for a margin: after a mean of 10 the new one must exceed 10.8. If no offset
            // reaches it, the hardest twenty remain, and they are accepted below as long as they
            // beat the plain mean.
            if (mean > floor * 1.03 + 0.5) break;
        }
        if (picks.size() < size_t(kPerBlock)) {
            std::fprintf(stderr, "pack %d size %dx%d: only %zu usable candidates\n", b.pack, b.w, b.h, pool.size());
            ++failures;
            continue;
        }
        // Counted as a failure, but the block is still recorded, so later blocks are compared too
        // and one run reports all problems.
        if (mean <= floor) {
            std::fprintf(stderr, "pack %d size %dx%d: not harder than the earlier pack (%.1f <= %.1f)\n", b.pack,
                         b.w, b.h, mean, floor);
            ++failures;
        }
        lastMean[sizeKey] = mean;
        std::vector<std::string> blockLines;
        for (size_t idx : picks) {
            used.insert(pool[idx].key);
            blockLines.push_back(FormatLine(pool[idx].level));
        }
        if (lines[size_t(b.pack)].size() <= size_t(b.sizeIndex)) lines[size_t(b.pack)].resize(size_t(b.sizeIndex) + 1);
        lines[size_t(b.pack)][size_t(b.sizeIndex)] = blockLines;
    }
    // Stands before the first file is opened, so a failed selection leaves the existing files
    // untouched.
    if (failures) return 1;
    for (int id = 0; id < PackTable::NB_PACKS; ++id) {
        std::string path = o.outDir + "/" + std::to_string(id);
        // Binary mode keeps the line end a single line feed on all platforms. The output folder
        // must exist, since opening a file does not create it.
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        if (!f) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        for (const auto& block : lines[size_t(id)]) {
            for (const std::string& l : block) f << l << '\n';
        }
    }
    if (o.verbose) std::printf("generated %d packs in %.1f s with %d threads (seed %llu)\n", PackTable::NB_PACKS, Seconds(start),
                threads, (unsigned long long)o.seed);
    return 0;
}

// Works in three passes: read and parse, prove the levels in parallel, then compare them in order.
// Problems are printed and counted without stopping, and the result is 1 if there was at least
// one.
int CheckCatalogue(const std::string& dir, int threadsWanted, FILE* out, long searchNodes) {
    if (!out) out = stdout;
    auto start = std::chrono::steady_clock::now();
    int errors = 0;
    std::vector<std::vector<CheckedLevel>> packs(PackTable::NB_PACKS);
    // Points into the vectors of packs. Each of them gets its final size before the first pointer
    // is taken; resizing one later would leave these dangling.
    std::vector<CheckedLevel*> all;
    for (int id = 0; id < PackTable::NB_PACKS; ++id) {
        const PackTable::Entry& e = PackTable::Get(id);
        std::string path = dir + "/" + std::to_string(id);
        std::string text;
        if (!ReadFile(path, text)) {
            std::fprintf(out, "pack %d: cannot read %s\n", id, path.c_str());
            ++errors;
            continue;
        }
        if (text.empty() || text.back() != '\n') {
            std::fprintf(out, "pack %d: the file must end with a line feed\n", id);
            ++errors;
        }
        std::vector<std::string> rows;
        size_t pos = 0;
        // A final line feed adds no empty row: "a\nb\n" gives two rows, and so does "a\nb".
        while (pos < text.size()) {
            size_t nl = text.find('\n', pos);
            if (nl == std::string::npos) nl = text.size();
            rows.push_back(text.substr(pos, nl - pos));
            pos = nl + 1;
        }
        if (int(rows.size()) != e.nbLevels) {
            std::fprintf(out, "pack %d: %zu lines, %d expected\n", id, rows.size(), e.nbLevels);
            ++errors;
        }
        // Used as a divisor below, so a pack needs at least as many levels as sizes.
        int per = e.nbLevels / e.nbSizes;
        packs[size_t(id)].resize(rows.size());
        for (size_t k = 0; k < rows.size(); ++k) {
            CheckedLevel& c = packs[size_t(id)][k];
            std::vector<int> ints;
            // A line that cannot be parsed keeps ok false and is not queued for the solvers. The
            // later pass reports it with the other failures.
            if (!ParseLine(rows[k], ints, c.error)) continue;
            int s = std::min(int(k) / per, e.nbSizes - 1);
            c.level.w = e.sizes[s].w;
            c.level.h = e.sizes[s].h;
            c.level.maxBridges = e.maxBridges;
            c.level.nbDirections = e.nbDirections;
            for (size_t i = 0; i + 4 < ints.size(); i += 5) {
                c.level.bridges.push_back({ints[i], ints[i + 1], ints[i + 2], ints[i + 3], ints[i + 4]});
            }
            all.push_back(&c);
        }
    }
    int threads = Threads(threadsWanted);
    // Each index has its own slot, so no lock is needed.
    ParallelFor(int(all.size()), threads, [&](int i) { CheckOne(*all[size_t(i)], searchNodes); });

    // Maps a key to the pack and level where it was first seen, which the duplicate message names.
    std::map<std::string, std::pair<int, int>> seen;
    // Mean grade per (variant, size) in menu order, to see later packs come out harder.
    std::map<std::string, std::vector<std::pair<int, double>>> bySize;
    std::fprintf(out, "%-4s %-6s %-7s %-15s %-16s %-18s %-10s %s\n", "pack", "levels", "variant", "islands min/avg/max",
                "density avg", "grade min/avg/max", "plus-one", "search nodes avg");
    for (int id = 0; id < PackTable::NB_PACKS; ++id) {
        const PackTable::Entry& e = PackTable::Get(id);
        int per = e.nbLevels / e.nbSizes;
        auto& levels = packs[size_t(id)];
        int minI = 1 << 30, maxI = 0, n = 0;
        double sumI = 0, sumD = 0, minG = 1e9, maxG = 0, sumG = 0, sumP = 0, sumN = 0;
        for (size_t k = 0; k < levels.size(); ++k) {
            CheckedLevel& c = levels[k];
            if (!c.ok) {
                std::fprintf(out, "pack %d level %zu: %s\n", id, k, c.error.c_str());
                ++errors;
                continue;
            }
            auto it = seen.find(c.key);
            if (it != seen.end()) {
                std::fprintf(out, "pack %d level %zu: same puzzle as pack %d level %d (maybe mirrored or turned)\n", id, k,
                            it->second.first, it->second.second);
                ++errors;
            } else {
                seen[c.key] = {id, int(k)};
            }
            // The first level of a block is skipped, because grades start again with each grid
            // size: with blocks of 20, level 20 is not compared with 19. This also keeps k - 1
            // from going below 0. A level after a failed one has no grade to compare with.
            if (k % size_t(per) != 0 && levels[k - 1].ok && c.grade < levels[k - 1].grade) {
                std::fprintf(out, "pack %d level %zu: easier than the level before it (grade %.1f < %.1f)\n", id, k, c.grade,
                            levels[k - 1].grade);
                ++errors;
            }
            ++n;
            minI = std::min(minI, c.islands);
            maxI = std::max(maxI, c.islands);
            sumI += c.islands;
            sumD += double(c.islands) / double(c.level.w * c.level.h);
            minG = std::min(minG, c.grade);
            maxG = std::max(maxG, c.grade);
            sumG += c.grade;
            sumP += c.stats.plusOneSteps;
            sumN += double(c.nodes);
        }
        for (int s = 0; s < e.nbSizes; ++s) {
            double g = 0;
            int m = 0;
            // The second bound covers files with too few lines.
            for (int k = s * per; k < (s + 1) * per && k < int(levels.size()); ++k) {
                if (levels[size_t(k)].ok) {
                    g += levels[size_t(k)].grade;
                    ++m;
                }
            }
            std::string key = std::to_string(e.maxBridges) + "/" + std::to_string(e.nbDirections) + " " +
                              std::to_string(e.sizes[s].w) + "x" + std::to_string(e.sizes[s].h);
            // A block without a valid level has no mean and is left out of the comparison.
            if (m) bySize[key].push_back({e.menuOrder, g / m});
        }
        // No valid level means no averages: the divisions below would be by zero.
        if (n == 0) continue;
        char variant[8];
        std::snprintf(variant, sizeof(variant), "%db%dd", e.maxBridges, e.nbDirections);
        std::fprintf(out, "%-4d %-6d %-7s %3d/%5.1f/%-3d       %.3f            %5.1f/%5.1f/%-5.1f   %5.2f      %.0f\n", id,
                    int(levels.size()), variant, minI, sumI / n, maxI, sumD / n, minG, sumG / n, maxG, sumP / n,
                    sumN / n);
    }
    for (auto& kv : bySize) {
        auto v = kv.second;
        // Sorts by menu place, the first member of the pair.
        std::sort(v.begin(), v.end());
        for (size_t i = 1; i < v.size(); ++i) {
            // An equal mean counts as a problem too, matching the generator, which refuses a block
            // that does not exceed the one before.
            if (v[i].second <= v[i - 1].second) {
                std::fprintf(out, "%s: the pack at menu place %d is not harder than the one at %d (%.1f <= %.1f)\n",
                            kv.first.c_str(), v[i].first, v[i - 1].first, v[i].second, v[i - 1].second);
                ++errors;
            }
        }
    }
    std::fprintf(out, "checked %zu levels in %.2f s with %d threads: %d problem(s)\n", all.size(), Seconds(start), threads,
                errors);
    return errors ? 1 : 0;
}

}  // namespace levelgen
