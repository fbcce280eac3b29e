/*
 * Reads settings from JSON text or a file, checks them, and writes them back as JSON. Two tables
 * pair each key with its field and drive both reading and writing. All public readers end in one
 * parser, whose optional base decides how strict it is: without a base each key in the tables is
 * required, with one the text only replaces the keys it names. A failure gives no settings at all,
 * plus a message when the caller supplied a place for it.
 */
#include "app/Settings.h"

#include <array>
#include <cerrno>
#include <filesystem>
#include <utility>

#include "engine/base/Json.h"
#include "engine/platform/Files.h"

namespace {

using Field = std::string Settings::*;

// A new text setting needs an entry here to be read, required and written out, and the array size
// must grow with it.
constexpr std::array<std::pair<const char*, Field>, 7> kFields{{
    {"ratingUrl", &Settings::ratingUrl},
    {"packageName", &Settings::packageName},
    {"promotionServer", &Settings::promotionServer},
    {"promotionFallbackHost", &Settings::promotionFallbackHost},
    {"signatureSalt", &Settings::signatureSalt},
    {"contactAddress", &Settings::contactAddress},
    {"shortName", &Settings::shortName},
}};

// Whole numbers of bytes, 1 or more.
using ByteField = std::int64_t Settings::*;

constexpr std::array<std::pair<const char*, ByteField>, 2> kByteFields{{
    {"promotionListMaxBytes", &Settings::promotionListMaxBytes},
    {"promotionImageMaxBytes", &Settings::promotionImageMaxBytes},
}};

// The error message in parseOver spells this length out, so the two must change together.
constexpr std::size_t kSaltLength = 41;

// Accepts '!' to '~' only, which shuts out blanks, control characters and the bytes of non-ASCII
// UTF-8 text.
bool validSalt(const std::string& salt) {
    if (salt.size() != kSaltLength) return false;
    for (unsigned char c : salt) {
        if (c <= ' ' || c > '~') return false;
    }
    return true;
}

// Lets a failing check store its message and return in one statement; a null error pointer just
// drops the message.
std::optional<Settings> failWith(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return std::nullopt;
}

// Reads the text over `base`; without a base every key must be there.
std::optional<Settings> parseOver(const std::string& jsonText, const Settings* base,
                                  std::string* error) {
    const std::optional<nlohmann::json> parsed = engine::parseJson(jsonText);
    if (!parsed) return failWith(error, "settings: not valid JSON");
    const nlohmann::json& doc = *parsed;
    if (!doc.is_object()) return failWith(error, "settings: expected a JSON object");

    auto missing = [&](const char* key) {
        return failWith(error, std::string("settings: \"") + key + "\" is missing");
    };
    // Work happens on a copy, so a failure halfway leaves the caller's base untouched.
    Settings result = base ? *base : Settings{};
    // The lookup runs from the table to the document, so keys in the text that the table lacks are
    // ignored. With several faults, the first in table order is the one reported.
    for (const auto& [key, field] : kFields) {
        auto it = doc.find(key);
        if (it == doc.end()) {
            if (!base) return missing(key);
            continue;
        }
        if (!it->is_string()) {
            return failWith(error, std::string("settings: \"") + key + "\" must be a text, not " +
                                       it->type_name());
        }
        result.*field = it->get<std::string>();
    }
    for (const auto& [key, field] : kByteFields) {
        auto it = doc.find(key);
        if (it == doc.end()) {
            if (!base) return missing(key);
            continue;
        }
        // Unsigned values past the signed range come out negative, and are refused with them.
        if (!it->is_number_integer() || it->get<std::int64_t>() < 1) {
            return failWith(error, std::string("settings: \"") + key +
                                       "\" must be a whole number of bytes, 1 or more, not " +
                                       it->dump());
        }
        result.*field = it->get<std::int64_t>();
    }
    // Checked after the merge, so a salt kept from the base has to pass as well.
    if (!validSalt(result.signatureSalt)) {
        return failWith(error,
                        "settings: \"signatureSalt\" must be exactly 41 printable ASCII "
                        "characters without blanks");
    }
    return result;
}

std::optional<Settings> loadOver(const std::string& path, const Settings* base,
                                 std::string* error) {
    std::string why;
    const std::optional<std::string> text = engine::Files::readWhole(path, &why);
    // errno is read straight after the failed read, before other calls can change it. ENOTDIR
    // covers a path that runs through a plain file, reported as not found like a missing one.
    if (!text && (errno == ENOENT || errno == ENOTDIR))
        return failWith(error, "settings file " + path + " not found");
    // A folder, or a file that cannot be read.
    if (!text) return failWith(error, "cannot read settings file " + path + ": " + why);
    // The parser's message goes into the local string first so the path can be added, as in
    // "settings: not valid JSON (in a.json)".
    auto settings = parseOver(*text, base, &why);
    if (!settings) return failWith(error, why + " (in " + path + ")");
    return settings;
}

}  // namespace

std::optional<Settings> Settings::parse(const std::string& jsonText, std::string* error) {
    // The null base selects the strict form, where a missing key is an error.
    return parseOver(jsonText, nullptr, error);
}

std::optional<Settings> Settings::parse(const std::string& jsonText, const Settings& base,
                                        std::string* error) {
    return parseOver(jsonText, &base, error);
}

std::optional<Settings> Settings::loadFile(const std::string& path, std::string* error) {
    return loadOver(path, nullptr, error);
}

std::optional<Settings> Settings::loadFile(const std::string& path, const Settings& base,
                                           std::string* error) {
    return loadOver(path, &base, error);
}

std::optional<Settings> Settings::loadShipped(const std::string& resourceRoot, std::string* error) {
    // Uses the strict overload: a root of "app" reads "app/res/settings.json", and that file must
    // be complete.
    return loadFile((std::filesystem::path(resourceRoot) / "res/settings.json").string(), error);
}

// Uses the same tables as the parser, so settings that came from a successful parse can be written
// here and read back by the strict form.
nlohmann::json Settings::toJson() const {
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, field] : kFields) doc[key] = this->*field;
    for (const auto& [key, field] : kByteFields) doc[key] = this->*field;
    return doc;
}
