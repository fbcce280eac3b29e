#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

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

    // The decoded table, or nothing when the file is missing, unreadable or not valid JSON.
    std::optional<nlohmann::json> loadFile(const std::string& tableName);
    // A deep copy of the held table, loading it first when it is not held yet.
    std::optional<nlohmann::json> getTable(const std::string& tableName);

    std::map<std::string, nlohmann::json> tbDatas;
};
