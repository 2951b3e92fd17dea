// The progress survives a game killed at any moment. A hundred times the game starts headless on the
// progress folder the runs before left, reports what it loaded, solves a random level with
// injected drags (a hint taken on some), and is killed with SIGKILL at a random moment: while it
// starts or plays, right as the last bridge goes down (the save runs in that frame), or after the
// save. Each restart must load, keep every level whose save had finished before the kill, and
// report no level better than it was played. The seed of the random choices is printed first and
// the counts at the end; a run given that seed again makes the same choices of level, hint and
// moment (the instant of each kill still follows the clock).
//
//   kill_test [KILLS] [--seed S] the whole run (100 by default); exit code 0 when every check held
//   kill_test --keep-board       boards left unfinished, killed, and opened again
//   kill_test --child P L H      one game: plays level L of pack P (H=1: with a hint), on the
//                                progress folder in SPANWISE_DATA_DIR
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "game/model/Grid.h"
#include "game/model/PlayerBoard.h"
#include "game/progress/SaveLegacy.h"
#include "game/board/GMGame.h"
#include "game/progress/Packs.h"
#include "tests/support/SpanGameRun.h"

namespace {

// Packs played: the first few, so that levels get played more than once and records meet.
constexpr int PACKS = 3;

void Say(const std::string& line) {
    std::string text = line + "\n";
    (void)!::write(1, text.data(), text.size());
}

// ------------------------------------------------------------------------------------------------
// The child: one game.

class Child {
public:
    int Run(int pack, int level, bool hint) {
        if (!_driver.StartGame(harness::PlayerOptions(), pack, level)) {
            Say("error the game did not start");
            return 1;
        }
        if (!_driver.FramesUntil([&] { return _driver.LevelOpen(pack, level); }, WAIT)) {
            Say("error the level never opened");
            return 1;
        }
        // What the restart loaded, every pack played.
        std::ostringstream loaded;
        loaded << "loaded";
        for (int p = 0; p < PACKS; ++p) {
            Pack* pk = Packs::GetPack(p);
            const uint8_t* save = pk ? pk->GetSave() : nullptr;
            for (int l = 0; pk && l < pk->nbLevels; ++l) loaded << ' ' << int(save ? save[l] : 255);
            loaded << " |";
        }
        Say(loaded.str());
        // A board an earlier, killed game kept for this level (and its hint) is set aside: this
        // game plays from the empty board.
        if (SaveLegacy::Get != nullptr && SaveLegacy::Get->keptBoards.erase({pack, level}) > 0) GMGame::LaunchLevel(pack, level);
        if (hint) Board()->UICallback("hint");
        std::vector<std::pair<XY, XY>> drags;
        for (const SolutionMove& m : Board()->GetGrid().GetSolutionMoves())
            for (int n = 0; n < m.count; ++n) drags.push_back({m.from, m.to});
        Say("playing " + std::to_string(drags.size()));
        for (size_t k = 0; k < drags.size(); ++k) {
            // The frame of the last release completes the level and saves it.
            if (k + 1 == drags.size()) Say("last");
            _driver.DragCells(drags[k].first, drags[k].second, 3);
            if (Board()->GetState() != GS_PLAYING) break;
        }
        if (!_driver.FramesUntil([&] { return Board() && Board()->GetState() != GS_PLAYING; }, WAIT)) {
            Say("error the level did not complete");
            return 1;
        }
        Say("saved");
        // Waits here to be killed; a parent that never kills ends it cleanly.
        for (int i = 0; i < 40; ++i) {
            _driver.Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        _driver.Stop();
        Say("ended");
        return 0;
    }

    // Opens the level, says how many bridges it shows, builds `moves` of its solution's drags,
    // says "kept" once they are on disk, and waits to be killed.
    int Keep(int pack, int level, int moves) {
        if (!_driver.StartGame(harness::PlayerOptions(), pack, level) ||
            !_driver.FramesUntil([&] { return _driver.LevelOpen(pack, level); }, WAIT)) {
            Say("error the level never opened");
            return 1;
        }
        Say("opened " + Describe());
        std::vector<SolutionMove> solution = Board()->GetGrid().GetSolutionMoves();
        for (int k = 0; k < moves && k < int(solution.size()); ++k) _driver.DragCells(solution[size_t(k)].from, solution[size_t(k)].to, 3);
        if (!_driver.FramesUntil([&] { return !Board()->IsKeptBoardUnsaved(); }, WAIT)) {
            Say("error the board was never saved");
            return 1;
        }
        Say("kept " + Describe());
        for (int i = 0; i < 400; ++i) {
            _driver.Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return 0;
    }

private:
    static constexpr int WAIT = harness::SpanGameRun::WAIT_FRAMES;

    // The player's bridges on the board, "x1,y1-x2,y2xN" each, in scan order.
    std::string Describe() {
        std::string out;
        for (const PlayerBridge& b : PlayerBoard::Capture(Board()->GetGrid()))
            out += std::to_string(b.a.x) + "," + std::to_string(b.a.y) + "-" + std::to_string(b.b.x) + "," +
                   std::to_string(b.b.y) + "x" + std::to_string(b.count) + " ";
        return out.empty() ? "nothing" : out;
    }

    GMGame* Board() const { return _driver.Board(); }

    harness::SpanGameRun _driver;
};

// ------------------------------------------------------------------------------------------------
// The parent: starts children, kills them, checks what each restart loaded.

struct Run {
    pid_t pid = -1;
    int out = -1;
    std::string buffer;
    std::vector<std::string> lines;
};

// Runs this program again with `args` (after its own name), its standard output piped to us.
Run Spawn(const std::string& self, const std::vector<std::string>& args) {
    int fds[2];
    if (::pipe(fds) != 0) std::abort();
    Run run;
    run.pid = ::fork();
    if (run.pid == 0) {
        ::dup2(fds[1], 1);
        ::close(fds[0]);
        ::close(fds[1]);
        std::vector<char*> argv{const_cast<char*>(self.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(self.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    run.out = fds[0];
    return run;
}

Run Start(const std::string& self, int pack, int level, bool hint) {
    return Spawn(self, {"--child", std::to_string(pack), std::to_string(level), hint ? "1" : "0"});
}

// Reads what the child said within `ms` milliseconds; true when a line starting with `word` came.
bool WaitFor(Run& run, const std::string& word, int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        for (const std::string& line : run.lines)
            if (line.rfind(word, 0) == 0) return true;
        const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count());
        if (left <= 0) return false;
        pollfd p{run.out, POLLIN, 0};
        if (::poll(&p, 1, left) <= 0) continue;
        char chunk[4096];
        const ssize_t n = ::read(run.out, chunk, sizeof chunk);
        if (n <= 0) return false;
        run.buffer.append(chunk, size_t(n));
        size_t end;
        while ((end = run.buffer.find('\n')) != std::string::npos) {
            run.lines.push_back(run.buffer.substr(0, end));
            run.buffer.erase(0, end + 1);
        }
    }
}

bool Has(const Run& run, const std::string& word) {
    for (const std::string& line : run.lines)
        if (line.rfind(word, 0) == 0) return true;
    return false;
}

// The loaded states, pack by pack, from a "loaded" line.
std::vector<std::vector<int>> Loaded(const Run& run) {
    std::vector<std::vector<int>> packs(1);
    for (const std::string& line : run.lines) {
        if (line.rfind("loaded", 0) != 0) continue;
        std::istringstream in(line.substr(6));
        std::string word;
        while (in >> word) {
            if (word == "|") {
                packs.emplace_back();
            } else {
                packs.back().push_back(std::atoi(word.c_str()));
            }
        }
        packs.pop_back();
        return packs;
    }
    return {};
}

int Parent(const std::string& self, int kills, uint32_t seed) {
    const char* folder = std::getenv("SPANWISE_DATA_DIR");
    if (folder == nullptr || !*folder) {
        std::fprintf(stderr, "kill_test: set SPANWISE_DATA_DIR to an empty folder of its own\n");
        return 2;
    }
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::printf("kill_test: seed %u (replay: kill_test %d --seed %u)\n", seed, kills, seed);
    std::fflush(stdout);
    std::mt19937 random(seed);
    // Level counts and the first progress file: one game played to its end, unkilled.
    Run first = Start(self, 0, 0, false);
    const bool firstOk = WaitFor(first, "ended", 30000);
    ::kill(first.pid, SIGKILL);
    ::waitpid(first.pid, nullptr, 0);
    ::close(first.out);
    std::vector<std::vector<int>> sizes = Loaded(first);
    if (!firstOk || sizes.size() != size_t(PACKS)) {
        std::fprintf(stderr, "kill_test: the first game did not play to its end\n");
        for (const std::string& line : first.lines) std::fprintf(stderr, "  %s\n", line.c_str());
        return 1;
    }
    // Safe: the least each level must show (its save finished); played: the most it may show.
    std::vector<std::vector<int>> safe(PACKS), played(PACKS);
    for (int p = 0; p < PACKS; ++p) {
        safe[size_t(p)].assign(sizes[size_t(p)].size(), 0);
        played[size_t(p)].assign(sizes[size_t(p)].size(), 0);
    }
    safe[0][0] = played[0][0] = 2;

    std::map<std::string, int> moments;
    int loads = 0, lost = 0, better = 0, unloaded = 0, savedBeforeKill = 0, notKilled = 0;
    auto check = [&](const Run& run, int round) {
        const std::vector<std::vector<int>> now = Loaded(run);
        if (now.size() != size_t(PACKS)) {
            ++unloaded;
            std::fprintf(stderr, "round %d: the restart did not load\n", round);
            for (const std::string& line : run.lines) std::fprintf(stderr, "  %s\n", line.c_str());
            return;
        }
        ++loads;
        for (int p = 0; p < PACKS; ++p) {
            for (size_t l = 0; l < safe[size_t(p)].size() && l < now[size_t(p)].size(); ++l) {
                const int state = now[size_t(p)][l];
                if (state < safe[size_t(p)][l]) {
                    ++lost;
                    std::fprintf(stderr, "round %d: pack %d level %zu lost: %d, saved as %d\n", round, p, l, state,
                                 safe[size_t(p)][l]);
                }
                if (state > played[size_t(p)][l]) {
                    ++better;
                    std::fprintf(stderr, "round %d: pack %d level %zu reported %d, played at best %d\n", round, p, l,
                                 state, played[size_t(p)][l]);
                }
                // What was on disk is what later restarts must keep (a kill during a save may
                // still have landed it).
                safe[size_t(p)][l] = std::max(safe[size_t(p)][l], state);
            }
        }
    };

    for (int round = 0; round < kills; ++round) {
        const int pack = int(random() % PACKS);
        const int level = int(random() % sizes[size_t(pack)].size());
        const bool hint = random() % 3 == 0;
        const int result = hint ? 1 : 2;
        Run run = Start(self, pack, level, hint);
        const int moment = int(random() % 4);
        const char* name = "";
        if (moment == 0) {
            // While it starts: at any time up to the board being shown.
            name = "starting";
            WaitFor(run, "loaded", int(random() % 200));
        } else if (moment == 1) {
            name = "playing";
            WaitFor(run, "playing", 20000);
            WaitFor(run, "last", int(random() % 40));
        } else if (moment == 2) {
            // The last release's frame runs the save: killed around it.
            name = "saving";
            WaitFor(run, "last", 20000);
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
        } else {
            name = "saved";
            WaitFor(run, "saved", 20000);
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 100000));
        }
        ::kill(run.pid, SIGKILL);
        int status = 0;
        ::waitpid(run.pid, &status, 0);
        WaitFor(run, "\x01", 50);  // drains what was written before the kill
        ::close(run.out);
        ++moments[name];
        if (!(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) ++notKilled;
        for (const std::string& line : run.lines) {
            if (line.rfind("error", 0) == 0) {
                std::fprintf(stderr, "round %d: %s\n", round, line.c_str());
                ++unloaded;
            }
        }
        if (Has(run, "loaded")) check(run, round);
        // Played: the level may now show this result; saved before the kill: it must.
        if (Has(run, "playing")) {
            played[size_t(pack)][size_t(level)] = std::max(played[size_t(pack)][size_t(level)], result);
        }
        if (Has(run, "saved")) {
            ++savedBeforeKill;
            safe[size_t(pack)][size_t(level)] = std::max(safe[size_t(pack)][size_t(level)], result);
        }
    }
    // The last restart, played to its end.
    Run last = Start(self, 0, 0, false);
    WaitFor(last, "ended", 30000);
    ::kill(last.pid, SIGKILL);
    ::waitpid(last.pid, nullptr, 0);
    ::close(last.out);
    check(last, kills);

    std::printf("kills %d (", kills);
    for (const auto& m : moments) std::printf(" %s %d", m.first.c_str(), m.second);
    std::printf(" ); saves finished before the kill %d; restarts loaded %d, not loaded %d; levels lost %d, "
                "reported better than played %d; runs that ended before their kill %d\n",
                savedBeforeKill, loads, unloaded, lost, better, notKilled);
    return unloaded == 0 && lost == 0 && better == 0 ? 0 : 1;
}

// A board built and saved, then the game killed at once or a little later: the next start shows it.
int KeepBoard(const std::string& self) {
    const char* folder = std::getenv("SPANWISE_DATA_DIR");
    if (folder == nullptr || !*folder) return 2;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    int failures = 0;
    for (int round = 0; round < 6; ++round) {
        const int level = round % 3;
        auto start = [&](int moves) {
            return Spawn(self, {"--keep", "0", std::to_string(level), std::to_string(moves)});
        };
        auto said = [](const Run& run, const std::string& word) {
            for (const std::string& line : run.lines)
                if (line.rfind(word + " ", 0) == 0) return line.substr(word.size() + 1);
            return std::string("(not said)");
        };
        Run build = start(round + 1);
        WaitFor(build, "kept", 20000);
        std::this_thread::sleep_for(std::chrono::milliseconds(round * 7));
        ::kill(build.pid, SIGKILL);
        ::waitpid(build.pid, nullptr, 0);
        WaitFor(build, "\x01", 50);
        ::close(build.out);
        Run look = start(0);
        WaitFor(look, "kept", 20000);
        ::kill(look.pid, SIGKILL);
        ::waitpid(look.pid, nullptr, 0);
        ::close(look.out);
        const std::string kept = said(build, "kept"), opened = said(look, "opened");
        if (kept == "(not said)" || kept == "nothing" || opened != kept) {
            ++failures;
            std::fprintf(stderr, "round %d: built %s, killed, reopened with %s\n", round, kept.c_str(), opened.c_str());
        }
    }
    std::printf("kept boards: %d of 6 came back after a kill\n", 6 - failures);
    return failures == 0 ? 0 : 1;
}

int Usage() {
    std::fprintf(stderr, "usage: kill_test [KILLS] [--seed S]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--child") == 0) {
        engine::FileUtils::Get().SetResourceRoot(SPANWISE_RESOURCE_DIR);
        return Child().Run(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]) != 0);
    }
    if (argc == 5 && std::strcmp(argv[1], "--keep") == 0) {
        engine::FileUtils::Get().SetResourceRoot(SPANWISE_RESOURCE_DIR);
        return Child().Keep(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
    }
    if (argc == 2 && std::strcmp(argv[1], "--keep-board") == 0) return KeepBoard("/proc/self/exe");
    int kills = 100;
    uint32_t seed = std::random_device{}();
    for (int i = 1; i < argc; ++i) {
        char* end = nullptr;
        if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            const unsigned long value = std::strtoul(argv[++i], &end, 10);
            if (*end != '\0' || value > UINT32_MAX) return Usage();
            seed = uint32_t(value);
        } else {
            const long value = std::strtol(argv[i], &end, 10);
            if (*end != '\0' || value < 0) return Usage();
            kills = int(value);
        }
    }
    return Parent("/proc/self/exe", kills, seed);
}
