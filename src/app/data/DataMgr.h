#pragma once

#include <climits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/Color.h"

// Loads the game's data tables ("<name>.json" through the resource search paths). Every loader
// loads all five tables when it is made; there is no cache shared between loaders.
class DataMgr {
  public:
    static constexpr const char* SHOP = "shop";
    static constexpr const char* RESURRECTION = "Resurrection";
    static constexpr const char* SCENE = "Scene";
    static constexpr const char* GASHAPON = "Gashapon";
    static constexpr const char* BALL = "Ball";

    DataMgr();

    // The decoded table, or nothing when the file is missing, unreadable, not valid JSON or
    // nested too deeply.
    std::optional<nlohmann::json> loadFile(const std::string& tableName);
    // A deep copy of the held table, loading it first when it is not held yet.
    std::optional<nlohmann::json> getTable(const std::string& tableName);

    // The record at 1-based `position` of a held table, or nullptr when the table is not held,
    // is not an array or is shorter. The record itself may be of any type.
    const nlohmann::json* record(const std::string& tableName, int position) const;

    // Typed reads of a record's fields. The files come from outside the code, so a field that
    // is missing, not an integer (a string, null, 2.5), or outside [low, high] counts as
    // missing, as do all fields of a record that is not an object; the reader then takes its
    // own default.
    static std::optional<int> intField(const nlohmann::json& record, std::string_view key,
                                       int low = INT_MIN, int high = INT_MAX);
    // `R`, `G` and `B`, each 0-255; nothing unless all three can be read.
    static std::optional<engine::Color3B> colourField(const nlohmann::json& record);

    std::map<std::string, nlohmann::json> tbDatas;
};
