#pragma once

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace engine {

// Writes JSON records, once a file is named, each as one line of that file, flushed at once so
// that a crash loses nothing already recorded. Records stay in memory only while keeping is on
// (for tests that read them back), so that a long run's memory does not grow with its records.
class JsonLinesRecorder {
  public:
    JsonLinesRecorder() = default;
    ~JsonLinesRecorder();
    JsonLinesRecorder(const JsonLinesRecorder&) = delete;
    JsonLinesRecorder& operator=(const JsonLinesRecorder&) = delete;

    void record(nlohmann::json line);
    // Whether records are kept for lines() (off at first). Turning it off forgets them.
    void setKeeping(bool on);
    bool keeping() const { return keeping_; }
    // The records kept since keeping was turned on (or since clear).
    const std::vector<nlohmann::json>& lines() const { return lines_; }
    // Forgets the records in memory; the file keeps its lines.
    void clear() { lines_.clear(); }

    // Starts the file empty and writes the records kept so far into it, then every later one.
    // On failure logs an error and keeps writing to the file named before, if any.
    [[nodiscard]] bool setFile(const std::string& path);
    void closeFile();

  private:
    bool writeLine(const nlohmann::json& line);

    bool keeping_ = false;
    std::vector<nlohmann::json> lines_;
    std::FILE* file_ = nullptr;
    std::string path_;
};

}  // namespace engine
