#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/platform/Device.h"

// The program's command-line options.
struct Options {
    bool headless = false;
    std::optional<long> frames;
    engine::Platform device = engine::Platform::Linux;
    std::optional<engine::Size> screen;
    std::optional<std::string> language;
    std::optional<std::string> dataDir;
    std::optional<std::string> settingsFile;
    std::optional<double> clock;
    std::optional<std::string> scriptFile;
    std::optional<std::string> recordDir;
    std::optional<double> autoplay;
    bool verbose = false;
    bool help = false;

    // A file in the record folder.
    std::string recordPath(const std::string& name) const;
};

// Options, or a message saying what is wrong with them.
std::variant<Options, std::string> parseOptions(const std::vector<std::string>& args);

// What --help prints: a line for each option.
extern const char* const USAGE;
