/*
 * Sends log lines to stderr and to registered sinks, with one mutex guarding the process-wide
 * state behind the static methods. The level helpers all end in the three-argument write, which
 * copies what it needs under the lock and does the output after releasing it. LogCapture builds on
 * the same calls: it registers a sink that stores lines, then puts the earlier echo settings back
 * when destroyed.
 */
#include "engine/base/Log.h"

#include <array>
#include <cstdio>
#include <map>
#include <mutex>

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    std::map<int, Log::Sink> sinks;
    int nextId = 1;
    std::array<bool, 4> echo{true, true, true, true};  // by level
};

// The enum's order is the echo array's order, so another level needs a larger array.
std::size_t index(LogLevel level) {
    return static_cast<std::size_t>(level);
}

LogState& state() {
    static LogState s;
    return s;
}

}  // namespace

void Log::error(std::string_view line) {
    write(LogLevel::Error, line);
}
void Log::warning(std::string_view line) {
    write(LogLevel::Warning, line);
}
void Log::info(std::string_view line) {
    write(LogLevel::Info, line);
}
void Log::plain(std::string_view line) {
    write(LogLevel::Plain, line);
}
void Log::report(std::string_view line) {
    // Sinks still see Plain and no prefix is added; only the decision to echo follows the Error
    // setting.
    write(LogLevel::Plain, line, LogLevel::Error);
}

std::string_view Log::prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Error: return "error: ";
        case LogLevel::Warning: return "warning: ";
        case LogLevel::Info: return "info: ";
        case LogLevel::Plain: return "";
    }
    return "";
}

void Log::write(LogLevel level, std::string_view line) {
    write(level, line, level);
}

void Log::write(LogLevel level, std::string_view line, LogLevel echoAs) {
    std::map<int, Sink> sinks;
    bool echo;
    {
        std::lock_guard lock(state().mutex);
        // Sinks run from this copy after the lock is released, so one may call addSink or
        // removeSink without deadlocking on the non-recursive mutex.
        sinks = state().sinks;
        echo = state().echo[index(echoAs)];
    }
    if (echo) {
        std::string text(prefix(level));
        text.append(line);
        text.push_back('\n');
        std::fwrite(text.data(), 1, text.size(), stderr);
    }
    for (auto& [id, sink] : sinks) sink(level, line);
}

int Log::addSink(Sink sink) {
    std::lock_guard lock(state().mutex);
    int id = state().nextId++;
    state().sinks.emplace(id, std::move(sink));
    return id;
}

void Log::removeSink(int id) {
    std::lock_guard lock(state().mutex);
    state().sinks.erase(id);
}

void Log::setEcho(bool on) {
    std::lock_guard lock(state().mutex);
    state().echo.fill(on);
}

void Log::setEcho(LogLevel level, bool on) {
    std::lock_guard lock(state().mutex);
    state().echo[index(level)] = on;
}

LogCapture::LogCapture(bool echo) {
    {
        // Scoped so that the lock is free again before setEcho and addSink take it.
        std::lock_guard lock(state().mutex);
        oldEcho_ = state().echo;
    }
    if (!echo) Log::setEcho(false);
    // The sink holds this object's address, so the object must stay in place until the destructor
    // removes the sink.
    sinkId_ = Log::addSink([this](LogLevel level, std::string_view text) {
        lines_.push_back({level, std::string(text)});
    });
}

LogCapture::~LogCapture() {
    Log::removeSink(sinkId_);
    std::lock_guard lock(state().mutex);
    // Restores the whole saved array, so nested captures must end in reverse order of creation.
    state().echo = oldEcho_;
}

std::vector<std::string> LogCapture::texts(LogLevel level) const {
    std::vector<std::string> out;
    for (auto& l : lines_)
        if (l.level == level) out.push_back(l.text);
    return out;
}

bool LogCapture::contains(std::string_view fragment) const {
    for (auto& l : lines_)
        if (l.text.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace engine
