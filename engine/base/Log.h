#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Error, Warning, Info, Plain };

// The program's one log. Lines go to every attached sink and, for the levels whose echo is on,
// to stderr; tests attach a LogCapture to read them back.
class Log {
  public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void error(std::string_view line);
    static void warning(std::string_view line);
    static void info(std::string_view line);
    static void plain(std::string_view line);
    // A plain line echoed as an error is: a report the user must see even while plain lines
    // are not echoed, such as a failed call of the game's code.
    static void report(std::string_view line);
    static void write(LogLevel level, std::string_view line);

    // Returns an id for removeSink.
    static int addSink(Sink sink);
    static void removeSink(int id);

    // Whether lines of a level (or of every level) are also written to stderr (on by default).
    static void setEcho(bool on);
    static void setEcho(LogLevel level, bool on);

    // "error: ", "warning: ", "info: " or "" — the prefix a line of that level carries in text.
    static std::string_view prefix(LogLevel level);

  private:
    static void write(LogLevel level, std::string_view line, LogLevel echoAs);
};

// Collects log lines while it lives; unless `echo`, nothing reaches stderr meanwhile.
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
    std::array<bool, 4> oldEcho_;
};

}  // namespace engine
