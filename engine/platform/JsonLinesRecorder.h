#pragma once

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace engine {

// Keeps JSON records in memory and, once a file is named, also writes each as one line of that
// file, flushed at once so that a crash loses nothing already recorded.
class JsonLinesRecorder {
  public:
    JsonLinesRecorder() = default;
    ~JsonLinesRecorder();
    JsonLinesRecorder(const JsonLinesRecorder&) = delete;
    JsonLinesRecorder& operator=(const JsonLinesRecorder&) = delete;

    void record(nlohmann::json line);
    const std::vector<nlohmann::json>& lines() const { return lines_; }
    // Forgets the records in memory; the file keeps its lines.
    void clear() { lines_.clear(); }

    // Starts the file empty and writes the records made so far into it, then every later one.
    // On failure logs an error and keeps writing to the file named before, if any.
    [[nodiscard]] bool setFile(const std::string& path);
    void closeFile();

  private:
    bool writeLine(const nlohmann::json& line);

    std::vector<nlohmann::json> lines_;
    std::FILE* file_ = nullptr;
    std::string path_;
};

}  // namespace engine
