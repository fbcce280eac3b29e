/*
 * Runs the game program through the shell and collects its output and exit status, and reads and
 * writes the small files that the tests exchange with it.
 */
#include "support/RunProgram.h"

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {
// Inside single quotes the shell leaves everything alone but the quote itself, which has to close,
// be escaped and reopen: it's becomes 'it'\''s'.
std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}
}  // namespace

ProgramRun runIsorun(const std::vector<std::string>& args) {
    std::string command = quoted(ISORUN_BINARY);
    for (auto& a : args) command += " " + quoted(a);
    command += " 2>&1";
    ProgramRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
    int status = pclose(pipe);
    // A program ended by a signal has no exit status and gives -1, as does a shell that could not
    // be started.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeWholeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::vector<nlohmann::json> readJsonLines(const std::string& path) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) lines.push_back(nlohmann::json::parse(line));
    return lines;
}
