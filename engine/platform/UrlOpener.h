#pragma once

#include <functional>
#include <string>

#include "engine/platform/JsonLinesRecorder.h"

namespace engine {

// Opens store and browser links. This desktop build starts no browser: it logs the link and
// records it, so the harness can see what the player would have been shown.
class UrlOpener {
  public:
    // The frame number that records carry; 0 while unset.
    void setFrameSource(std::function<long()> source) { frameSource_ = std::move(source); }
    // One {"frame", "url"} record for every link opened.
    JsonLinesRecorder& recorder() { return recorder_; }
    const JsonLinesRecorder& recorder() const { return recorder_; }

    // False, with an error logged and nothing recorded, for an empty or malformed URL. Any
    // scheme is taken (store links use their own, such as market://).
    bool open(const std::string& url);

  private:
    std::function<long()> frameSource_;
    JsonLinesRecorder recorder_;
};

}  // namespace engine
