#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/base/Vec2.h"
#include "engine/scene/Touch.h"

// One step of a harness script, at a frame number.
struct ScriptStep {
    enum class Kind { Touch, Snapshot, Screenshot, Quit, Enter, Falling };
    enum class Sprite { Stone, Tailing };
    long frame = 0;
    int line = 0;  // in the script text, for messages
    Kind kind = Kind::Quit;
    engine::TouchPhase phase = engine::TouchPhase::Began;
    engine::Vec2 point;  // a touch's, or where a falling sprite starts
    // A snapshot's or screenshot's file name, the scene to enter, or the falling sprite's name.
    std::string name;
    Sprite sprite = Sprite::Stone;
    std::optional<engine::Vec2> acceleration;  // a Stone's, when the step gives one
};

// JSON Lines, one step a line (blank lines skipped), sorted by frame with the file's order kept
// within a frame; or a message naming the first bad line.
std::variant<std::vector<ScriptStep>, std::string> parseScript(const std::string& text);

// A message naming the first step that enters a scene not among `scenes`; nothing when all are.
std::optional<std::string> findUnknownScene(const std::vector<ScriptStep>& steps,
                                            const std::vector<std::string>& scenes);
