// The main of every test program: GoogleTest, plus a log sink that fails the running test for
// each warning or error line logged while no LogCapture records. A fault the code reports is
// behaviour: a test that provokes one captures the log and asserts the line; any other warning
// or error is a fault the test did not expect. --fail-on-log=error lets warnings pass (for suites
// whose fixtures still run without some of the fonts and images the code names).
#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/LogCapture.h"

namespace {

const char* LevelName(engine::LogLevel level) { return level == engine::LogLevel::Error ? "E" : "W"; }

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    static bool warningsFail = true;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--fail-on-log=error") == 0) warningsFail = false;
    engine::AddLogSink([](const engine::LogEntry& e) {
        bool fails = e.level == engine::LogLevel::Error || (warningsFail && e.level == engine::LogLevel::Warning);
        if (!fails) return;
        if (engine::LogCapture::AnyRecording()) return;
        ADD_FAILURE() << "unexpected log line " << LevelName(e.level) << "/" << e.tag << ": " << e.message
                      << " (a test that expects it captures the log with a LogCapture)";
    });
    return RUN_ALL_TESTS();
}
