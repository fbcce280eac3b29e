/*
 * Reads a script of JSON Lines into steps sorted by frame, or gives a message naming the line at
 * fault. parseScript hands each line that is not blank to parseStep, which checks the frame and
 * the kind and leaves touches and falling sprites to their own parsers. The first bad line ends
 * the parse, so the caller gets the whole script or none of it. findUnknownScene works on the
 * finished steps, once the scene names are known, and relies on the line number kept in each.
 */
#include "harness/Script.h"

#include <algorithm>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>

#include "engine/base/Json.h"

namespace {

using nlohmann::json;

// A file name that stays inside the record folder.
bool plainFileName(const std::string& name) {
    // Both kinds of slash are refused on every platform. The dots are refused only as whole names,
    // so "a..b" passes.
    return !name.empty() && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name != "." && name != "..";
}

bool hasNumber(const json& j, const char* key) {
    // The contains test must come first, because indexing a const object with a missing key is
    // undefined in this library.
    return j.contains(key) && j[key].is_number();
}

// The value named by a text, or nothing for any other text or value.
template <class T>
std::optional<T> named(const json& value, std::initializer_list<std::pair<const char*, T>> names) {
    // A JSON number or object never equals a text, so values of the wrong type end as nothing
    // without a type check.
    for (const auto& [name, v] : names)
        if (value == name) return v;
    return std::nullopt;
}

std::optional<std::string> parseTouch(const json& j, ScriptStep& step) {
    auto phase = named<engine::TouchPhase>(j["touch"], {{"down", engine::TouchPhase::Began},
                                                        {"move", engine::TouchPhase::Moved},
                                                        {"up", engine::TouchPhase::Ended}});
    if (!phase) return "\"touch\" must be \"down\", \"move\" or \"up\"";
    step.phase = *phase;
    if (!hasNumber(j, "x") || !hasNumber(j, "y"))
        return "a touch needs numbers \"x\" and \"y\" in design units";
    step.kind = ScriptStep::Kind::Touch;
    step.point = {j["x"].get<float>(), j["y"].get<float>()};
    return std::nullopt;
}

std::optional<std::string> parseFalling(const json& j, ScriptStep& step) {
    auto sprite = named<ScriptStep::Sprite>(
        j["falling"],
        {{"Stone", ScriptStep::Sprite::Stone}, {"Tailing", ScriptStep::Sprite::Tailing}});
    if (!sprite) return "\"falling\" must be \"Stone\" or \"Tailing\"";
    step.sprite = *sprite;
    if (!j.contains("name") || !j["name"].is_string())
        return "a falling sprite needs a text \"name\" for its node";
    if (!hasNumber(j, "x") || !hasNumber(j, "y"))
        return "a falling sprite needs numbers \"x\" and \"y\" in design units";
    // Both are optional, but a wrong type has to be caught here, as j.value below would throw on
    // it.
    for (const char* key : {"ax", "ay"})
        if (j.contains(key) && !j[key].is_number())
            return std::string("\"") + key +
                   "\" must be a number in design units per second squared";
    step.kind = ScriptStep::Kind::Falling;
    step.name = j["name"].get<std::string>();
    step.point = {j["x"].get<float>(), j["y"].get<float>()};
    // One of the two is enough and the other counts as 0: "ay" of -300 alone gives (0, -300).
    if (j.contains("ax") || j.contains("ay"))
        step.acceleration = engine::Vec2(j.value("ax", 0.f), j.value("ay", 0.f));
    return std::nullopt;
}

std::variant<ScriptStep, std::string> parseStep(const json& j) {
    if (!j.is_object()) return std::string("a step must be a JSON object");
    // The type test guards the get after it. A frame written as 5.0 is a float to the library and
    // is refused.
    if (!j.contains("frame") || !j["frame"].is_number_integer() || j["frame"].get<long>() < 0)
        return std::string("\"frame\" must be a whole number of 0 or more");
    ScriptStep step;
    step.frame = j["frame"].get<long>();
    int kinds = 0;
    // Each key present adds 1, so a step with both touch and quit counts 2 and one with neither
    // may count 0. Other unknown keys are ignored.
    for (const char* key : {"touch", "snapshot", "screenshot", "quit", "enter", "falling"})
        kinds += j.contains(key);
    if (kinds != 1)
        return std::string(
            "a step needs exactly one of touch, snapshot, screenshot, quit, enter, falling");
    std::optional<std::string> error;
    if (j.contains("touch")) {
        error = parseTouch(j, step);
    } else if (j.contains("snapshot") || j.contains("screenshot")) {
        bool snap = j.contains("snapshot");
        const auto& n = snap ? j["snapshot"] : j["screenshot"];
        if (!n.is_string() || !plainFileName(n.get<std::string>()))
            return std::string("a snapshot or screenshot needs a plain file name (no folders)");
        step.kind = snap ? ScriptStep::Kind::Snapshot : ScriptStep::Kind::Screenshot;
        step.name = n.get<std::string>();
    } else if (j.contains("enter")) {
        if (!j["enter"].is_string() || j["enter"].get<std::string>().empty())
            return std::string("\"enter\" needs the name of a scene, such as \"TitleScene\"");
        step.kind = ScriptStep::Kind::Enter;
        step.name = j["enter"].get<std::string>();
    } else if (j.contains("falling")) {
        error = parseFalling(j, step);
    } else {
        // Exactly one kind was counted above, so the one left here is quit.
        if (j["quit"] != true) return std::string("\"quit\" must be true");
        step.kind = ScriptStep::Kind::Quit;
    }
    if (error) return *error;
    return step;
}

}  // namespace

std::variant<std::vector<ScriptStep>, std::string> parseScript(const std::string& text) {
    std::vector<ScriptStep> steps;
    std::istringstream in(text);
    std::string line;
    // The count goes up for blank lines too, so it matches the line number in an editor.
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        auto j = engine::parseJson(line);
        if (!j)
            return "script line " + std::to_string(number) + ": not valid JSON (or nested over " +
                   std::to_string(engine::kMaxJsonDepth) + " deep)";
        auto step = parseStep(*j);
        if (auto* error = std::get_if<std::string>(&step))
            return "script line " + std::to_string(number) + ": " + *error;
        steps.push_back(std::get<ScriptStep>(step));
        steps.back().line = number;
    }
    // The sort must be stable: a "down" and an "up" at the same frame have to stay in file order.
    std::stable_sort(steps.begin(), steps.end(),
                     [](const ScriptStep& a, const ScriptStep& b) { return a.frame < b.frame; });
    return steps;
}

std::optional<std::string> findUnknownScene(const std::vector<ScriptStep>& steps,
                                            const std::vector<std::string>& scenes) {
    const ScriptStep* first = nullptr;
    for (const ScriptStep& step : steps)
        if (step.kind == ScriptStep::Kind::Enter &&
            std::find(scenes.begin(), scenes.end(), step.name) == scenes.end() &&
            (!first || step.line < first->line))
            first = &step;
    if (!first) return std::nullopt;
    std::string known;
    // Joins three names as "A, B or C"; the test for the first comes before the test for the last,
    // so a single name gets no joiner.
    for (std::size_t i = 0; i < scenes.size(); ++i)
        known += (i == 0 ? "" : i + 1 == scenes.size() ? " or " : ", ") + scenes[i];
    return "script line " + std::to_string(first->line) + ": no scene \"" + first->name +
           "\" to enter; use " + known;
}
