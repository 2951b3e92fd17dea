// Makes chosen file calls fail with a chosen errno, for files under a chosen path: linked into the
// fault tests (the definitions here take the place of the C library's for the whole program), and
// built as a library to preload into the real program:
//   LD_PRELOAD=libspanwise_faultshim.so SPANWISE_FAULT="calls=open,read;path=/data/;errno=EIO" spanwise
// Fields: calls (open, read, write, rename, fsync, mkostemp, flock, close), path (a part of the
// path, or its end when it ends with "$"; a call on a descriptor counts when the descriptor was
// opened on such a path), errno (a
// name below), nth (the first matching call to fail, from 1; default 1) and times (how many fail
// from there; default every one).
#include "tests/fault/FaultShim.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

struct Config {
    unsigned calls = 0;  // bits of FaultCall
    std::string path;
    int error = 0;
    int nth = 1;
    int times = -1;  // every one
    int seen = 0;    // matching calls since armed
    int failed = 0;
};

std::mutex& Lock() {
    static std::mutex m;
    return m;
}
Config& Current() {
    static Config c;
    return c;
}
constexpr int kMaxFd = 65536;
std::atomic<bool> g_tracked[kMaxFd];
std::atomic<bool> g_armed{false};

template <typename F>
F Real(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

const struct {
    const char* name;
    int value;
} kErrors[] = {{"EIO", EIO},       {"EACCES", EACCES}, {"EMFILE", EMFILE}, {"ENFILE", ENFILE},
               {"EINTR", EINTR},   {"ENOSPC", ENOSPC}, {"EROFS", EROFS},   {"ENOLCK", ENOLCK},
               {"EDQUOT", EDQUOT}, {"EPERM", EPERM}};

const struct {
    const char* name;
    unsigned bit;
} kCalls[] = {{"open", FAULT_OPEN},   {"read", FAULT_READ},         {"write", FAULT_WRITE},
              {"rename", FAULT_RENAME}, {"fsync", FAULT_FSYNC},     {"mkostemp", FAULT_MKOSTEMP},
              {"flock", FAULT_FLOCK}, {"close", FAULT_CLOSE}};

// A part of the path; one ending with "$" must end the path.
bool Matches(const char* path, const std::string& part) {
    if (part.empty() || part.back() != '$') return std::strstr(path, part.c_str()) != nullptr;
    const size_t n = part.size() - 1, length = std::strlen(path);
    return length >= n && part.compare(0, n, path + length - n) == 0;
}

// Whether this call fails; counts it when it matches.
bool Hit(unsigned call, const char* path, int fd) {
    if (!g_armed.load(std::memory_order_relaxed)) return false;
    std::lock_guard<std::mutex> guard(Lock());
    Config& c = Current();
    if (!(c.calls & call)) return false;
    if (path != nullptr) {
        if (!Matches(path, c.path)) return false;
    } else if (fd < 0 || fd >= kMaxFd || !g_tracked[fd].load()) {
        return false;
    }
    ++c.seen;
    if (c.error == 0 || c.seen < c.nth || (c.times >= 0 && c.seen >= c.nth + c.times)) return false;
    ++c.failed;
    errno = c.error;
    return true;
}

void Track(int fd, const char* path) {
    if (fd < 0 || fd >= kMaxFd || !g_armed.load(std::memory_order_relaxed)) return;
    std::lock_guard<std::mutex> guard(Lock());
    g_tracked[fd] = Matches(path, Current().path);
}

void Untrack(int fd) {
    if (fd >= 0 && fd < kMaxFd) g_tracked[fd] = false;
}

int OpenWith(const char* realName, int dirfd, bool at, const char* path, int flags, mode_t mode) {
    if (Hit(FAULT_OPEN, path, -1)) return -1;
    int fd;
    if (at)
        fd = Real<int (*)(int, const char*, int, ...)>(realName)(dirfd, path, flags, mode);
    else
        fd = Real<int (*)(const char*, int, ...)>(realName)(path, flags, mode);
    Track(fd, path);
    return fd;
}

mode_t ModeOf(int flags, va_list args) {
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(args, int)) : 0;
}

struct FromEnvironment {
    FromEnvironment() {
        const char* plan = std::getenv("SPANWISE_FAULT");
        if (plan && *plan) spanwise_fault_arm_plan(plan);
    }
} g_fromEnvironment;

}  // namespace

extern "C" {

void spanwise_fault_arm(unsigned calls, const char* pathPart, int error, int nth, int times) {
    {
        std::lock_guard<std::mutex> guard(Lock());
        Config& c = Current();
        c = Config();
        c.calls = calls;
        c.path = pathPart ? pathPart : "";
        c.error = error;
        c.nth = nth < 1 ? 1 : nth;
        c.times = times;
    }
    g_armed = true;
}

int spanwise_fault_arm_plan(const char* plan) {
    unsigned calls = 0;
    std::string path;
    int error = 0, nth = 1, times = -1;
    std::string text = plan;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        std::string field = text.substr(start, end - start);
        size_t eq = field.find('=');
        std::string key = field.substr(0, eq), value = eq == std::string::npos ? "" : field.substr(eq + 1);
        if (key == "calls") {
            size_t p = 0;
            while (p <= value.size()) {
                size_t comma = value.find(',', p);
                if (comma == std::string::npos) comma = value.size();
                std::string name = value.substr(p, comma - p);
                for (const auto& k : kCalls)
                    if (name == k.name) calls |= k.bit;
                p = comma + 1;
            }
        } else if (key == "path") {
            path = value;
        } else if (key == "errno") {
            for (const auto& e : kErrors)
                if (value == e.name) error = e.value;
        } else if (key == "nth") {
            nth = std::atoi(value.c_str());
        } else if (key == "times") {
            times = std::atoi(value.c_str());
        }
        start = end + 1;
    }
    if (calls == 0 || error == 0) return -1;
    spanwise_fault_arm(calls, path.c_str(), error, nth, times);
    return 0;
}

void spanwise_fault_disarm() {
    g_armed = false;
    for (auto& t : g_tracked) t = false;
}

int spanwise_fault_seen() {
    std::lock_guard<std::mutex> guard(Lock());
    return Current().seen;
}

int spanwise_fault_failed() {
    std::lock_guard<std::mutex> guard(Lock());
    return Current().failed;
}

const char* spanwise_fault_errno_name(int error) {
    for (const auto& e : kErrors)
        if (e.value == error) return e.name;
    return "?";
}

// ------------------------------------------------------------------------------------------------
// The calls themselves.

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    mode_t mode = ModeOf(flags, args);
    va_end(args);
    return OpenWith("open", 0, false, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    mode_t mode = ModeOf(flags, args);
    va_end(args);
    return OpenWith("open64", 0, false, path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    mode_t mode = ModeOf(flags, args);
    va_end(args);
    return OpenWith("openat", dirfd, true, path, flags, mode);
}

ssize_t read(int fd, void* buffer, size_t n) {
    if (Hit(FAULT_READ, nullptr, fd)) return -1;
    return Real<ssize_t (*)(int, void*, size_t)>("read")(fd, buffer, n);
}

ssize_t write(int fd, const void* buffer, size_t n) {
    if (Hit(FAULT_WRITE, nullptr, fd)) return -1;
    return Real<ssize_t (*)(int, const void*, size_t)>("write")(fd, buffer, n);
}

int fsync(int fd) {
    if (Hit(FAULT_FSYNC, nullptr, fd)) return -1;
    return Real<int (*)(int)>("fsync")(fd);
}

int fdatasync(int fd) {
    if (Hit(FAULT_FSYNC, nullptr, fd)) return -1;
    return Real<int (*)(int)>("fdatasync")(fd);
}

int flock(int fd, int operation) {
    if (Hit(FAULT_FLOCK, nullptr, fd)) return -1;
    return Real<int (*)(int, int)>("flock")(fd, operation);
}

int close(int fd) {
    // The descriptor is closed all the same, as the kernel does when close reports an error.
    const bool fail = Hit(FAULT_CLOSE, nullptr, fd);
    Untrack(fd);
    int rc = Real<int (*)(int)>("close")(fd);
    if (fail) {
        errno = Current().error;
        return -1;
    }
    return rc;
}

int rename(const char* from, const char* to) {
    if (Hit(FAULT_RENAME, from, -1)) return -1;
    return Real<int (*)(const char*, const char*)>("rename")(from, to);
}

int mkostemp(char* pattern, int flags) {
    if (Hit(FAULT_MKOSTEMP, pattern, -1)) return -1;
    int fd = Real<int (*)(char*, int)>("mkostemp")(pattern, flags);
    Track(fd, pattern);
    return fd;
}

int mkstemp(char* pattern) {
    if (Hit(FAULT_MKOSTEMP, pattern, -1)) return -1;
    int fd = Real<int (*)(char*)>("mkstemp")(pattern);
    Track(fd, pattern);
    return fd;
}

}  // extern "C"
