#pragma once

#include <optional>
#include <string>

// The device identity that the promotion client sends: a device id, and this app's own package
// identifier (on iOS as the host tells it, elsewhere from the settings).
class DeviceInfo {
  public:
    // "ios" (iPhone, iPad), "android", "mac", "windows", "linux".
    static std::string platformName();
    static std::string getDeviceId();
    // Nothing when the iOS host does not answer.
    static std::optional<std::string> getPackageName();
    static std::string getAppleDeviceId();
    static std::string getAndroidDeviceId();
    static std::string getWindowDeviceId();
};
