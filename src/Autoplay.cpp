/*
 * Recognises the autoplay command line, reads its options, and either plays one pack in this
 * process or runs a range of packs through children. The same program fills both roles: RunParent
 * builds a command that starts this executable again with "--autoplay --autoplay-pack", RunPacks
 * appends the pack id, and the child comes back through RunAutoplay with childPack set. The parent
 * settles where the packs' folders go; a child locks its own writable folder before it plays.
 */
#include "src/Autoplay.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/platform/FileUtils.h"
#include "framework/save/kvSaveLegacy.h"
#include "src/AutoplayFanOut.h"
#include "src/AutoplayPlayer.h"

namespace {

constexpr int NB_PACKS = 18;

// threads 0 means not given: RunParent then takes the number of online processors.
struct AutoplayOptions {
    int firstPack = 0;
    int lastPack = NB_PACKS - 1;
    int threads = 0;
    int childPack = -1;  // set in a pack's own process
    std::string folder;  // where the packs' writable folders go
};

// "3" gives 3 to 3 and "2-5" gives 2 to 5; "5-2", "18", "3-" and "3x" are refused. The outputs are
// written on success only, so a refused text leaves the defaults in place.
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
        // The two flags that stand alone are dealt with above; from here on an option takes the
        // next argument as its value.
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
            // A child plays a single pack: "4" passes, "4-6" does not.
            if (!ParseRange(value, o.childPack, last) || last != o.childPack) return false;
        } else {
            return false;
        }
    }
    return true;
}

// The children are started by path, with no search through PATH, so a bare argv[0] might not be
// found. The link names the running executable itself; argv[0] is the fallback.
std::string SelfPath(const char* argv0) {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(argv0) : self.string();
}

int RunParent(const AutoplayOptions& o, const char* argv0) {
    FanOut fanOut;
    fanOut.firstPack = o.firstPack;
    fanOut.lastPack = o.lastPack;
    // sysconf may return -1, and RunPacks needs at least one slot to start anything.
    fanOut.threads = o.threads > 0 ? o.threads : std::max(1, int(sysconf(_SC_NPROCESSORS_ONLN)));
    fanOut.folder = o.folder;
    // Unnamed: a private temporary folder of this run's own, removed at the end. A named one is the
    // player's: it is never removed, and keeps each pack's progress file.
    std::string madeHere;
    if (fanOut.folder.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/spanwise-autoplay-XXXXXX";
        // mkdtemp writes the final name over the six X's, so pattern then holds the real folder.
        if (::mkdtemp(&pattern[0]) == nullptr) {
            std::fprintf(stderr, "autoplay: could not create a folder %s: %s\n", pattern.c_str(), std::strerror(errno));
            return 1;
        }
        fanOut.folder = madeHere = pattern;
    }
    fanOut.command = {SelfPath(argv0), "--autoplay", "--autoplay-pack"};
    const int code = RunPacks(fanOut);
    std::error_code ec;
    // RunPacks has reaped its children by now, so none still writes here. A failed removal goes to
    // ec and leaves the exit code alone.
    if (!madeHere.empty())
        std::filesystem::remove_all(madeHere, ec);
    else
        std::printf("autoplay: each pack's progress file is kept in %s/pack-N/save\n", fanOut.folder.c_str());
    return code;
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
    if (options.childPack >= 0) {
        // As the game does: one process per progress folder, what killed writers left removed.
        const std::string folder = engine::FileUtils::Get().GetWritablePath();
        kvSaveFolderLock lock;
        const kvSaveFolderLock::Result taken = lock.Take(folder);
        // The refusal is sent as a report line, level -1 standing for the whole pack, because the
        // child's standard output is the parent's pipe. Exit code 1 keeps the parent from counting
        // a second failure for it.
        if (taken == kvSaveFolderLock::Result::IN_USE || taken == kvSaveFolderLock::Result::FAILED) {
            std::printf("F %d -1 %s\n", options.childPack, lock.LastError().c_str());
            return 1;
        }
        // Done only once the lock is held, and the lock stays in scope until Run has returned.
        kvSaveFolderLock::RemoveLeftovers(folder);
        return PackPlayer(options.childPack).Run();
    }
    return RunParent(options, argv[0]);
}
