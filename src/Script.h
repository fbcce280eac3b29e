#pragma once

#include <string>
#include <variant>
#include <vector>

#include "engine/base/Vec2.h"
#include "engine/scene/Touch.h"

// One step of a harness script, at a frame number.
struct ScriptStep {
    enum class Kind { Touch, Snapshot, Screenshot, Quit };
    long frame = 0;
    Kind kind = Kind::Quit;
    engine::TouchPhase phase = engine::TouchPhase::Began;
    engine::Vec2 point;
    std::string name;  // snapshot or screenshot file name
};

// JSON Lines, one step a line (blank lines skipped), sorted by frame with the file's order kept
// within a frame; or a message naming the first bad line.
std::variant<std::vector<ScriptStep>, std::string> parseScript(const std::string& text);
