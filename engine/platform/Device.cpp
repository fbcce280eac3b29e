/*
 * Names the platform kinds, gives each a default screen and settles which of two languages, "zh"
 * or "en", the game runs in. Device::make draws these together: it takes what the caller fixed and
 * fills the rest from the kind and the environment. Each language text, given or found, is reduced
 * by languageFromLocale, so make sets no third value.
 */
#include "engine/platform/Device.h"

#include <SDL.h>

#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace engine {

namespace {

// Read in both directions, by parsePlatform and platformName; a new kind without an entry would
// not parse and would be named "linux".
constexpr std::array<std::pair<Platform, std::string_view>, 6> kNames{{
    {Platform::Android, "android"},
    {Platform::IPhone, "iphone"},
    {Platform::IPad, "ipad"},
    {Platform::Mac, "mac"},
    {Platform::Windows, "windows"},
    {Platform::Linux, "linux"},
}};

std::string_view envValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view();
}

}  // namespace

std::optional<Platform> Device::parsePlatform(std::string_view name) {
    for (const auto& [platform, text] : kNames) {
        if (text == name) return platform;
    }
    return std::nullopt;
}

std::string_view Device::platformName(Platform platform) {
    for (const auto& [kind, text] : kNames) {
        if (kind == platform) return text;
    }
    return "linux";
}

Size Device::defaultScreen(Platform platform) {
    switch (platform) {
        case Platform::Android: return {720, 1280};
        case Platform::IPad: return {1536, 2048};
        default: return {640, 1136};
    }
}

std::string Device::languageFromLocale(std::string_view locale) {
    // The third character must end the language code: "zh-Hant" gives "zh", "zho" gives "en". The
    // casts matter because tolower is undefined for negative char values.
    if (locale.size() >= 2 && std::tolower(static_cast<unsigned char>(locale[0])) == 'z' &&
        std::tolower(static_cast<unsigned char>(locale[1])) == 'h' &&
        (locale.size() == 2 || locale[2] == '_' || locale[2] == '-' || locale[2] == '.' ||
         locale[2] == '@')) {
        return "zh";
    }
    return "en";
}

std::string Device::languageFromEnvironment() {
    // LC_ALL overrides every other locale setting, so it wins over what SDL reads.
    if (auto all = envValue("LC_ALL"); !all.empty()) return languageFromLocale(all);
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        // Turned into a string of its own before SDL_free releases the list.
        std::string language = locales[0].language ? languageFromLocale(locales[0].language) : "";
        SDL_free(locales);
        if (!language.empty()) return language;
    }
    return languageFromLocale(envValue("LANG"));
}

Device Device::make(Platform platform, std::optional<Size> screen,
                    std::optional<std::string> language) {
    Device device;
    device.platform = platform;
    device.model = std::string(platformName(platform));
    const Size size = screen.value_or(defaultScreen(platform));
    device.screenWidth = static_cast<int>(std::lround(size.width));
    device.screenHeight = static_cast<int>(std::lround(size.height));
    // Reducing twice changes nothing: "zh" and "en" map to themselves.
    device.language = languageFromLocale(language ? *language : languageFromEnvironment());
    return device;
}

}  // namespace engine
