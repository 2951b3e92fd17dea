/*
 * Formats printf-style messages and hands each entry to standard error (logcat on Android) and to
 * the registered sinks. The variadic functions only settle the level and end in LogV, which
 * formats outside the lock, then prints and calls the sinks under it, so entries from several
 * threads do not interleave.
 */
#include "engine/base/Log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#ifdef __ANDROID__
#include <android/log.h>
#endif

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    std::map<int, LogSink> sinks;
    int nextId = 1;
    // Printing is off from the start when the variable exists, whatever its value. Atomic because
    // SetLogToStderr writes it without taking the mutex.
    std::atomic<bool> toStderr{std::getenv("SPANWISE_QUIET_LOG") == nullptr};
};

LogState& State() {
    static LogState* state = new LogState();  // never destroyed: logging may run during static teardown
    return *state;
}

const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "D";
        case LogLevel::Info: return "I";
        case LogLevel::Warning: return "W";
        case LogLevel::Error: return "E";
    }
    return "?";
}

}  // namespace

std::string FormatLogLine(const LogEntry& entry) {
    return std::string(LevelName(entry.level)) + "/" + entry.tag + ": " + entry.message;
}

void LogV(LogLevel level, const char* tag, const char* fmt, va_list args) {
    // The measuring pass uses up a va_list, so it gets a copy and args stays for the real one. The
    // extra byte holds the terminator: "abc" needs 3, gets 4 and is cut back to 3. A failed or
    // empty format still logs an entry, with an empty message.
    va_list copy;
    va_copy(copy, args);
    int needed = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string message;
    if (needed > 0) {
        message.resize(static_cast<size_t>(needed) + 1);
        std::vsnprintf(&message[0], message.size(), fmt, args);
        message.resize(static_cast<size_t>(needed));
    }
    LogEntry entry{level, tag ? tag : "", std::move(message)};
    LogState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.toStderr) {
#ifdef __ANDROID__
        // A phone's standard error goes nowhere: its log is logcat's.
        static const int priorities[] = {ANDROID_LOG_DEBUG, ANDROID_LOG_INFO, ANDROID_LOG_WARN, ANDROID_LOG_ERROR};
        // priorities is indexed by the level's number, so it must follow the order of LogLevel.
        // The "%s" keeps percent signs in the message from being read as a format.
        __android_log_print(priorities[int(level)], entry.tag.c_str(), "%s", entry.message.c_str());
#else
        std::fprintf(stderr, "%s/%s: %s\n", LevelName(level), entry.tag.c_str(), entry.message.c_str());
#endif
    }
    // Sinks run in id order with the mutex held, so a sink must not log, nor add or remove sinks:
    // it would lock the mutex a second time.
    for (auto& kv : state.sinks) kv.second(entry);
}

void Log(const char* tag, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    LogV(LogLevel::Info, tag, fmt, args);
    va_end(args);
}

void LogLevelled(LogLevel level, const char* tag, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    LogV(level, tag, fmt, args);
    va_end(args);
}

void LogWarning(const char* tag, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    LogV(LogLevel::Warning, tag, fmt, args);
    va_end(args);
}

void LogError(const char* tag, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    LogV(LogLevel::Error, tag, fmt, args);
    va_end(args);
}

void SetLogToStderr(bool on) { State().toStderr = on; }

int AddLogSink(LogSink sink) {
    LogState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    int id = state.nextId++;
    state.sinks[id] = std::move(sink);
    return id;
}

void RemoveLogSink(int id) {
    LogState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.sinks.erase(id);
}

}  // namespace engine
