#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

// Text from a promotion server as a log line holds it: a reply can be a megabyte, and its dump
// with one blank of indent per level many times that, so both are cut.
class ServerText {
  public:
    static constexpr std::size_t kLogLimit = 4096;

    // The text itself, or its first kLogLimit bytes (ending on a whole UTF-8 character) and a
    // note of how many more there were.
    static std::string forLog(std::string_view text);
    // A debug dump of a value: JSON text with one blank of indent per level and bytes that are
    // not UTF-8 replaced, cut as forLog() cuts.
    static std::string dumpValue(const nlohmann::json& value);
};
