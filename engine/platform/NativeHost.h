#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/Device.h"
#include "engine/platform/JsonLinesRecorder.h"

namespace engine {

// The phone's native side (adverts, rating, leaderboards, sharing, the package id). This build
// has none, so each call that the platform would take is logged and recorded instead.
class NativeHost {
  public:
    explicit NativeHost(Platform platform) : platform_(platform) {}

    Platform platform() const { return platform_; }
    // The frame number that records carry; 0 while unset.
    void setFrameSource(std::function<long()> source) { frameSource_ = std::move(source); }
    JsonLinesRecorder& recorder() { return recorder_; }
    const JsonLinesRecorder& recorder() const { return recorder_; }
    // What getPackageName answers on iOS.
    void setPackageName(std::string name) { packageName_ = std::move(name); }

    // A static Java method (Android only). The signature must be "(" + "I" per argument + ")V".
    // Returns whether the call was taken.
    bool callStaticMethod(const std::string& className, const std::string& method,
                          const std::vector<int>& args, const std::string& signature);

    // A class method of the iOS app (iPhone and iPad only), with a key-value table or null.
    // Answers whether the call was taken and the host's result (null, except the package id
    // text for "getPackageName").
    std::pair<bool, nlohmann::json> callClassMethod(
        const std::string& className, const std::string& method,
        const nlohmann::json& args = nlohmann::json::object());

  private:
    long frame() const { return frameSource_ ? frameSource_() : 0; }

    Platform platform_;
    std::function<long()> frameSource_;
    JsonLinesRecorder recorder_;
    std::string packageName_;
};

}  // namespace engine
