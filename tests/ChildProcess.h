#pragma once
// Runs a check in a child process: one that gives up root's right to ignore file permissions (so
// tests of unreadable files and read-only folders mean the same whoever runs them), or one whose
// limits the test changes (a file size limit stands in for a full disk).
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

// True when `body` returned true in the child. With `dropRoot`, the child runs as "nobody" when
// started as root.
inline bool RunInChild(const std::function<bool()>& body, bool dropRoot = false) {
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        if (dropRoot && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        bool ok = body();
        std::fflush(nullptr);
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

inline bool RunUnprivileged(const std::function<bool()>& body) { return RunInChild(body, true); }
