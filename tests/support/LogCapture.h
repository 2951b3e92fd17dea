#pragma once
// Test support: records every log line while it lives, so a test asserts the quoted messages.
// Each test program's main (TestMain.cpp) fails the running test for a warning or error line
// logged while no capture is recording: a test that expects one captures it. Thread-safe.
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/Log.h"

namespace engine {

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogEntry> Entries() const;
    std::vector<std::string> Messages() const;
    // Number of lines whose message is exactly `message`.
    int Count(const std::string& message) const;
    bool Contains(const std::string& message) const { return Count(message) > 0; }
    // Number of lines whose message contains `part`.
    int CountContaining(const std::string& part) const;
    // The level of the first line whose message is exactly `message` (Debug when there is none).
    LogLevel LevelOf(const std::string& message) const;
    void Clear();

    // True while at least one capture is recording (anywhere in the process).
    static bool AnyRecording();

private:
    int _id;
    mutable std::mutex _mutex;
    std::vector<LogEntry> _entries;
};

}  // namespace engine
