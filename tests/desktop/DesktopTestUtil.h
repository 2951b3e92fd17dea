#pragma once
// Helpers shared by the desktop tests: a temporary folder and a hidden window that skips the test
// when no display can be opened.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace engine {

struct TempDir {
    std::string path;
    TempDir() {
        char pattern[] = "/tmp/spanwise-desktop-XXXXXX";
        const char* made = mkdtemp(pattern);
        path = made ? made : "/tmp";
    }
    ~TempDir() {
        std::error_code ec;
        if (path != "/tmp") std::filesystem::remove_all(path, ec);
    }
};

}  // namespace engine

// Skips the current test with a clear message when `opened` is false.
#define SKIP_WITHOUT_DISPLAY(opened)                                                                    \
    do {                                                                                                \
        if (!(opened)) GTEST_SKIP() << "no display could be opened for a GL window (set DISPLAY, e.g. under Xvfb)"; \
    } while (0)
