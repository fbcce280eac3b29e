// The game's native host calls: which host class takes each call, on which platform.
#include <gtest/gtest.h>

#include <functional>

#include "app/NativeCalls.h"

using engine::Platform;
using nlohmann::json;

// The table gives, for each operation, the record expected on Android and on Apple's mobile
// systems. A null means that the operation does not exist there, and then the call must leave no
// record at all.
TEST(NativeCalls, EachOperationReachesItsHostOnlyWhereItExists) {
    struct Case {
        const char* what;
        std::function<void(NativeCalls&)> call;
        json android;  // the record on Android, null for none
        json ios;      // the record on iPhone and iPad, null for none
    };
    // Android calls carry a list of positional arguments and a JNI signature, where "(I)V" takes
    // one int and returns nothing. The iOS calls carry named arguments in an object, so an empty
    // set is [] on one side and {} on the other.
    const std::vector<Case> cases = {
        {"pre-load",
         [](NativeCalls& n) { n.cacheInterstitial(); },
         nullptr,
         {{"method", "cacheInterstitial"}, {"args", json::object()}}},
        {"interstitial",
         [](NativeCalls& n) { n.showInterstitial(); },
         {{"method", "showInterstritial"}, {"args", json::array()}, {"signature", "()V"}},
         {{"method", "showInterstitial"}, {"args", json::object()}}},
        {"share",
         [](NativeCalls& n) { n.shareScore(42); },
         {{"method", "sendMsgToFaceBook"}, {"args", {42}}, {"signature", "(I)V"}},
         {{"method", "shareAction"}, {"args", {{"step", 42}}}}},
        {"rate",
         [](NativeCalls& n) { n.rate(); },
         {{"method", "rate"}, {"args", json::array()}, {"signature", "()V"}},
         nullptr},
        {"more games",
         [](NativeCalls& n) { n.gotoMore(); },
         {{"method", "gotoMore"}, {"args", json::array()}, {"signature", "()V"}},
         nullptr},
        {"leaderboards",
         [](NativeCalls& n) { n.showGameCenter(); },
         nullptr,
         {{"method", "showGameCenter"}, {"args", json::object()}}},
        {"new best",
         [](NativeCalls& n) { n.submitLeaderboard("submitLeaderboard2", 77); },
         nullptr,
         {{"method", "submitLeaderboard2"}, {"args", {{"score", 77}}}}},
        {"hide banner",
         [](NativeCalls& n) { n.hideAds(); },
         {{"method", "hideAds"}, {"args", json::array()}, {"signature", "()V"}},
         {{"method", "hideAds"}, {"args", json::object()}}},
        {"show banner",
         [](NativeCalls& n) { n.showAds(); },
         {{"method", "showAds"}, {"args", json::array()}, {"signature", "()V"}},
         {{"method", "showAds"}, {"args", json::object()}}},
    };
    for (const auto& c : cases) {
        // Linux and Mac are included to show that the desktop builds turn every one of these calls
        // into nothing.
        for (Platform p : {Platform::Android, Platform::IPhone, Platform::IPad, Platform::Linux,
                           Platform::Mac}) {
            SCOPED_TRACE(std::string(c.what) + " on " +
                         std::string(engine::Device::platformName(p)));
            engine::NativeHost host(p);
            // Switched on before the call, because the check reads back the lines that the
            // recorder has kept.
            host.recorder().setKeeping(true);
            // The language is fixed to English, since sharing goes to other methods in Chinese, as
            // the next test shows.
            engine::Device device = engine::Device::make(p, std::nullopt, "en");
            NativeCalls calls(host, device);
            c.call(calls);
            // Everything that is neither Android nor iOS falls through to null, so a new desktop
            // platform would need no column in the table.
            json expected = p == Platform::Android ? c.android
                            : device.isIOS()       ? c.ios
                                                   : json(nullptr);
            if (expected.is_null()) {
                EXPECT_TRUE(host.recorder().lines().empty());
                continue;
            }
            ASSERT_EQ(host.recorder().lines().size(), 1u);
            json line = host.recorder().lines()[0];
            EXPECT_EQ(line["class"], p == Platform::Android ? "BridgeJNI" : "AppController");
            // Only the listed keys are compared, so a record may hold more than the table names
            // without failing.
            for (auto& [key, value] : expected.items()) EXPECT_EQ(line[key], value) << key;
        }
    }
}

// The share call picks its method by language as well as by platform. The score still travels in
// the same way, on iOS under "step".
TEST(NativeCalls, ChineseShareChannels) {
    engine::NativeHost android(Platform::Android), iphone(Platform::IPhone);
    android.recorder().setKeeping(true);
    iphone.recorder().setKeeping(true);
    engine::Device zhAndroid = engine::Device::make(Platform::Android, std::nullopt, "zh");
    engine::Device zhPhone = engine::Device::make(Platform::IPhone, std::nullopt, "zh");
    NativeCalls a(android, zhAndroid), i(iphone, zhPhone);
    a.shareScore(5);
    i.shareScore(6);
    EXPECT_EQ(android.recorder().lines().at(0)["method"], "sendMsgToTimeLine");
    EXPECT_EQ(iphone.recorder().lines().at(0)["method"], "sendImageContent");
    // The double braces make an object with one field, where single braces would make the array
    // ["step", 6]. The outer parentheses keep the macro from splitting the value at its comma.
    EXPECT_EQ(iphone.recorder().lines().at(0)["args"], (json{{"step", 6}}));
}
