// The promotion client end to end: the game against the local promotion server, over two launches.
#include <gtest/gtest.h>

#include "support/GameFixture.h"
#include "support/RunProgram.h"
#include "tools/promo_server/PromoServer.h"

using nlohmann::json;

namespace {

const json* findChild(const json& node, const std::string& cls, int z) {
    for (const auto& c : node["children"])
        if (c["class"] == cls && c["z"] == z) return &c;
    return nullptr;
}

}  // namespace

TEST(PromotionRun, TheSecondLaunchShowsThePromotionOverTheTitle) {
    TempDir dir;
    promo::PromoConfig config;
    std::string error;
    ASSERT_TRUE(
        promo::loadSettings(std::string(ISORUN_SOURCE_DIR) + "/res/settings.json", config, &error))
        << error;
    promo::PromoServer server(config);
    const int port = server.bind(0);
    ASSERT_GT(port, 0);
    ASSERT_TRUE(server.start());

    // Settings of the test's own: the promotion server on the port just taken.
    json settings =
        json::parse(readWholeFile(std::string(ISORUN_SOURCE_DIR) + "/res/settings.json"));
    settings["promotionServer"] = "127.0.0.1:" + std::to_string(port);
    settings["promotionFallbackHost"] = "localhost:" + std::to_string(port);
    writeWholeFile(dir.file("settings.json"), settings.dump());
    writeWholeFile(dir.file("script.jsonl"), "{\"frame\": 40, \"snapshot\": \"s\"}\n");
    auto launch = [&](const std::string& record) {
        return runIsorun({"--headless", "--frames", "41", "--device", "iphone", "--settings",
                          dir.file("settings.json"), "--data-dir", dir.file("data"), "--record",
                          dir.file(record), "--script", dir.file("script.jsonl")});
    };

    // The very first play scene on a device asks for nothing.
    auto first = launch("first");
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_TRUE(server.requests().empty());
    json s1 = json::parse(readWholeFile(dir.file("first") + "/s.json"));
    EXPECT_EQ(findChild(s1["scene"], "LayerColor", 1000000), nullptr);

    // The next launch fetches the list, downloads the first entry's image and shows it.
    auto second = launch("second");
    ASSERT_EQ(second.status, 0) << second.output;
    json s2 = json::parse(readWholeFile(dir.file("second") + "/s.json"));
    const json* overlay = findChild(s2["scene"], "LayerColor", 1000000);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ((*overlay)["opacity"], 180);
    ASSERT_EQ((*overlay)["children"].size(), 3u);  // the image and the two buttons
    EXPECT_TRUE(s2["scene"]["paused"]);
    EXPECT_EQ(s2["prefs"]["curImgId"], 0);

    bool hidden = false;
    for (auto& call : readJsonLines(dir.file("second") + "/host.jsonl"))
        hidden = hidden || call["method"] == "hideAds";
    EXPECT_TRUE(hidden);
    auto requests = server.requests();
    ASSERT_GE(requests.size(), 2u);
    server.stop();
}
