/*
 * Starts the program with the harness's own options in front of the test's, and afterwards reads
 * what it left in the record folder.
 */
#include "support/HarnessRun.h"

HarnessRun::HarnessRun(const std::vector<std::string>& args, const std::string& script) {
    result = run(args, script);
}

ProgramRun HarnessRun::run(const std::vector<std::string>& args, const std::string& script) {
    std::vector<std::string> all = {"--headless", "--record", record(), "--data-dir", data()};
    if (!script.empty()) {
        // Written anew for each run that has a script, replacing the one before it in the shared
        // folder.
        writeWholeFile(dir.file("script.jsonl"), script);
        all.insert(all.end(), {"--script", dir.file("script.jsonl")});
    }
    all.insert(all.end(), args.begin(), args.end());
    return runIsorun(all);
}

nlohmann::json HarnessRun::snapshot(const std::string& name) const {
    return nlohmann::json::parse(readWholeFile(record() + "/" + name + ".json"));
}

nlohmann::json HarnessRun::records(const std::string& file) const {
    // Starts as an array, since a default json is null and would stay null for a record without
    // lines.
    nlohmann::json lines = nlohmann::json::array();
    for (auto& line : readJsonLines(record() + "/" + file)) lines.push_back(line);
    return lines;
}

std::string HarnessRun::log() const {
    return readWholeFile(record() + "/log.txt");
}
