#include "app/data/DataMgr.h"

#include "app/MyApp.h"
#include "engine/base/Log.h"
#include "engine/platform/Files.h"

DataMgr::DataMgr() {
    tbDatas.clear();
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
    auto decoded = nlohmann::json::parse(*text, nullptr, false);
    if (decoded.is_discarded()) return std::nullopt;
    return decoded;
}

std::optional<nlohmann::json> DataMgr::getTable(const std::string& tableName) {
    auto it = tbDatas.find(tableName);
    if (it == tbDatas.end()) {
        auto loaded = loadFile(tableName);
        if (!loaded) return std::nullopt;
        it = tbDatas.emplace(tableName, std::move(*loaded)).first;
    }
    return nlohmann::json(it->second);  // a copy the caller may change freely
}
