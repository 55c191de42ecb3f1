/*
 * Hands each log line to a process-wide list of sinks, in the order they were added. Adding,
 * removing and delivering share one mutex, so the list can't change while a line goes out. A
 * sink's Write runs with that mutex held, so it must not log or add or remove sinks itself.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace engine {

namespace {
// Sinks are few and change rarely; a mutex keeps logging from worker threads (navmesh bake) safe.
std::mutex& SinkMutex() {
    static std::mutex m;
    return m;
}
std::vector<LogSink*>& Sinks() {
    static std::vector<LogSink*> sinks;
    return sinks;
}
}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    // Reached for a value outside the three enumerators, such as one made by a cast.
    return "info";
}

void CaptureLogSink::Write(LogLevel level, std::string_view text) { entries_.push_back({level, std::string(text)}); }

bool CaptureLogSink::Contains(std::string_view fragment) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const LogEntry& e) { return e.text.find(fragment) != std::string::npos; });
}

size_t CaptureLogSink::Count(LogLevel level) const {
    return static_cast<size_t>(
        std::count_if(entries_.begin(), entries_.end(), [&](const LogEntry& e) { return e.level == level; }));
}

void StderrLogSink::Write(LogLevel level, std::string_view text) {
    if (level < minLevel_) return;
    // A string_view need not end in a null byte, so its length is passed as the precision.
    std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(text.size()), text.data());
}

void AddLogSink(LogSink* sink) {
    std::lock_guard lock(SinkMutex());
    Sinks().push_back(sink);
}

void RemoveLogSink(LogSink* sink) {
    std::lock_guard lock(SinkMutex());
    auto& s = Sinks();
    // Drops every entry equal to sink, so one call undoes repeated adds; an unknown pointer
    // changes nothing.
    s.erase(std::remove(s.begin(), s.end(), sink), s.end());
}

void LogMessage(LogLevel level, std::string_view text) {
    std::lock_guard lock(SinkMutex());
    for (LogSink* sink : Sinks()) sink->Write(level, text);
}

namespace detail {
void AssertFailed(const char* expr, const char* file, int line) {
    // Takes no lock and bypasses the sinks, so it can also report from inside a sink's Write.
    std::fprintf(stderr, "assertion failed: %s (%s:%d)\n", expr, file, line);
    std::abort();
}
}  // namespace detail

}  // namespace engine
