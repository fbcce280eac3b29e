#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// Runs the built game program with arguments; its stdout and stderr together, and its exit status.
struct ProgramRun {
    int status = -1;
    std::string output;
};
ProgramRun runIsorun(const std::vector<std::string>& args);

// Each line of a JSON Lines file; none when the file is missing.
std::vector<nlohmann::json> readJsonLines(const std::string& path);
std::string readWholeFile(const std::string& path);
void writeWholeFile(const std::string& path, const std::string& text);
