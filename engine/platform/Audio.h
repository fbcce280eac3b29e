#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>

#include "engine/platform/JsonLinesRecorder.h"

struct Mix_Chunk;

namespace engine {

class Files;

// Sound effects. With an audio device they play through SDL_mixer; without one (headless, or
// when no device opens) they are only recorded, so both runs record the same effects.
class Audio {
  public:
    Audio(Files& files, bool useDevice);
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    bool hasDevice() const { return device_; }
    // The frame number that records carry; 0 while unset.
    void setFrameSource(std::function<long()> source) { frameSource_ = std::move(source); }
    // One {"frame", "file"} record for every effect started.
    JsonLinesRecorder& recorder() { return recorder_; }
    const JsonLinesRecorder& recorder() const { return recorder_; }

    // Starts the effect found through the search paths. Returns the mixer channel, 0 when it
    // was only recorded, -1 when nothing started (a missing file is logged as an error).
    int playEffect(const std::string& file);
    void pauseMusic();
    // Decoded effects kept for replay, one per file.
    std::size_t cachedEffects() const { return chunks_.size(); }

  private:
    Mix_Chunk* chunkFor(const std::string& fullPath);

    Files& files_;
    bool device_ = false;
    bool subsystem_ = false;
    bool decoders_ = false;
    std::function<long()> frameSource_;
    JsonLinesRecorder recorder_;
    std::unordered_map<std::string, Mix_Chunk*> chunks_;
};

}  // namespace engine
