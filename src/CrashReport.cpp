/*
 * Keeps recent log lines in a ring of fixed buffers and writes them to a file from a signal
 * handler. Install prepares the path and header in static arrays, then registers Keep as a log
 * sink and OnFatalSignal as the handler. Keep fills the slots under a mutex; the handler takes no
 * lock and relies on the atomic count g_next to find the newest lines.
 */
#include "src/CrashReport.h"

#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "engine/base/Log.h"
#include "src/XdgPath.h"

namespace crashreport {
// Sanitizer builds leave fatal signals to the sanitizer, whose report says more.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
namespace {

const char* const kTag = "crash";
constexpr size_t LINES = 40;
constexpr size_t LINE_BYTES = 240;

// Plain arrays: the handler reads them with no lock and no allocation. A line being written while
// the program dies may come out torn; the others are whole.
char g_lines[LINES][LINE_BYTES];
size_t g_lengths[LINES];
// Counts all lines ever kept; the slot is this number modulo LINES.
std::atomic<size_t> g_next{0};
char g_path[4096];
char g_header[160];
std::mutex g_mutex;

void Keep(const engine::LogEntry& e) {
    static const char LEVELS[] = {'D', 'I', 'W', 'E'};
    std::lock_guard<std::mutex> lock(g_mutex);
    size_t slot = g_next.load(std::memory_order_relaxed) % LINES;
    int n = snprintf(g_lines[slot], LINE_BYTES, "%c/%s: %s\n", LEVELS[int(e.level) & 3], e.tag.c_str(),
                     e.message.c_str());
    if (n < 0) n = 0;
    // snprintf returns the length it wanted, so a cut line is set to 239 bytes and its last one
    // becomes the newline.
    if (size_t(n) >= LINE_BYTES) {
        n = int(LINE_BYTES) - 1;
        g_lines[slot][n - 1] = '\n';
    }
    g_lengths[slot] = size_t(n);
    // Published after the text and length are in place; the handler's acquire load pairs with this
    // release.
    g_next.store(g_next.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

void WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        // Gives up on an error, so a full disk cannot hold the dying process in this loop.
        if (n <= 0) return;
        data += n;
        size -= size_t(n);
    }
}

void OnFatalSignal(int sig) {
    int fd = open(g_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        WriteAll(fd, g_header, strlen(g_header));
        const char* name = sig == SIGSEGV ? "SIGSEGV" : sig == SIGBUS ? "SIGBUS" : sig == SIGILL ? "SIGILL"
                           : sig == SIGFPE ? "SIGFPE" : "SIGABRT";
        WriteAll(fd, "signal: ", 8);
        WriteAll(fd, name, strlen(name));
        WriteAll(fd, "\nlast log lines:\n", 17);
        size_t end = g_next.load(std::memory_order_acquire);
        // Oldest first: with 45 lines kept, i runs from 5 to 44, reading slots 5 to 39 and then 0
        // to 4.
        for (size_t i = end > LINES ? end - LINES : 0; i < end; ++i) WriteAll(fd, g_lines[i % LINES], g_lengths[i % LINES]);
        close(fd);
    }
    // The signal is blocked while its handler runs, so the raised one takes the default action on
    // return.
    signal(sig, SIG_DFL);
    raise(sig);
}

}  // namespace
#endif

std::string ReportPath() { return XdgPath("XDG_STATE_HOME", ".local/state", "crash.txt"); }

void Install(const char* version) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    (void)version;
#else
    const std::string path = ReportPath();
    // A longer path would be cut by snprintf and name another file.
    if (path.empty() || path.size() >= sizeof(g_path)) return;
    std::error_code ec;
    if (std::filesystem::exists(path, ec))
        engine::LogLevelled(engine::LogLevel::Info, kTag, "the last run crashed: its report is %s", path.c_str());
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (ec) {
        engine::LogWarning(kTag, "no crash report folder %s: %s", std::filesystem::path(path).parent_path().c_str(),
                           ec.message().c_str());
        return;
    }
    snprintf(g_path, sizeof(g_path), "%s", path.c_str());
    snprintf(g_header, sizeof(g_header), "spanwise %s crashed\n", version);
    // A second call refreshes the path and header but must not add the sink again, or each line
    // would be kept twice.
    static bool installed = false;
    if (installed) return;
    installed = true;
    engine::AddLogSink(Keep);
    struct sigaction action;
    memset(&action, 0, sizeof(action));
    action.sa_handler = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    // The report is written once: a fault inside the handler takes the default action at once.
    action.sa_flags = SA_RESETHAND;
    for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) sigaction(sig, &action, nullptr);
#endif
}

}  // namespace crashreport
