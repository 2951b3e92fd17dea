#pragma once
// The engine's log: a level, a tag and a printf-style message. Every fault the game treats as a
// programming error or bad input is reported here, so tests capture it (tests/support/LogCapture.h)
// and assert the text; a warning or error line no test expected fails the test.
#include <cstdarg>
#include <functional>
#include <string>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

struct LogEntry {
    LogLevel level;
    std::string tag;
    std::string message;
};

void Log(const char* tag, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void LogLevelled(LogLevel level, const char* tag, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
// Bad input or data the code works around (a damaged file, a missing frame, a misuse).
void LogWarning(const char* tag, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// A failure the player notices (no window, no shaders, a picture not written).
void LogError(const char* tag, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void LogV(LogLevel level, const char* tag, const char* fmt, va_list args);

// "L/tag: message", the line printed for an entry (L: D, I, W or E).
std::string FormatLogLine(const LogEntry& entry);

// Printing to stderr can be turned off (tests and benchmarks); sinks still receive every line.
void SetLogToStderr(bool on);

using LogSink = std::function<void(const LogEntry&)>;
int AddLogSink(LogSink sink);
void RemoveLogSink(int id);

}  // namespace engine

// Short form used across the code base: tag, then printf-style message.
#define KV_LOG(tag, ...) ::engine::Log(tag, __VA_ARGS__)
