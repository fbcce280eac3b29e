#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Error, Info, Plain };

// The program's one log. Lines go to stderr and to every attached sink; tests attach a
// LogCapture to read them back.
class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void error(std::string_view line);
    static void info(std::string_view line);
    static void plain(std::string_view line);
    static void write(LogLevel level, std::string_view line);

    // Returns an id for removeSink.
    static int addSink(Sink sink);
    static void removeSink(int id);

    // Whether lines are also written to stderr (on by default).
    static void setEcho(bool on);

    // "error: ", "info: " or "" — the prefix a line of that level carries in text form.
    static std::string_view prefix(LogLevel level);
};

// Collects log lines while it lives.
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };

    explicit LogCapture(bool echo = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Line>& lines() const { return lines_; }
    std::vector<std::string> texts(LogLevel level) const;
    bool contains(std::string_view fragment) const;
    void clear() { lines_.clear(); }

private:
    std::vector<Line> lines_;
    int sinkId_;
    bool oldEcho_;
};

}  // namespace engine
