/*
 * Copies log lines to a file through a sink that captures this, so the destructor must remove it.
 */
#include "harness/LogFile.h"

#include "engine/base/Log.h"

LogFile::LogFile(const std::string& path) : out_(path, std::ios::trunc) {
    id_ = engine::Log::addSink([this](engine::LogLevel level, std::string_view line) {
        out_ << engine::Log::prefix(level) << line << '\n';
        out_.flush();
    });
}

LogFile::~LogFile() {
    engine::Log::removeSink(id_);
}
