#pragma once

#include <string>

#include "engine/platform/Device.h"
#include "engine/platform/NativeHost.h"

// The game's calls into the phone's native side: `BridgeJNI` static methods on Android,
// `AppController` class methods on iOS. Each call returns at once; a platform without the
// host class the call needs takes nothing.
class NativeCalls {
  public:
    static constexpr const char* ANDROID_CLASS = "BridgeJNI";
    static constexpr const char* IOS_CLASS = "AppController";

    NativeCalls(engine::NativeHost& host, const engine::Device& device)
        : host_(host), device_(device) {}

    bool isAndroid() const { return device_.platform == engine::Platform::Android; }
    bool isIOS() const { return device_.isIOS(); }

    // iOS: pre-load an interstitial advert.
    void cacheInterstitial();
    // Android showInterstritial, iOS showInterstitial.
    void showInterstitial();
    // The score shared through the Chinese channels (Android sendMsgToTimeLine, iOS
    // sendImageContent) or the others (sendMsgToFaceBook, shareAction), by the device language.
    void shareScore(int score);
    // Android: the host's rating page.
    void rate();
    // Android: the more-games page.
    void gotoMore();
    // iOS: the leaderboards.
    void showGameCenter();
    // iOS: a new best under the named board ("submitLeaderboard1", ...).
    void submitLeaderboard(const std::string& board, int score);
    void hideAds();
    void showAds();

  private:
    void android(const std::string& method);
    void android(const std::string& method, int value);
    void ios(const std::string& method, const nlohmann::json& args = nlohmann::json::object());
    // The Android method on Android; the iOS one elsewhere (it does nothing off iOS).
    void androidOrIos(const std::string& androidMethod, const std::string& iosMethod);

    engine::NativeHost& host_;
    const engine::Device& device_;
};
