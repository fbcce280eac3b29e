/*
 * Turns the text of a harness script into a list of steps ordered by frame, or into one message
 * about the first line that fails. The text is cut into lines, each line that isn't blank is
 * parsed as JSON, and the resulting value is checked and converted to a step. The first failure
 * ends the whole parse, so a caller never gets part of a script. Sorting comes last, once the
 * whole text has been accepted.
 */
#include "Script.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

// A file name that stays inside the record folder.
bool plainFileName(const std::string& name) {
    // Both slash kinds are refused on every platform, so "a/b.png" and "a\b.png" fail alike, while
    // "a..b" passes because only the whole names "." and ".." are barred.
    return !name.empty() && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name != "." && name != "..";
}

std::variant<ScriptStep, std::string> parseStep(const nlohmann::json& j) {
    if (!j.is_object()) return std::string("a step must be a JSON object");
    // The value is const, and operator[] on a const object is undefined for a key it lacks, so
    // contains() has to come first here and below.
    if (!j.contains("frame") || !j["frame"].is_number_integer() || j["frame"].get<long>() < 0)
        return std::string("\"frame\" must be a whole number of 0 or more");
    ScriptStep step;
    step.frame = j["frame"].get<long>();
    // Each contains() adds 0 or 1: a line with touch and quit gives 2, one with only a frame gives
    // 0, and both are refused.
    int kinds = j.contains("touch") + j.contains("snapshot") + j.contains("screenshot") +
                j.contains("quit");
    if (kinds != 1)
        return std::string("a step needs exactly one of touch, snapshot, screenshot, quit");
    if (j.contains("touch")) {
        const auto& t = j["touch"];
        // A value that isn't a string equals none of these words, so {"touch": 1} ends in the
        // error branch without a type check.
        if (t == "down")
            step.phase = engine::TouchPhase::Began;
        else if (t == "move")
            step.phase = engine::TouchPhase::Moved;
        else if (t == "up")
            step.phase = engine::TouchPhase::Ended;
        else
            return std::string("\"touch\" must be \"down\", \"move\" or \"up\"");
        if (!j.contains("x") || !j["x"].is_number() || !j.contains("y") || !j["y"].is_number())
            return std::string("a touch needs numbers \"x\" and \"y\" in design units");
        step.kind = ScriptStep::Kind::Touch;
        step.point = {j["x"].get<float>(), j["y"].get<float>()};
    } else if (j.contains("snapshot") || j.contains("screenshot")) {
        bool snap = j.contains("snapshot");
        const auto& n = snap ? j["snapshot"] : j["screenshot"];
        if (!n.is_string() || !plainFileName(n.get<std::string>()))
            return std::string("a snapshot or screenshot needs a plain file name (no folders)");
        step.kind = snap ? ScriptStep::Kind::Snapshot : ScriptStep::Kind::Screenshot;
        step.name = n.get<std::string>();
    } else {
        // The key alone isn't enough: {"quit": false} is an error, not a step that does nothing.
        if (j["quit"] != true) return std::string("\"quit\" must be true");
        step.kind = ScriptStep::Kind::Quit;
    }
    return step;
}

}  // namespace

std::variant<std::vector<ScriptStep>, std::string> parseScript(const std::string& text) {
    std::vector<ScriptStep> steps;
    std::istringstream in(text);
    std::string line;
    // The count goes up on blank lines too, so the number in a message matches the line in an
    // editor.
    for (int number = 1; std::getline(in, line); ++number) {
        // The \r makes an empty line with Windows line ends count as blank.
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        // With exceptions turned off, bad JSON comes back as a discarded value, tested on the next
        // line.
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded()) return "script line " + std::to_string(number) + ": not valid JSON";
        auto step = parseStep(j);
        if (auto* error = std::get_if<std::string>(&step))
            return "script line " + std::to_string(number) + ": " + *error;
        steps.push_back(std::get<ScriptStep>(step));
    }
    // Stability matters for steps that share a frame: a "down" written before a "snapshot" at
    // frame 10 stays before it.
    std::stable_sort(steps.begin(), steps.end(),
                     [](const ScriptStep& a, const ScriptStep& b) { return a.frame < b.frame; });
    return steps;
}
