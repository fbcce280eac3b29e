/*
 * Checks settings that are built in code, parsed from JSON text or loaded from a file. Parsing
 * starts from a base and replaces only the keys that the text names; loading a file adds the
 * file's name to any error. Bad input gives no settings at all, only nullopt and a reason in the
 * error text.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/platform/Settings.h"

using engine::Settings;

namespace {

// ISORUN_SOURCE_DIR must be defined by the build as a string; the test reads the file in the
// source tree.
const std::string kShipped = std::string(ISORUN_SOURCE_DIR) + "/res/settings.json";

}  // namespace

// The same values stand in the code and in the file, so a change to one needs the same change in
// the other. The first check compares the raw JSON because the loader fills in missing keys and
// ignores unknown ones, and so wouldn't notice either.
TEST(PlatformSettings, ShippedFileEqualsTheDefaultsInCode) {
    std::ifstream in(kShipped);
    ASSERT_TRUE(in) << kShipped;
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(nlohmann::json::parse(text), Settings::defaults().toJson());

    std::string error;
    const auto loaded = Settings::loadFile(kShipped, Settings::defaults(), &error);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(*loaded, Settings::defaults());
}

TEST(PlatformSettings, DefaultsStayOnThisMachine) {
    const Settings settings = Settings::defaults();
    EXPECT_EQ(settings.promotionServer, "127.0.0.1:8087");
    EXPECT_EQ(settings.promotionFallbackHost, "localhost:8087");
    // Tests for a prefix only, which leaves port and path free.
    EXPECT_EQ(settings.ratingUrl.rfind("http://localhost:", 0), 0u);
    EXPECT_EQ(settings.shortName, "Iso Run");
}

TEST(PlatformSettings, MissingKeysKeepTheBase) {
    Settings base;
    // Differs from the defaults, so the check below shows that a missing key comes from the given
    // base and not from them.
    base.contactAddress = "base@isorun.invalid";
    std::string error;
    const auto parsed = Settings::parse(
        R"({"packageName": "org.example.other", "promotionServer": "127.0.0.1:9000",
            "promotionImageMaxBytes": 123, "unknownKey": 5})",
        base, &error);
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ(parsed->packageName, "org.example.other");
    EXPECT_EQ(parsed->promotionImageMaxBytes, 123);
    EXPECT_EQ(parsed->promotionListMaxBytes, base.promotionListMaxBytes);
    EXPECT_EQ(parsed->promotionServer, "127.0.0.1:9000");
    EXPECT_EQ(parsed->contactAddress, "base@isorun.invalid");
    EXPECT_EQ(parsed->ratingUrl, base.ratingUrl);
    EXPECT_EQ(Settings::parse("{}", base), base);
}

TEST(PlatformSettings, BadTextIsRefusedWithAReason) {
    struct Case {
        std::string json;
        const char* reason;
    };
    const Case cases[] = {
        {R"({"shortName": "x", "deep": )" + std::string(65, '[') + std::string(65, ']') + "}",
         "not valid JSON"},
        {R"({"promotionListMaxBytes": 0})", "\"promotionListMaxBytes\" must be a whole number"},
        {R"({"promotionImageMaxBytes": -1})", "whole number of bytes, 1 or more, not -1"},
        {R"({"promotionImageMaxBytes": 1.5})", "whole number"},
        {R"({"promotionListMaxBytes": "1024"})", "whole number"},
        {R"({"promotionListMaxBytes": 18446744073709551615})", "whole number"},
        {"{\"ratingUrl\": ", "not valid JSON"},
        {"[\"ratingUrl\"]", "JSON object"},
        {R"({"packageName": 5})", "\"packageName\" must be a text, not number"},
        {R"({"shortName": null})", "\"shortName\" must be a text, not null"},
        {R"({"signatureSalt": "short"})", "41 printable"},
        {R"({"signatureSalt": "Qk7#vR2m!Lp9@xW4zT6&nB3$hJ8*cF5%dG1^sY0 ?"})", "without blanks"},
        {R"({"signatureSalt": "Qk7#vR2m!Lp9@xW4zT6&nB3$hJ8*cF5%dG1^sY0\u00e9"})", "41 printable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json.substr(0, 80));
        std::string error;
        EXPECT_EQ(Settings::parse(c.json, Settings::defaults(), &error), std::nullopt);
        // Looks for a part of the message, so its wording may grow around the reason.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(PlatformSettings, LoadFileNamesTheFileInErrors) {
    namespace fs = std::filesystem;
    // mkdtemp puts the folder's real name in place of the X's, so the text must be writable and is
    // used as the path afterwards.
    std::string pattern = ::testing::TempDir() + "isorun-settings-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    const std::string bad = (dir / "bad-settings.json").string();
    std::ofstream(bad) << R"({"ratingUrl": 1})";
    // Nothing can lie under a regular file.
    const std::string missing = bad + "/settings.json";

    std::string error;
    EXPECT_EQ(Settings::loadFile(missing, Settings::defaults(), &error), std::nullopt);
    EXPECT_EQ(error, "settings file " + missing + " not found");
    EXPECT_EQ(Settings::loadFile(bad, Settings::defaults(), &error), std::nullopt);
    // For a bad value the message must name both the key and the file, or the reader can't tell
    // where to look.
    EXPECT_NE(error.find("ratingUrl"), std::string::npos) << error;
    EXPECT_NE(error.find(bad), std::string::npos) << error;
    fs::remove_all(dir);
}
