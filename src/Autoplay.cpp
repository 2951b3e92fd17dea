#include "src/Autoplay.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/Director.h"
#include "engine/scene/MenuItem.h"
#include "game/model/Grid.h"
#include "game/board/GMGame.h"
#include "game/menus/MsgBox.h"
#include "game/progress/Packs.h"
#include "game/progress/SaveLegacy.h"
#include "src/HeadlessDriver.h"

extern char** environ;

namespace {

constexpr int NB_PACKS = 18;

struct AutoplayOptions {
    int firstPack = 0;
    int lastPack = NB_PACKS - 1;
    int threads = 0;
    int childPack = -1;  // set in a pack's own process
    std::string folder;  // where the packs' writable folders go
};

bool ParseRange(const char* text, int& first, int& last) {
    char* end = nullptr;
    long a = std::strtol(text, &end, 10);
    if (end == text || a < 0 || a >= NB_PACKS) return false;
    long b = a;
    if (*end == '-') {
        const char* rest = end + 1;
        b = std::strtol(rest, &end, 10);
        if (end == rest || b < a || b >= NB_PACKS) return false;
    }
    if (*end != '\0') return false;
    first = int(a);
    last = int(b);
    return true;
}

bool ParseAutoplay(int argc, char** argv, AutoplayOptions& o) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--autoplay") continue;
        if (arg == "--headless") continue;  // the autoplay never opens a window
        if (!value) return false;
        ++i;
        if (arg == "--packs") {
            if (!ParseRange(value, o.firstPack, o.lastPack)) return false;
        } else if (arg == "--threads") {
            char* end = nullptr;
            long n = std::strtol(value, &end, 10);
            if (end == value || *end != '\0' || n < 1 || n > 256) return false;
            o.threads = int(n);
        } else if (arg == "--autoplay-folder") {
            o.folder = value;
        } else if (arg == "--autoplay-pack") {
            int last = 0;
            if (!ParseRange(value, o.childPack, last) || last != o.childPack) return false;
        } else {
            return false;
        }
    }
    return true;
}

// ------------------------------------------------------------------------------------------------
// One pack, in this process.

class PackPlayer {
public:
    explicit PackPlayer(int pack) : _pack(pack) {}

    int Run() {
        if (!_driver.Start(_pack, 0)) {
            std::printf("F %d -1 the game did not start\n", _pack);
            return 1;
        }
        Pack* pack = Packs::GetPack(_pack);
        const int count = pack ? pack->nbLevels : 0;
        int failures = 0;
        for (int level = 0; level < count; ++level) {
            std::string why;
            int moves = 0;
            if (PlayLevel(level, moves, why)) {
                std::printf("L %d %d %d\n", _pack, level, moves);
            } else {
                ++failures;
                std::printf("F %d %d %s\n", _pack, level, why.c_str());
                std::fflush(stdout);
                break;  // the next levels would start from a board in an unknown state
            }
            std::fflush(stdout);
        }
        _driver.Stop();
        if (failures == 0) failures += CheckFileOnDisk(count);
        std::printf("D %d %d\n", _pack, failures);
        std::fflush(stdout);
        return failures ? 1 : 0;
    }

private:
    GMGame* Board() const { return _driver.Board(); }

    // The player's count between the two ends of a solution bridge.
    static int PlayerCount(const Island& a, const Island& b) {
        for (const Bridge& bridge : a.currentBridges)
            if (bridge.GetOther(a) == &b) return bridge.count;
        return 0;
    }

    static std::string BoardState(const Grid& grid) {
        std::string text = "board";
        for (int i = 0; i < grid.GetNbCells(); ++i) {
            const Island* island = grid.GetIsland(i);
            if (island && island->IsIsland())
                text += " (" + std::to_string(island->pos.x) + "," + std::to_string(island->pos.y) + ")" +
                        std::to_string(island->currentValue) + "/" + std::to_string(island->value);
        }
        return text;
    }

    bool PlayLevel(int level, int& moves, std::string& why) {
        if (!_driver.FramesUntil([&] { return _driver.LevelOpen(_pack, level); })) {
            why = "the level never opened";
            return false;
        }
        Grid& grid = Board()->GetGrid();
        const std::vector<SolutionMove> pairs = grid.GetSolutionMoves();
        int total = 0;
        for (const SolutionMove& p : pairs) total += p.count;
        const int budget = 2 * total + 8;
        const int maxBridges = grid.GetConfig().maxBridges;
        while (Board() && Board()->GetState() == GS_PLAYING) {
            const SolutionMove* next = nullptr;
            for (const SolutionMove& p : pairs)
                if (PlayerCount(*grid.GetIsland(p.from), *grid.GetIsland(p.to)) != p.count) {
                    next = &p;
                    break;
                }
            if (!next) {
                _driver.Frame();  // the play mode tests completion in the next frame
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
            // Half way, then onto the far island: a quick flick of the finger, seen in two frames.
            _driver.Drag(a, b, 2);
            if (!Board() || Board()->GetState() != GS_PLAYING) break;
            const int after = PlayerCount(*grid.GetIsland(a), *grid.GetIsland(b));
            if (std::getenv("SPANWISE_AUTOPLAY_TRACE"))
                std::fprintf(stderr, "level %d: drag (%d,%d)->(%d,%d) %d->%d; %s\n", level, a.x, a.y, b.x, b.y, before,
                             after, BoardState(grid).c_str());
            if (after != (before + 1) % (maxBridges + 1)) {
                why = "a drag from (" + std::to_string(a.x) + "," + std::to_string(a.y) + ") to (" +
                      std::to_string(b.x) + "," + std::to_string(b.y) + ") went from " + std::to_string(before) +
                      " to " + std::to_string(after) + " bridges; " + BoardState(grid);
                return false;
            }
        }
        if (!_driver.FramesUntil([&] { return Board() && Board()->IsMessageBoxOpen(); })) {
            why = "the completion box never opened";
            return false;
        }
        const Pack* pack = Packs::GetPack(_pack);
        const SaveLegacy* save = SaveLegacy::Get;
        if (!pack || !save || save->levelStates.size() <= size_t(_pack) ||
            save->levelStates[size_t(_pack)].size() <= size_t(level) || save->levelStates[size_t(_pack)][size_t(level)] != 2) {
            why = "the progress record does not say solved without a hint";
            return false;
        }
        // A player presses Next once the box has risen to rest, where it can be seen.
        if (!_driver.FramesUntil([&] { return MsgBox::RestingButton(0) != nullptr; })) {
            why = "the completion box never came to rest";
            return false;
        }
        const engine::Vec2 p = HeadlessDriver::Centre(*MsgBox::RestingButton(0));
        if (p.x < 0 || p.x > HeadlessDriver::WIDTH || p.y < 0 || p.y > HeadlessDriver::HEIGHT) {
            why = "the completion box's Next button rests outside the screen";
            return false;
        }
        const engine::Vec2 at = HeadlessDriver::ToWindow(p);
        _driver.Tap(2, at);
        if (std::getenv("SPANWISE_AUTOPLAY_TRACE"))
            std::fprintf(stderr, "level %d: next pressed at (%.0f,%.0f); then %s\n", level, at.x, at.y,
                         Board() ? BoardState(Board()->GetGrid()).c_str() : "no board");
        return true;
    }

    // The progress file on disk, loaded into a fresh record, says solved for every level played.
    int CheckFileOnDisk(int count) {
        Packs::Init();
        SaveLegacy fresh;
        fresh.Init();
        fresh.LoadGame();
        int wrong = 0;
        for (int level = 0; level < count; ++level) {
            const bool ok = fresh.levelStates.size() > size_t(_pack) &&
                            fresh.levelStates[size_t(_pack)].size() > size_t(level) &&
                            fresh.levelStates[size_t(_pack)][size_t(level)] == 2;
            if (!ok) {
                std::printf("F %d %d the progress file loaded afresh does not say solved\n", _pack, level);
                ++wrong;
            }
        }
        fresh.Term();
        Packs::Term();
        return wrong;
    }

    int _pack;
    HeadlessDriver _driver;
};

// ------------------------------------------------------------------------------------------------
// The parent: one process per pack, their reports gathered.

struct Child {
    int pack = -1;
    pid_t pid = -1;
    int fd = -1;
    std::string pending;
    bool done = false;
};

std::string SelfPath(const char* argv0) {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(argv0) : self.string();
}

bool StartChild(const std::string& self, const AutoplayOptions& o, int pack, Child& child) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    const std::string folder = o.folder + "/pack-" + std::to_string(pack);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder, ec);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    std::vector<std::string> args = {self, "--autoplay", "--autoplay-pack", std::to_string(pack)};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    // The child's own writable folder: its progress file is the one it checks at the end.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "SPANWISE_DATA_DIR=", 18) != 0) env.push_back(*e);
    env.push_back("SPANWISE_DATA_DIR=" + folder);
    env.push_back("SPANWISE_QUIET_LOG=1");
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(&e[0]);
    envp.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return false;
    }
    child.pack = pack;
    child.pid = pid;
    child.fd = fds[0];
    return true;
}

struct Totals {
    int levels = 0;
    int expected = 0;
    long moves = 0;
    int failures = 0;
    std::vector<std::string> failureLines;
};

void TakeLine(const std::string& line, Totals& t) {
    if (line.size() < 2) return;
    if (line[0] == 'L') {
        int pack = 0, level = 0, moves = 0;
        if (std::sscanf(line.c_str(), "L %d %d %d", &pack, &level, &moves) == 3) {
            ++t.levels;
            t.moves += moves;
        }
    } else if (line[0] == 'F') {
        ++t.failures;
        int pack = 0, level = 0, used = 0;
        if (std::sscanf(line.c_str(), "F %d %d %n", &pack, &level, &used) >= 2)
            t.failureLines.push_back("pack " + std::to_string(pack) + " level " + std::to_string(level) + ": " +
                                     line.substr(size_t(used)));
        else
            t.failureLines.push_back(line);
    }
}

void DrawBar(const Totals& t, double seconds, bool final) {
    const int width = 30;
    const double share = t.expected ? double(t.levels) / t.expected : 1.0;
    const int filled = int(share * width);
    const double rate = seconds > 0 ? t.levels / seconds : 0;
    const double left = rate > 0 ? (t.expected - t.levels) / rate : 0;
    std::fprintf(stderr, "\r[%s%s] %d/%d levels  %.0f levels/s  %.0f s left  %d failed%s",
                 std::string(size_t(filled), '#').c_str(), std::string(size_t(width - filled), '.').c_str(), t.levels,
                 t.expected, rate, left, t.failures, final ? "\n" : "  ");
    std::fflush(stderr);
}

int RunParent(const AutoplayOptions& options, const char* argv0) {
    AutoplayOptions o = options;
    if (o.threads <= 0) o.threads = std::max(1, int(sysconf(_SC_NPROCESSORS_ONLN)));
    if (o.folder.empty()) {
        const char* data = std::getenv("SPANWISE_DATA_DIR");
        o.folder = std::string(data && *data ? data : "/tmp") + "/autoplay-" + std::to_string(::getpid());
    }
    const std::string self = SelfPath(argv0);
    Totals totals;
    Packs::Init();
    for (int p = o.firstPack; p <= o.lastPack; ++p)
        if (Pack* pack = Packs::GetPack(p)) totals.expected += pack->nbLevels;
    Packs::Term();

    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    const bool terminal = ::isatty(2);
    std::vector<Child> children;
    int nextPack = o.firstPack;
    int running = 0;
    while (nextPack <= o.lastPack || running > 0) {
        while (nextPack <= o.lastPack && running < o.threads) {
            Child child;
            if (!StartChild(self, o, nextPack, child)) {
                totals.failureLines.push_back("pack " + std::to_string(nextPack) + ": could not start its process");
                ++totals.failures;
            } else {
                children.push_back(child);
                ++running;
            }
            ++nextPack;
        }
        std::vector<pollfd> fds;
        std::vector<size_t> index;
        for (size_t i = 0; i < children.size(); ++i)
            if (!children[i].done) {
                fds.push_back({children[i].fd, POLLIN, 0});
                index.push_back(i);
            }
        if (fds.empty()) break;
        ::poll(fds.data(), fds.size(), 200);
        for (size_t k = 0; k < fds.size(); ++k) {
            if (!(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Child& c = children[index[k]];
            char buffer[4096];
            ssize_t n = ::read(c.fd, buffer, sizeof buffer);
            if (n > 0) {
                c.pending.append(buffer, size_t(n));
                size_t eol;
                while ((eol = c.pending.find('\n')) != std::string::npos) {
                    TakeLine(c.pending.substr(0, eol), totals);
                    c.pending.erase(0, eol + 1);
                }
                continue;
            }
            ::close(c.fd);
            c.done = true;
            --running;
            int status = 0;
            ::waitpid(c.pid, &status, 0);
            if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 1)) {
                ++totals.failures;
                totals.failureLines.push_back("pack " + std::to_string(c.pack) + ": its process ended abnormally (" +
                                              (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                                                   : "exit " + std::to_string(WEXITSTATUS(status))) +
                                              ")");
            }
        }
        if (terminal) DrawBar(totals, elapsed(), false);
    }
    const double seconds = elapsed();
    if (terminal) DrawBar(totals, seconds, true);
    for (const std::string& line : totals.failureLines) std::printf("autoplay: FAILED %s\n", line.c_str());
    const bool allPlayed = totals.levels == totals.expected;
    std::printf("autoplay: %d/%d levels solved, %ld moves, %d failures, %.1f s wall, %d processes (%.0f levels/s)\n",
                totals.levels, totals.expected, totals.moves, totals.failures, seconds,
                o.threads, seconds > 0 ? totals.levels / seconds : 0.0);
    std::error_code ec;
    if (totals.failures == 0 && allPlayed) std::filesystem::remove_all(o.folder, ec);
    // A process that ended abnormally is counted among the failures.
    return totals.failures == 0 && allPlayed ? 0 : 1;
}

}  // namespace

bool IsAutoplay(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--autoplay") == 0) return true;
    return false;
}

int RunAutoplay(int argc, char** argv) {
    AutoplayOptions options;
    if (!ParseAutoplay(argc, argv, options)) {
        std::fprintf(stderr, "usage: spanwise --autoplay [--packs A-B] [--threads N] [--autoplay-folder DIR]\n");
        return 2;
    }
    if (options.childPack >= 0) return PackPlayer(options.childPack).Run();
    return RunParent(options, argv[0]);
}
