#pragma once
// The engine's log: a tag plus a printf-style message. Every fault the game treats as a
// programming error or bad input is reported here, so tests capture it and assert the text.
#include <cstdarg>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

struct LogEntry {
    LogLevel level;
    std::string tag;
    std::string message;
};

void Log(const char* tag, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void LogLevelled(LogLevel level, const char* tag, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
void LogV(LogLevel level, const char* tag, const char* fmt, va_list args);

// Printing to stderr can be turned off (tests and benchmarks); sinks still receive every line.
void SetLogToStderr(bool on);

using LogSink = std::function<void(const LogEntry&)>;
int AddLogSink(LogSink sink);
void RemoveLogSink(int id);

// Records every log line while it lives. Thread-safe.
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
    void Clear();

private:
    int _id;
    mutable std::mutex _mutex;
    std::vector<LogEntry> _entries;
};

}  // namespace engine

// Short form used across the code base: tag, then printf-style message.
#define KV_LOG(tag, ...) ::engine::Log(tag, __VA_ARGS__)
