/*
 * Reads settings from JSON laid over a set of base values, and writes them back as JSON. One table
 * pairs each key with its member, and both parse() and toJson() walk it. Keys outside the table
 * are ignored and absent ones keep the base value; the first error gives no settings at all, with
 * the reason in *error when the caller passed one.
 */
#include "engine/platform/Settings.h"

#include <array>
#include <fstream>
#include <iterator>
#include <utility>

namespace engine {

namespace {

using Field = std::string Settings::*;

// A member without an entry here is neither read nor written. The array length must match the
// entries, since a spare one would hold null pointers.
constexpr std::array<std::pair<const char*, Field>, 7> kFields{{
    {"ratingUrl", &Settings::ratingUrl},
    {"packageName", &Settings::packageName},
    {"promotionServer", &Settings::promotionServer},
    {"promotionFallbackHost", &Settings::promotionFallbackHost},
    {"signatureSalt", &Settings::signatureSalt},
    {"contactAddress", &Settings::contactAddress},
    {"shortName", &Settings::shortName},
}};

constexpr std::size_t kSaltLength = 41;

bool validSalt(const std::string& salt) {
    if (salt.size() != kSaltLength) return false;
    // As unsigned char, bytes from 128 up compare above '~' and are refused; a signed char would
    // make them negative. Accepted are '!' (33) to '~' (126).
    for (unsigned char c : salt) {
        if (c <= ' ' || c > '~') return false;
    }
    return true;
}

std::optional<Settings> failWith(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return std::nullopt;
}

}  // namespace

std::optional<Settings> Settings::parse(const std::string& jsonText, const Settings& base,
                                        std::string* error) {
    // The false turns exceptions off, so malformed text gives a discarded value to test.
    const nlohmann::json doc = nlohmann::json::parse(jsonText, nullptr, false);
    if (doc.is_discarded()) return failWith(error, "settings: not valid JSON");
    if (!doc.is_object()) return failWith(error, "settings: expected a JSON object of texts");

    Settings result = base;
    for (const auto& [key, field] : kFields) {
        auto it = doc.find(key);
        if (it == doc.end()) continue;
        if (!it->is_string()) {
            return failWith(error, std::string("settings: \"") + key + "\" must be a text, not " +
                                       it->type_name());
        }
        result.*field = it->get<std::string>();
    }
    // Tests the merged result, so an unfit salt from base fails even when the document does not
    // name signatureSalt.
    if (!validSalt(result.signatureSalt)) {
        return failWith(error,
                        "settings: \"signatureSalt\" must be exactly 41 printable ASCII "
                        "characters without blanks");
    }
    return result;
}

std::optional<Settings> Settings::loadFile(const std::string& path, const Settings& base,
                                           std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return failWith(error, "settings file " + path + " not found");
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string why;
    auto settings = parse(text, base, &why);
    if (!settings) return failWith(error, why + " (in " + path + ")");
    return settings;
}

nlohmann::json Settings::toJson() const {
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, field] : kFields) doc[key] = this->*field;
    return doc;
}

}  // namespace engine
