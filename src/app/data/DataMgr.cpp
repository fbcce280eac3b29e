/*
 * Reads JSON tables by name and holds them in tbDatas. getTable loads a table through loadFile on
 * first request and stores it only if it parsed, so a failed one is tried again next time; record
 * looks only at what is already held. The static readers then check type and range, so bad data
 * yields nothing instead of an exception.
 */
#include "app/data/DataMgr.h"

#include <cstdint>

#include "app/MyApp.h"
#include "engine/base/Json.h"
#include "engine/base/Log.h"
#include "engine/platform/Files.h"

DataMgr::DataMgr() {
    tbDatas.clear();
    // The results are dropped: a table that fails to load does not stop construction, and record
    // then answers nullptr for it.
    for (const char* name : {SHOP, RESURRECTION, SCENE, GASHAPON, BALL}) (void)getTable(name);
}

std::optional<nlohmann::json> DataMgr::loadFile(const std::string& tableName) {
    std::string fileName = tableName + ".json";
    engine::Files& files = app->context().files;
    std::string path = files.fullPathForFilename(fileName);
    if (path.empty()) {
        engine::Log::error(fileName + " not found!");
        return std::nullopt;
    }
    engine::Log::info(path + " loaded.");
    auto text = files.readText(path);
    if (!text || text->empty()) {
        engine::Log::error(path + " read failed!");
        return std::nullopt;
    }
    // A table nested past the limit is treated as broken text: copying it would recurse
    // as deep as it nests.
    return engine::parseJson(*text);
}

std::optional<nlohmann::json> DataMgr::getTable(const std::string& tableName) {
    auto it = tbDatas.find(tableName);
    if (it == tbDatas.end()) {
        auto loaded = loadFile(tableName);
        if (!loaded) return std::nullopt;
        it = tbDatas.emplace(tableName, std::move(*loaded)).first;
    }
    // Parentheses matter here: braces could wrap the table in a one-element array.
    return nlohmann::json(it->second);  // a copy the caller may change freely
}

const nlohmann::json* DataMgr::record(const std::string& tableName, int position) const {
    auto it = tbDatas.find(tableName);
    // Sign and size are tested before the index is formed: a table of three records accepts 1 to
    // 3, read as indexes 0 to 2.
    if (it == tbDatas.end() || !it->second.is_array() || position < 1 ||
        static_cast<std::size_t>(position) > it->second.size())
        return nullptr;
    return &it->second[static_cast<std::size_t>(position - 1)];
}

std::optional<int> DataMgr::intField(const nlohmann::json& record, std::string_view key, int low,
                                     int high) {
    if (!record.is_object()) return std::nullopt;
    auto it = record.find(key);
    if (it == record.end() || !it->is_number_integer()) return std::nullopt;
    std::int64_t value;
    if (it->is_number_unsigned()) {
        const auto u = it->get<std::uint64_t>();
        // Tested before the cast, which would turn 18446744073709551615 into -1 and let it pass a
        // negative low bound.
        if (u > static_cast<std::uint64_t>(INT_MAX)) return std::nullopt;  // above any int bound
        value = static_cast<std::int64_t>(u);
    } else {
        value = it->get<std::int64_t>();
    }
    if (value < low || value > high) return std::nullopt;
    return static_cast<int>(value);
}

std::optional<engine::Color3B> DataMgr::colourField(const nlohmann::json& record) {
    // The 0-255 limits make the narrowing casts below lossless; a value of 256 loses the whole
    // colour.
    auto r = intField(record, "R", 0, 255);
    auto g = intField(record, "G", 0, 255);
    auto b = intField(record, "B", 0, 255);
    if (!r || !g || !b) return std::nullopt;
    return engine::Color3B(static_cast<std::uint8_t>(*r), static_cast<std::uint8_t>(*g),
                           static_cast<std::uint8_t>(*b));
}
