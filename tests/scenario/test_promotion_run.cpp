// The promotion client end to end: the game against the local promotion server, over launches.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "support/GameFixture.h"
#include "support/RunProgram.h"
#include "tools/promo_server/PromoServer.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

const json* findChild(const json& node, const std::string& cls, int z) {
    for (const auto& c : node["children"])
        if (c["class"] == cls && c["z"] == z) return &c;
    return nullptr;
}

// The local promotion server on a free port, and launches of the game on an iPhone pointed at
// it, all with one data folder.
class PromotionRun : public ::testing::Test {
  protected:
    void SetUp() override {
        promo::PromoConfig config;
        std::string error;
        ASSERT_TRUE(promo::loadSettings(shipped, config, &error)) << error;
        server = std::make_unique<promo::PromoServer>(config);
        const int port = server->bind(0);
        ASSERT_GT(port, 0);
        ASSERT_TRUE(server->start());

        // Settings of the test's own: the promotion server on the port just taken.
        json settings = json::parse(readWholeFile(shipped));
        settings["promotionServer"] = "127.0.0.1:" + std::to_string(port);
        settings["promotionFallbackHost"] = "localhost:" + std::to_string(port);
        writeWholeFile(dir.file("settings.json"), settings.dump());
        writeWholeFile(dir.file("script.jsonl"), "{\"frame\": 40, \"snapshot\": \"s\"}\n");
    }
    void TearDown() override {
        if (server) server->stop();
    }

    ProgramRun launch(const std::string& record, std::vector<std::string> more = {}) {
        std::vector<std::string> args = {"--headless",
                                         "--frames",
                                         "41",
                                         "--device",
                                         "iphone",
                                         "--lang",
                                         "en",
                                         "--settings",
                                         dir.file("settings.json"),
                                         "--data-dir",
                                         dir.file("data"),
                                         "--record",
                                         dir.file(record),
                                         "--script",
                                         dir.file("script.jsonl")};
        args.insert(args.end(), more.begin(), more.end());
        return runIsorun(args);
    }
    json snapshot(const std::string& record) const {
        return json::parse(readWholeFile(dir.file(record) + "/s.json"));
    }
    // The promotion overlay in a launch's snapshot, or nothing.
    std::optional<json> overlay(const std::string& record) const {
        const json shot = snapshot(record);
        const json* layer = findChild(shot["scene"], "LayerColor", 1000000);
        return layer ? std::optional<json>(*layer) : std::nullopt;
    }
    int imageRequests() const {
        int n = 0;
        for (const auto& r : server->requests()) n += r["path"] == "/corvane/promo/skyhop.png";
        return n;
    }

    const std::string shipped = std::string(ISORUN_SOURCE_DIR) + "/res/settings.json";
    TempDir dir;
    std::unique_ptr<promo::PromoServer> server;
};

}  // namespace

TEST_F(PromotionRun, TheSecondLaunchShowsThePromotionOverTheTitle) {
    // The very first play scene on a device asks for nothing.
    auto first = launch("first");
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_TRUE(server->requests().empty());
    EXPECT_FALSE(overlay("first"));

    // The next launch fetches the list, downloads the first entry's image and shows it.
    auto second = launch("second");
    ASSERT_EQ(second.status, 0) << second.output;
    const json s2 = snapshot("second");
    const auto shown = overlay("second");
    ASSERT_TRUE(shown);
    EXPECT_EQ((*shown)["opacity"], 180);
    ASSERT_EQ((*shown)["children"].size(), 3u);  // the image and the two buttons
    EXPECT_TRUE(s2["scene"]["paused"]);
    EXPECT_EQ(s2["prefs"]["curImgId"], 0);

    bool hidden = false;
    for (auto& call : readJsonLines(dir.file("second") + "/host.jsonl"))
        hidden = hidden || call["method"] == "hideAds";
    EXPECT_TRUE(hidden);
    EXPECT_GE(server->requests().size(), 2u);
}

TEST_F(PromotionRun, ACachedImageThatDoesNotLoadIsDeletedAndTheNextDayDownloadsItAgain) {
    const long day = 1'700'000'000;
    ASSERT_EQ(launch("first", {"--clock", std::to_string(day)}).status, 0);
    // The first entry's image in the cache is a server's error page.
    const std::string cached = dir.file("data") + "/skyhop_en.png";
    writeWholeFile(cached, "<html><body>" + std::string(2000, '.') + "</body></html>");

    auto second = launch("second", {"--clock", std::to_string(day)});
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_FALSE(fs::exists(cached));
    EXPECT_FALSE(overlay("second"));
    EXPECT_NE(
        readWholeFile(dir.file("second") + "/log.txt")
            .find("error: the promotion image " + cached + " is not a PNG image; it is deleted"),
        std::string::npos);
    EXPECT_EQ(imageRequests(), 0);

    // The next day starts the rotation from the front again, at that entry.
    auto third = launch("third", {"--clock", std::to_string(day + 24 * 3600)});
    ASSERT_EQ(third.status, 0) << third.output;
    EXPECT_EQ(imageRequests(), 1);
    const auto shown = overlay("third");
    ASSERT_TRUE(shown);
    EXPECT_EQ((*shown)["children"].size(), 3u);
    EXPECT_EQ(readWholeFile(cached), readWholeFile(std::string(PROMO_IMAGES_DIR) + "/skyhop.png"));
}
