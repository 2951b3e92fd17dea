// The main of every test program: GoogleTest, plus a log sink that fails the running test for
// each warning or error line logged while no LogCapture records. A fault the code reports is
// behaviour: a test that provokes one captures the log and asserts the line; any other warning
// or error is a fault the test did not expect.
#include <gtest/gtest.h>

#include "tests/support/LogCapture.h"

namespace {

const char* LevelName(engine::LogLevel level) { return level == engine::LogLevel::Error ? "E" : "W"; }

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    engine::AddLogSink([](const engine::LogEntry& e) {
        if (e.level != engine::LogLevel::Error && e.level != engine::LogLevel::Warning) return;
        if (engine::LogCapture::AnyRecording()) return;
        ADD_FAILURE() << "unexpected log line " << LevelName(e.level) << "/" << e.tag << ": " << e.message
                      << " (a test that expects it captures the log with a LogCapture)";
    });
    return RUN_ALL_TESTS();
}
