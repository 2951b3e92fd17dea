/*
 * Starts a process per pack, gathers their report lines through pipes and turns them into one
 * verdict. RunPacks first counts the levels to expect, then loops: it fills the free slots with
 * StartChild, polls the open pipes and hands the ready ones to TakeOutput, which cuts the text
 * into lines for TakeLine. All results meet in one Totals, read by the progress bar, the failure
 * list and the exit code. It runs on a single thread, so nothing here is locked.
 */
#include "src/AutoplayFanOut.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>

#include "game/progress/Packs.h"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace {

// pending holds the start of a line whose end has not arrived yet. A finished child stays in
// RunPacks' list with done set, so the positions of the others do not move.
struct Child {
    int pack = -1;
    pid_t pid = -1;
    int fd = -1;
    std::string pending;
    bool done = false;
};

// On false no pipe end is left open and child is untouched; on true the caller owns the read end
// and the process, both given up in TakeOutput.
bool StartChild(const FanOut& o, int pack, Child& child) {
    int fds[2];
    // Without O_CLOEXEC, children started later would inherit this pipe's write end, and its end
    // of file would wait for them too. The dup2 action below gives the child a copy on descriptor
    // 1 that does survive the exec.
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    const std::string folder = o.folder + "/pack-" + std::to_string(pack);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    std::vector<std::string> args = o.command;
    args.push_back(std::to_string(pack));
    std::vector<char*> argv;
    // The pointers lead into args, so the pack id has to be appended before they are collected:
    // growing the vector could move the strings.
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    // The child's own writable folder: its progress file is the one it checks at the end.
    std::vector<std::string> env;
    // An inherited entry is dropped so that the child finds one value only; 18 is the length of
    // the prefix with its "=".
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "SPANWISE_DATA_DIR=", 18) != 0) env.push_back(*e);
    env.push_back("SPANWISE_DATA_DIR=" + folder);
    env.push_back("SPANWISE_QUIET_LOG=1");
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(&e[0]);
    envp.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data());
    // The parent's write end is closed next, whether or not the start worked: while it stayed
    // open, read would never report the end of the child's output.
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

// levels counts the solved ones. Each failure adds one to failures and one line to failureLines,
// be it a reported line, an abnormal end or a process that could not start.
struct Totals {
    int levels = 0;
    int expected = 0;
    long moves = 0;
    int failures = 0;
    std::vector<std::string> failureLines;
};

// "L 3 12 40" adds one level and 40 moves; "F 3 12 no box" becomes "pack 3 level 12: no box".
// Other lines, such as the closing "D" one, are ignored.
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
        // %n stores how many characters were read and is not part of the returned count, so 2
        // means both numbers were found. The blank before it skips up to the reason, where substr
        // starts.
        if (std::sscanf(line.c_str(), "F %d %d %n", &pack, &level, &used) >= 2)
            t.failureLines.push_back("pack " + std::to_string(pack) + " level " + std::to_string(level) + ": " +
                                     line.substr(size_t(used)));
        else
            t.failureLines.push_back(line);
    }
}

// With 45 of 90 levels after 9 seconds, 15 of the 30 places are filled, at 5 levels/s with 9 s
// left. When nothing is expected the bar is full, which avoids a division by zero.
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

// Reads what a child wrote; true once its pipe has closed (the child reaped and judged).
bool TakeOutput(Child& c, Totals& totals) {
    char buffer[4096];
    ssize_t n = ::read(c.fd, buffer, sizeof buffer);
    if (n > 0) {
        c.pending.append(buffer, size_t(n));
        size_t eol;
        // A read can stop in the middle of a line: "L 3 1" followed by "2 40" and a line feed is
        // still taken as "L 3 12 40".
        while ((eol = c.pending.find('\n')) != std::string::npos) {
            TakeLine(c.pending.substr(0, eol), totals);
            c.pending.erase(0, eol + 1);
        }
        return false;
    }
    ::close(c.fd);
    c.done = true;
    int status = 0;
    ::waitpid(c.pid, &status, 0);
    // Exit code 1 is a child that has told of its failures in its own lines, so counting it here
    // would count them twice. A signal or another code may have left no line at all.
    if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 1)) {
        ++totals.failures;
        totals.failureLines.push_back("pack " + std::to_string(c.pack) + ": its process ended abnormally (" +
                                      (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                                           : "exit " + std::to_string(WEXITSTATUS(status))) +
                                      ")");
    }
    return true;
}

}  // namespace

int RunPacks(const FanOut& o) {
    Totals totals;
    Packs::Init();
    // A pack that dies early leaves fewer levels than expected, so the run cannot pass on silence.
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
        // nextPack moves on even when a start fails, so a pack is tried once and the loop ends.
        while (nextPack <= o.lastPack && running < o.threads) {
            Child child;
            if (!StartChild(o, nextPack, child)) {
                totals.failureLines.push_back("pack " + std::to_string(nextPack) + ": could not start its process");
                ++totals.failures;
            } else {
                children.push_back(child);
                ++running;
            }
            ++nextPack;
        }
        // Rebuilt on each pass from the children still open; index leads from a poll slot back to
        // its child.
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
            // The poll above gives up after 200 ms, so the bar moves on while the children are
            // quiet. A closed pipe with nothing left to read may show POLLHUP alone, and it must
            // still reach TakeOutput to be reaped.
            if (!(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            if (TakeOutput(children[index[k]], totals)) --running;
        }
        if (terminal) DrawBar(totals, elapsed(), false);
    }
    const double seconds = elapsed();
    if (terminal) DrawBar(totals, seconds, true);
    for (const std::string& line : totals.failureLines) std::fprintf(o.out, "autoplay: FAILED %s\n", line.c_str());
    const bool allPlayed = totals.levels == totals.expected;
    std::fprintf(o.out,
                 "autoplay: %d/%d levels solved, %ld moves, %d failures, %.1f s wall, %d processes (%.0f levels/s)\n",
                 totals.levels, totals.expected, totals.moves, totals.failures, seconds, o.threads,
                 seconds > 0 ? totals.levels / seconds : 0.0);
    std::fflush(o.out);
    // A process that ended abnormally is counted among the failures.
    return totals.failures == 0 && allPlayed ? 0 : 1;
}
