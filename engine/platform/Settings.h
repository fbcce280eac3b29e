#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace engine {

// The values that differ between builds of the app: its store page, its identity, the
// promotion server and the texts it shows. A default-made Settings holds the shipped defaults
// (res/settings.json holds the same).
struct Settings {
    std::string ratingUrl = "http://localhost:8087/store/com.isorun.game";
    std::string packageName = "com.isorun.game";
    std::string promotionServer = "127.0.0.1:8087";
    std::string promotionFallbackHost = "localhost:8087";
    // Exactly 41 printable ASCII characters without blanks: the request signatures use it.
    std::string signatureSalt = "Qk7#vR2m!Lp9@xW4zT6&nB3$hJ8*cF5%dG1^sY0e?";
    std::string contactAddress = "support@isorun.invalid";
    std::string shortName = "Iso Run";

    static Settings defaults() { return Settings{}; }

    // Keys missing from the text keep base's values. Bad JSON, a value that is not a text or a
    // salt of the wrong form give nothing, and *error (when given) says why.
    static std::optional<Settings> parse(const std::string& jsonText, const Settings& base,
                                         std::string* error = nullptr);
    static std::optional<Settings> loadFile(const std::string& path, const Settings& base,
                                            std::string* error = nullptr);

    // Every key with its value, as the settings file writes them.
    nlohmann::json toJson() const;

    bool operator==(const Settings&) const = default;
};

}  // namespace engine
