#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

namespace engine {

// Typed values by key, kept as one JSON object in a file. Sets change the values in memory;
// commit() once a frame hands the whole store to a writer thread, which replaces the file
// atomically, so a frame never waits for the disk and a kill leaves the old store or a newer one.
// Everything but the writer runs on the thread that owns the object.
class Preferences {
  public:
    // Reads the store. A missing file is an empty store; a damaged one is logged, kept aside as
    // "<filePath>.damaged" (or ".damaged.1" and on when that is taken) and read as empty. A store
    // that cannot be read is logged and the values live in memory only.
    explicit Preferences(std::string filePath);
    // Writes what is still pending and waits for it.
    ~Preferences();
    Preferences(Preferences&&) noexcept;
    Preferences& operator=(Preferences&&) noexcept;
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    // A missing key or a value stored with another type gives the default.
    int getInteger(const std::string& key, int defaultValue = 0) const;
    bool getBool(const std::string& key, bool defaultValue = false) const;
    std::string getString(const std::string& key, std::string defaultValue = "") const;

    // The value is in memory at once and reaches the disk with the next commit.
    void setInteger(const std::string& key, int value);
    void setBool(const std::string& key, bool value);
    void setString(const std::string& key, const std::string& value);

    // Once a frame, at its end: when anything changed, the store's text goes to the writer,
    // which drops an older text not yet begun. Also logs writes that failed since the last call,
    // once for each kind of failure until a write succeeds again; the values stay in memory.
    void commit();
    // Commits and waits until the writer has nothing left to do.
    void waitUntilWritten();

    bool has(const std::string& key) const { return values_.contains(key); }
    // Every stored key with its value, as held in memory.
    nlohmann::json snapshot() const { return values_; }
    const std::string& filePath() const { return filePath_; }

  private:
    struct Writer;

    void load();
    // Writes what is pending, waits for it and stops the writer.
    void finish();
    void store(const std::string& key, nlohmann::json value);
    void reportWrites();

    std::string filePath_;
    nlohmann::json values_ = nlohmann::json::object();
    bool dirty_ = false;
    // The number of the commit that carries each key set since the last write that succeeded.
    std::map<std::string, std::uint64_t> unsaved_;
    std::uint64_t nextCommit_ = 1;
    // Failures logged since the last write that succeeded.
    std::set<std::string> reported_;
    std::unique_ptr<Writer> writer_;
};

}  // namespace engine
