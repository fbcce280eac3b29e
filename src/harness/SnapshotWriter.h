#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "engine/platform/Device.h"

class MyApp;
namespace engine {
class Director;
class Preferences;
}  // namespace engine

// The running program as JSON, for the script's snapshot steps: the frame, the design and
// screen sizes, the scene tree, the app object's state and the preference store.
class SnapshotWriter {
  public:
    SnapshotWriter(const engine::Director& director, const engine::Device& device, const MyApp& app,
                   const engine::Preferences& prefs);

    nlohmann::json snapshot(long frame) const;
    // The snapshot into a file, one key a line; false when the file cannot be written.
    bool write(const std::string& path, long frame) const;

  private:
    const engine::Director& director_;
    const engine::Device& device_;
    const MyApp& app_;
    const engine::Preferences& prefs_;
};
