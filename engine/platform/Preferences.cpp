#include "engine/platform/Preferences.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>

#include "engine/base/Log.h"
#include "engine/platform/Files.h"

namespace engine {

using nlohmann::json;

Preferences::Preferences(std::string filePath) : filePath_(std::move(filePath)) {
    load();
}

void Preferences::load() {
    std::error_code ec;
    if (!std::filesystem::exists(filePath_, ec)) return;
    std::ifstream in(filePath_, std::ios::binary);
    if (!in) {
        Log::error("preferences: cannot read " + filePath_ + " (" + std::strerror(errno) +
                   "); starting empty, check the file's permissions");
        return;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    json parsed = json::parse(text, nullptr, false);
    if (parsed.is_object()) {
        values_ = std::move(parsed);
        return;
    }
    // Kept aside rather than overwritten, so that what it held can still be looked at.
    const std::string aside = filePath_ + ".damaged";
    if (std::rename(filePath_.c_str(), aside.c_str()) == 0) {
        Log::error("preferences: " + filePath_ +
                   " is damaged (not a JSON object); kept it aside as " + aside +
                   " and started with empty preferences");
    } else {
        Log::error("preferences: " + filePath_ +
                   " is damaged (not a JSON object) and could not be " + "kept aside as " + aside +
                   " (" + std::strerror(errno) +
                   "); started with empty preferences, the next write replaces it");
    }
}

int Preferences::getInteger(const std::string& key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end() || !it->is_number_integer()) return defaultValue;
    if (it->is_number_unsigned()) {
        const auto value = it->get<std::uint64_t>();
        return value <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                   ? static_cast<int>(value)
                   : defaultValue;
    }
    const auto value = it->get<std::int64_t>();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        return defaultValue;
    }
    return static_cast<int>(value);
}

bool Preferences::getBool(const std::string& key, bool defaultValue) const {
    auto it = values_.find(key);
    return it != values_.end() && it->is_boolean() ? it->get<bool>() : defaultValue;
}

std::string Preferences::getString(const std::string& key, std::string defaultValue) const {
    auto it = values_.find(key);
    return it != values_.end() && it->is_string() ? it->get<std::string>() : defaultValue;
}

void Preferences::setInteger(const std::string& key, int value) {
    store(key, value);
}
void Preferences::setBool(const std::string& key, bool value) {
    store(key, value);
}
void Preferences::setString(const std::string& key, const std::string& value) {
    store(key, value);
}

void Preferences::store(const std::string& key, json value) {
    values_[key] = std::move(value);
    // Invalid UTF-8 in a string must not lose the whole store.
    const std::string text = values_.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
    std::string error;
    if (!Files::writeAtomically(filePath_, text, &error)) {
        Log::error("preferences: could not save \"" + key + "\": " + error +
                   "; the value is kept for this run only, check the data directory");
    }
}

}  // namespace engine
