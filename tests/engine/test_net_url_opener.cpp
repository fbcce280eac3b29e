/*
 * Checks that UrlOpener logs and records each link it accepts, and that it turns down malformed
 * ones with an error and no record. Both tests read the results back through LogCapture and the
 * opener's recorder.
 */
#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/platform/UrlOpener.h"

TEST(NetUrlOpener, LogsAndRecordsEachLinkWithItsFrame) {
    engine::LogCapture log;
    engine::UrlOpener opener;
    opener.recorder().setKeeping(true);
    long frame = 7;
    opener.setFrameSource([&] { return frame; });

    EXPECT_TRUE(opener.open("http://localhost:8087/store/com.isorun.skyhop"));
    // The frame source is asked at each open(), so changing the captured variable is enough to
    // give the second link frame 9.
    frame = 9;
    EXPECT_TRUE(opener.open("market://details?id=com.isorun.skyhop"));

    EXPECT_EQ(log.texts(engine::LogLevel::Info),
              (std::vector<std::string>{"open url: http://localhost:8087/store/com.isorun.skyhop",
                                        "open url: market://details?id=com.isorun.skyhop"}));
    const auto& lines = opener.recorder().lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], (nlohmann::json{{"frame", 7},
                                        {"url", "http://localhost:8087/store/com.isorun.skyhop"}}));
    EXPECT_EQ(lines[1]["frame"], 9);
}

TEST(NetUrlOpener, RejectsEmptyAndMalformedUrls) {
    engine::LogCapture log;
    engine::UrlOpener opener;
    opener.recorder().setKeeping(true);
    for (const char* bad : {"", "not a url", "http://", "://nothing", "http://exa mple/"}) {
        // Cleared for each URL, so that the count of one error below belongs to this URL alone.
        log.clear();
        EXPECT_FALSE(opener.open(bad)) << bad;
        EXPECT_EQ(log.texts(engine::LogLevel::Error).size(), 1u) << bad;
        EXPECT_TRUE(log.texts(engine::LogLevel::Info).empty()) << bad;
    }
    EXPECT_TRUE(opener.recorder().lines().empty());
}
