/*
 * Sends each record two ways, to the open file as one flushed line and to memory while keeping is
 * on; setFile() joins them by writing the kept records into the new file first.
 */
#include "engine/platform/JsonLinesRecorder.h"

#include <cerrno>
#include <cstring>

#include "engine/base/Log.h"

namespace engine {

JsonLinesRecorder::~JsonLinesRecorder() {
    closeFile();
}

void JsonLinesRecorder::record(nlohmann::json line) {
    if (file_ && !writeLine(line)) {
        Log::error("recorder: cannot write to " + path_ + " (" + std::strerror(errno) +
                   "); check the free space of the record folder");
    }
    // Comes after the file write, because the move empties line; a failed write still leaves the
    // record here.
    if (keeping_) lines_.push_back(std::move(line));
}

void JsonLinesRecorder::setKeeping(bool on) {
    keeping_ = on;
    if (!on) lines_ = {};
}

bool JsonLinesRecorder::setFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) {
        Log::error("recorder: cannot create " + path + " (" + std::strerror(errno) +
                   "); check that the record folder exists and is writable");
        return false;
    }
    // The old file is closed only once the new one is open, so a failed open leaves recording as
    // it was.
    closeFile();
    file_ = file;
    path_ = path;
    for (const auto& line : lines_) writeLine(line);
    return true;
}

void JsonLinesRecorder::closeFile() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    path_.clear();
}

bool JsonLinesRecorder::writeLine(const nlohmann::json& line) {
    // Invalid UTF-8 becomes U+FFFD here; the default handler would throw.
    const std::string text =
        line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    return std::fwrite(text.data(), 1, text.size(), file_) == text.size() &&
           std::fflush(file_) == 0;
}

}  // namespace engine
