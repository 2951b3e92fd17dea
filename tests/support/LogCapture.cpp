/*
 * Copies log entries into a list while the object lives, and answers questions about that list
 * under one lock. Separately, a process-wide count of live captures tells the test main whether an
 * unexpected warning should fail the test.
 */
#include "tests/support/LogCapture.h"

#include <atomic>

namespace engine {
namespace {
std::atomic<int> g_recording{0};
}

// Sinks run under the log mutex, so the capture keeps its own lock only against readers.
LogCapture::LogCapture() {
    _id = AddLogSink([this](const LogEntry& e) {
        std::lock_guard<std::mutex> lock(_mutex);
        _entries.push_back(e);
    });
    // Counted only once the sink is in place, and discounted before it is removed, so a line is
    // not excused without a capture there to record it.
    ++g_recording;
}

LogCapture::~LogCapture() {
    --g_recording;
    RemoveLogSink(_id);
}

bool LogCapture::AnyRecording() { return g_recording.load() > 0; }

std::vector<LogEntry> LogCapture::Entries() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _entries;
}

std::vector<std::string> LogCapture::Messages() const {
    std::lock_guard<std::mutex> lock(_mutex);
    std::vector<std::string> out;
    out.reserve(_entries.size());
    for (const auto& e : _entries) out.push_back(e.message);
    return out;
}

int LogCapture::Count(const std::string& message) const {
    std::lock_guard<std::mutex> lock(_mutex);
    int n = 0;
    for (const auto& e : _entries) n += (e.message == message);
    return n;
}

int LogCapture::CountContaining(const std::string& part) const {
    std::lock_guard<std::mutex> lock(_mutex);
    int n = 0;
    for (const auto& e : _entries) n += (e.message.find(part) != std::string::npos);
    return n;
}

LogLevel LogCapture::LevelOf(const std::string& message) const {
    std::lock_guard<std::mutex> lock(_mutex);
    for (const auto& e : _entries)
        if (e.message == message) return e.level;
    // Debug also means "not found"; check Contains as well when Debug is the level expected.
    return LogLevel::Debug;
}

void LogCapture::Clear() {
    std::lock_guard<std::mutex> lock(_mutex);
    _entries.clear();
}

}  // namespace engine
