/*
 * Checks how JSON text becomes a Settings value and how failures are reported. Parsing without a
 * base demands every key, while a base fills in whatever the text leaves out. Failure gives an
 * empty optional plus a reason through the error pointer, and the file loaders put the path into
 * that reason. The shipped settings serve both as a subject and as the base for the other tests,
 * which lets a bad value be tested without unrelated missing keys.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "app/Settings.h"
#include "support/GameFixture.h"

namespace {

const std::string kShipped = std::string(ISORUN_SOURCE_DIR) + "/res/settings.json";

}  // namespace

TEST(Settings, ShippedFileGivesEveryKeyAndStaysOnThisMachine) {
    std::ifstream in(kShipped);
    ASSERT_TRUE(in) << kShipped;
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string error;
    const auto loaded = Settings::loadShipped(ISORUN_SOURCE_DIR, &error);
    ASSERT_TRUE(loaded) << error;
    // Comparing whole documents works both ways: a key in the file that Settings ignores fails
    // here, and so does a field that the file does not give.
    EXPECT_EQ(nlohmann::json::parse(text), loaded->toJson());
    EXPECT_EQ(Settings::parse(text), loaded);

    EXPECT_EQ(loaded->promotionServer, "127.0.0.1:8087");
    EXPECT_EQ(loaded->promotionFallbackHost, "localhost:8087");
    // rfind with start 0 can match only at the beginning, so this is a prefix test and leaves the
    // port open.
    EXPECT_EQ(loaded->ratingUrl.rfind("http://localhost:", 0), 0u);
    EXPECT_EQ(loaded->shortName, "Iso Run");
}

TEST(Settings, EveryKeyMustBeGivenUnlessABaseHoldsIt) {
    const nlohmann::json shipped = shippedSettings().toJson();
    for (const auto& [key, value] : shipped.items()) {
        SCOPED_TRACE(key);
        nlohmann::json without = shipped;
        without.erase(key);
        std::string error;
        EXPECT_EQ(Settings::parse(without.dump(), &error), std::nullopt);
        EXPECT_EQ(error, "settings: \"" + key + "\" is missing");
        EXPECT_EQ(Settings::parse(without.dump(), shippedSettings()), shippedSettings());
    }
}

TEST(Settings, MissingKeysKeepTheBase) {
    Settings base = shippedSettings();
    // Differs from the shipped value, so finding it in the result proves it came from the base
    // passed in and not from built-in defaults.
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

TEST(Settings, BadTextIsRefusedWithAReason) {
    struct Case {
        std::string json;
        const char* reason;
    };
    // The first row is well-formed JSON but nests 65 arrays, and is refused like broken text.
    // 18446744073709551615 is the largest unsigned 64-bit number, too big for a signed one. The
    // second salt has the right length, 41, and fails for its blank; the third takes 41 bytes in
    // UTF-8, but its last character is not printable ASCII.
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
        // A base is given, so a bad value must refuse the whole text and not fall back to the
        // base's value for that key.
        EXPECT_EQ(Settings::parse(c.json, shippedSettings(), &error), std::nullopt);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(Settings, LoadFileNamesTheFileInErrors) {
    namespace fs = std::filesystem;
    std::string pattern = ::testing::TempDir() + "isorun-settings-XXXXXX";
    // mkdtemp overwrites the six X in place, so it needs the writable buffer, and the path may be
    // read only afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    const std::string bad = (dir / "bad-settings.json").string();
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // file is loaded.
    std::ofstream(bad) << R"({"ratingUrl": 1})";
    // Nothing can lie under a regular file.
    const std::string missing = bad + "/settings.json";

    std::string error;
    EXPECT_EQ(Settings::loadFile(missing, shippedSettings(), &error), std::nullopt);
    EXPECT_EQ(error, "settings file " + missing + " not found");
    EXPECT_EQ(Settings::loadFile(bad, shippedSettings(), &error), std::nullopt);
    EXPECT_NE(error.find("ratingUrl"), std::string::npos) << error;
    EXPECT_NE(error.find(bad), std::string::npos) << error;
    // This loader takes the root directory and adds res/settings.json itself; the bad file lying
    // directly in the root must not be picked up.
    EXPECT_EQ(Settings::loadShipped(dir.string(), &error), std::nullopt);
    EXPECT_EQ(error, "settings file " + (dir / "res/settings.json").string() + " not found");
    fs::remove_all(dir);
}
