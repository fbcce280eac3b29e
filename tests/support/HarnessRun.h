#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/GameFixture.h"
#include "support/RunProgram.h"

// The start of 2026 (UTC): a clock for runs that must lay the same path every time.
inline constexpr const char* kFixedClock = "1767225600";

// The program run headless in a temporary folder of its own: it records into the folder's
// "record", keeps its data in "data" and reads a script, when there is one, from
// "script.jsonl". Runs of one HarnessRun share the folders, as launches on one device do.
struct HarnessRun {
    HarnessRun() = default;
    // A run at once, its outcome in `result`.
    HarnessRun(const std::vector<std::string>& args, const std::string& script);

    // The harness's options, then `args`; an empty script gives none.
    ProgramRun run(const std::vector<std::string>& args, const std::string& script = "");

    std::string record() const { return dir.file("record"); }
    std::string data() const { return dir.file("data"); }
    nlohmann::json snapshot(const std::string& name) const;
    // A .jsonl record's lines as one array.
    nlohmann::json records(const std::string& file) const;
    std::string log() const;

    TempDir dir;
    ProgramRun result;
};
