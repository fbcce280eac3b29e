#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace engine {

// Typed values by key, kept as one JSON object in a file. Every write goes to disk at once,
// atomically, so a crash leaves either the old store or the new one.
class Preferences {
  public:
    // Reads the store. A missing file is an empty store; a damaged one is logged, kept aside as
    // "<filePath>.damaged" and read as empty.
    explicit Preferences(std::string filePath);

    // A missing key or a value stored with another type gives the default.
    int getInteger(const std::string& key, int defaultValue = 0) const;
    bool getBool(const std::string& key, bool defaultValue = false) const;
    std::string getString(const std::string& key, std::string defaultValue = "") const;

    // A failed write is logged; the value stays in memory for this run.
    void setInteger(const std::string& key, int value);
    void setBool(const std::string& key, bool value);
    void setString(const std::string& key, const std::string& value);

    bool has(const std::string& key) const { return values_.contains(key); }
    // Every stored key with its value.
    nlohmann::json snapshot() const { return values_; }
    const std::string& filePath() const { return filePath_; }

  private:
    void load();
    void store(const std::string& key, nlohmann::json value);

    std::string filePath_;
    nlohmann::json values_ = nlohmann::json::object();
};

}  // namespace engine
