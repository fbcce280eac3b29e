/*
 * Answers the platform name, device id and package name that the promotion client asks for.
 * platformName gives the iOS devices one shared name, and the other two choose their source by it.
 */
#include "app/promo/DeviceInfo.h"

#include "app/MyApp.h"
#include "app/NativeCalls.h"

std::string DeviceInfo::platformName() {
    const engine::Device& d = app->context().device;
    if (d.isIOS()) return "ios";
    return std::string(engine::Device::platformName(d.platform));
}

std::string DeviceInfo::getDeviceId() {
    const std::string name = platformName();
    if (name == "ios" || name == "mac") return getAppleDeviceId();
    if (name == "android") return getAndroidDeviceId();
    if (name == "windows") return getWindowDeviceId();
    // Other platforms, such as linux, get an empty id.
    return "";
}

std::optional<std::string> DeviceInfo::getPackageName() {
    if (platformName() != "ios") return app->context().settings.packageName;
    auto [taken, answer] =
        app->context().host.callClassMethod(NativeCalls::IOS_CLASS, "getPackageName");
    // The type is checked first because get<std::string> throws on a JSON value that is not a
    // string.
    if (!taken || !answer.is_string()) return std::nullopt;
    return answer.get<std::string>();
}

std::string DeviceInfo::getAppleDeviceId() {
    return "1234567890";
}
std::string DeviceInfo::getAndroidDeviceId() {
    return "1234567890";
}
std::string DeviceInfo::getWindowDeviceId() {
    return "1234567890";
}
