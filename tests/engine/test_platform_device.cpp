/*
 * Checks how Device turns platform names, screen sizes and locales into a device description. Most
 * cases pass their inputs directly; the last test changes the process environment, which EnvGuard
 * restores afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "engine/platform/Device.h"

using engine::Device;
using engine::Platform;

namespace {

// Sets environment variables for one test and puts the old values back.
class EnvGuard {
  public:
    void set(const char* name, const char* value) {
        // Only the first call for a name saves the old value. A later one would save what the test
        // itself had set, and the destructor would then restore that. An empty optional means the
        // variable was not set.
        if (!saved_.count(name)) {
            const char* old = std::getenv(name);
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    // Also runs when a failed assertion leaves the test early, so later tests see the original
    // environment.
    ~EnvGuard() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }

  private:
    std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace

TEST(PlatformDevice, KindsByNameWithTheirDefaults) {
    struct Case {
        const char* name;
        Platform platform;
        int width, height;
        bool ios;
    };
    const Case cases[] = {
        {"android", Platform::Android, 720, 1280, false},
        {"iphone", Platform::IPhone, 640, 1136, true},
        {"ipad", Platform::IPad, 1536, 2048, true},
        {"mac", Platform::Mac, 640, 1136, false},
        {"windows", Platform::Windows, 640, 1136, false},
        {"linux", Platform::Linux, 640, 1136, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Device::parsePlatform(c.name), c.platform);
        EXPECT_EQ(Device::platformName(c.platform), c.name);
        const Device device = Device::make(c.platform, std::nullopt, "en");
        EXPECT_EQ(device.platform, c.platform);
        // With no other model given, the platform's name serves as the model.
        EXPECT_EQ(device.model, c.name);
        EXPECT_EQ(device.screenWidth, c.width);
        EXPECT_EQ(device.screenHeight, c.height);
        EXPECT_EQ(device.isIOS(), c.ios);
    }
    // Names must match exactly, including case and trailing spaces.
    for (const char* bad : {"", "Android", "ios", "iphone ", "web"}) {
        EXPECT_EQ(Device::parsePlatform(bad), std::nullopt) << bad;
    }
}

TEST(PlatformDevice, GivenScreenAndLanguageWin) {
    const Device device = Device::make(Platform::Android, engine::Size(1080, 1920), "zh_CN");
    EXPECT_EQ(device.screenWidth, 1080);
    EXPECT_EQ(device.screenHeight, 1920);
    EXPECT_EQ(device.language, "zh");
    // Languages other than Chinese fall back to English, even when asked for by name.
    EXPECT_EQ(Device::make(Platform::Linux, std::nullopt, "fr").language, "en");
}

TEST(PlatformDevice, OnlyChineseLocalesAreChinese) {
    // After zh, in either case, the locale must end or go on with a separator. That is why zha in
    // the list below counts as English.
    for (const char* zh : {"zh", "ZH", "zh_CN.UTF-8", "zh-Hant", "zh_TW", "zh.GBK"}) {
        EXPECT_EQ(Device::languageFromLocale(zh), "zh") << zh;
    }
    for (const char* en : {"", "C", "POSIX", "en_US.UTF-8", "fr_FR", "z", "zha", "zu_ZA"}) {
        EXPECT_EQ(Device::languageFromLocale(en), "en") << en;
    }
}

TEST(PlatformDevice, LanguageFollowsTheEnvironment) {
    EnvGuard env;
    // Cleared first, since values from the machine running the test could otherwise decide the
    // result instead of LANG.
    env.set("LANGUAGE", nullptr);
    env.set("LC_ALL", nullptr);
    env.set("LANG", "zh_CN.UTF-8");
    EXPECT_EQ(Device::languageFromEnvironment(), "zh");
    // With the language argument left out, make() takes it from the environment.
    EXPECT_EQ(Device::make(Platform::IPhone).language, "zh");
    env.set("LANG", "de_DE.UTF-8");
    EXPECT_EQ(Device::languageFromEnvironment(), "en");
    // LC_ALL overrides LANG.
    env.set("LC_ALL", "zh_TW.UTF-8");
    EXPECT_EQ(Device::languageFromEnvironment(), "zh");
    // The values are now the other way round, which shows that LC_ALL wins by precedence and not
    // because any Chinese value is enough.
    env.set("LC_ALL", "en_GB.UTF-8");
    env.set("LANG", "zh_CN.UTF-8");
    EXPECT_EQ(Device::languageFromEnvironment(), "en");
}
