#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace engine {

// How deep arrays and objects may nest in text from outside the program. Every file and reply
// the game reads nests a few levels; far deeper text is hostile or broken.
inline constexpr int kMaxJsonDepth = 64;

// Decodes text from outside the program (replies, stored files, tables, settings, layouts,
// scripts). Text that is not valid JSON, or nests deeper than maxDepth, gives nothing.
std::optional<nlohmann::json> parseJson(std::string_view text, int maxDepth = kMaxJsonDepth);

}  // namespace engine
