/*
 * Sends the game's requests to the native side by method name, choosing the platform at the moment
 * of each call. The public methods go through the private helpers android(), ios() and
 * androidOrIos(), which hold the platform checks, so callers need none of their own.
 */
#include "app/NativeCalls.h"

void NativeCalls::android(const std::string& method) {
    // "()V" is the JNI signature for no arguments and no result; it has to agree with the Java
    // method.
    if (isAndroid()) host_.callStaticMethod(ANDROID_CLASS, method, {}, "()V");
}

void NativeCalls::android(const std::string& method, int value) {
    // "(I)V" means one int and no result, matching the single value in the list.
    if (isAndroid()) host_.callStaticMethod(ANDROID_CLASS, method, {value}, "(I)V");
}

void NativeCalls::ios(const std::string& method, const nlohmann::json& args) {
    if (isIOS()) host_.callClassMethod(IOS_CLASS, method, args);
}

void NativeCalls::androidOrIos(const std::string& androidMethod, const std::string& iosMethod) {
    if (isAndroid())
        android(androidMethod);
    else
        ios(iosMethod);
}

void NativeCalls::cacheInterstitial() {
    ios("cacheInterstitial");
}

void NativeCalls::showInterstitial() {
    androidOrIos("showInterstritial", "showInterstitial");
}

void NativeCalls::shareScore(int score) {
    // An exact match: "zh" picks the Chinese channels, a longer tag such as "zh-CN" doesn't.
    bool chinese = device_.language == "zh";
    if (isAndroid())
        android(chinese ? "sendMsgToTimeLine" : "sendMsgToFaceBook", score);
    else
        ios(chinese ? "sendImageContent" : "shareAction", {{"step", score}});
}

void NativeCalls::rate() {
    android("rate");
}

void NativeCalls::gotoMore() {
    android("gotoMore");
}

void NativeCalls::showGameCenter() {
    ios("showGameCenter");
}

void NativeCalls::submitLeaderboard(const std::string& board, int score) {
    // The board name is itself the name of the class method called on the host.
    ios(board, {{"score", score}});
}

void NativeCalls::hideAds() {
    androidOrIos("hideAds", "hideAds");
}

void NativeCalls::showAds() {
    androidOrIos("showAds", "showAds");
}
