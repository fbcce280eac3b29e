#pragma once

#include <cstdint>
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
    // The most bytes a promotion server's reply may hold: the app list, and one image. A
    // longer reply is cut off and counts as a failed request.
    std::int64_t promotionListMaxBytes = 1 << 20;
    std::int64_t promotionImageMaxBytes = 4 << 20;

    static Settings defaults() { return Settings{}; }

    // Keys missing from the text keep base's values. Bad JSON (nested too deep included), a
    // value of the wrong type, a salt of the wrong form or a byte cap below 1 give nothing, and
    // *error (when given) says why.
    static std::optional<Settings> parse(const std::string& jsonText, const Settings& base,
                                         std::string* error = nullptr);
    static std::optional<Settings> loadFile(const std::string& path, const Settings& base,
                                            std::string* error = nullptr);

    // Every key with its value, as the settings file writes them.
    nlohmann::json toJson() const;

    bool operator==(const Settings&) const = default;
};

}  // namespace engine
