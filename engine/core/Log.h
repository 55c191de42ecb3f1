// engine/core/Log.h — the diagnostic log.
//
// Log / LogWarning / LogError format with {fmt} and hand the line to every installed sink. Rich-text
// markup in a message ("<color=#FF0000>…</color>") is kept as written; sinks decide how to show it.
// The log is process-wide (a diagnostic channel, like stderr), sinks are added and removed by owners
// such as the app, a test fixture or the dump writer.
#pragma once

#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel : int { Info = 0, Warning = 1, Error = 2 };
const char* LogLevelName(LogLevel level);  // "info", "warning", "error"

struct LogEntry {
    LogLevel level = LogLevel::Info;
    std::string text;
};

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(LogLevel level, std::string_view text) = 0;
};

// Keeps every line it receives; used by tests and by the state dump.
class CaptureLogSink final : public LogSink {
public:
    void Write(LogLevel level, std::string_view text) override;
    const std::vector<LogEntry>& entries() const { return entries_; }
    bool Contains(std::string_view fragment) const;
    size_t Count(LogLevel level) const;
    void Clear() { entries_.clear(); }

private:
    std::vector<LogEntry> entries_;
};

// Writes "[warning] text" lines to stderr for levels at or above minLevel.
class StderrLogSink final : public LogSink {
public:
    explicit StderrLogSink(LogLevel minLevel = LogLevel::Info) : minLevel_(minLevel) {}
    void Write(LogLevel level, std::string_view text) override;

private:
    LogLevel minLevel_;
};

void AddLogSink(LogSink* sink);     // not owned; remove it before it dies
void RemoveLogSink(LogSink* sink);
void LogMessage(LogLevel level, std::string_view text);

// RAII installation of a sink for a scope (tests).
class ScopedLogSink {
public:
    explicit ScopedLogSink(LogSink& sink) : sink_(sink) { AddLogSink(&sink_); }
    ~ScopedLogSink() { RemoveLogSink(&sink_); }
    ScopedLogSink(const ScopedLogSink&) = delete;
    ScopedLogSink& operator=(const ScopedLogSink&) = delete;

private:
    LogSink& sink_;
};

inline void Log(std::string_view text) { LogMessage(LogLevel::Info, text); }
inline void LogWarning(std::string_view text) { LogMessage(LogLevel::Warning, text); }
inline void LogError(std::string_view text) { LogMessage(LogLevel::Error, text); }

template <typename... Args>
void Log(fmt::format_string<Args...> f, Args&&... args) {
    LogMessage(LogLevel::Info, fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args>
void LogWarning(fmt::format_string<Args...> f, Args&&... args) {
    LogMessage(LogLevel::Warning, fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args>
void LogError(fmt::format_string<Args...> f, Args&&... args) {
    LogMessage(LogLevel::Error, fmt::format(f, std::forward<Args>(args)...));
}

}  // namespace engine

// Bugs in our own code: checked in debug builds only.
#ifndef NDEBUG
#define FOAM_ASSERT(cond)                                                                    \
    do {                                                                                     \
        if (!(cond)) ::engine::detail::AssertFailed(#cond, __FILE__, __LINE__);              \
    } while (0)
#else
#define FOAM_ASSERT(cond) ((void)0)
#endif

namespace engine::detail {
[[noreturn]] void AssertFailed(const char* expr, const char* file, int line);
}
