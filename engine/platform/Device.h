#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/Size.h"

namespace engine {

enum class Platform { Android, IPhone, IPad, Mac, Windows, Linux };

// What the game may ask of the device it runs on. The headless harness makes one from its
// options; a desktop run from the environment.
struct Device {
    Platform platform = Platform::Linux;
    std::string model = "linux";  // the kind's lower-case name
    std::string language = "en";  // "zh" or "en"
    int screenWidth = 640;
    int screenHeight = 1136;

    bool isIOS() const { return platform == Platform::IPhone || platform == Platform::IPad; }

    // "android", "iphone", "ipad", "mac", "windows" or "linux"; nothing for any other text.
    static std::optional<Platform> parsePlatform(std::string_view name);
    static std::string_view platformName(Platform platform);
    // The screen in pixels that a kind has when none is given.
    static Size defaultScreen(Platform platform);

    // "zh" for a Chinese locale name ("zh", "zh_CN.UTF-8", "zh-Hant"), "en" for anything else.
    static std::string languageFromLocale(std::string_view locale);
    // The user's language: LC_ALL when set, else SDL's preferred locales, else LANG.
    static std::string languageFromEnvironment();

    // A device of the kind; the screen and the language default to the kind's screen and the
    // environment's language. A language other than "zh" counts as "en".
    static Device make(Platform platform, std::optional<Size> screen = std::nullopt,
                       std::optional<std::string> language = std::nullopt);
};

}  // namespace engine
