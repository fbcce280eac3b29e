#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// The values that differ between builds of the app: its store page, its identity, the
// promotion server and the texts it shows. They live in res/settings.json alone (a --settings
// file replaces them key by key); a Settings holds them once read from there.
struct Settings {
    std::string ratingUrl;
    std::string packageName;
    std::string promotionServer;
    std::string promotionFallbackHost;
    // Exactly 41 printable ASCII characters without blanks: the request signatures use it.
    std::string signatureSalt;
    std::string contactAddress;
    std::string shortName;
    // The most bytes a promotion server's reply may hold: the app list, and one image. A
    // longer reply is cut off and counts as a failed request.
    std::int64_t promotionListMaxBytes = 0;
    std::int64_t promotionImageMaxBytes = 0;

    // Every key from the text. A missing key, bad JSON (nested too deep included), a value of
    // the wrong type, a salt of the wrong form or a byte cap below 1 give nothing, and *error
    // (when given) says why.
    static std::optional<Settings> parse(const std::string& jsonText, std::string* error = nullptr);
    // The same, except that keys missing from the text keep base's values.
    static std::optional<Settings> parse(const std::string& jsonText, const Settings& base,
                                         std::string* error = nullptr);
    static std::optional<Settings> loadFile(const std::string& path, std::string* error = nullptr);
    static std::optional<Settings> loadFile(const std::string& path, const Settings& base,
                                            std::string* error = nullptr);
    // The shipped settings: res/settings.json under the resource root, every key given.
    static std::optional<Settings> loadShipped(const std::string& resourceRoot,
                                               std::string* error = nullptr);

    // Every key with its value, as the settings file writes them.
    nlohmann::json toJson() const;

    bool operator==(const Settings&) const = default;
};
