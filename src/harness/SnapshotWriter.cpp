/*
 * Collects the state of the director, device, app object and preferences in one JSON object and
 * writes it out as text. It holds references alone, so those four must outlive it.
 */
#include "harness/SnapshotWriter.h"

#include <fstream>

#include "app/MyApp.h"
#include "engine/core/Director.h"
#include "engine/platform/Preferences.h"
#include "engine/scene/NodeSnapshot.h"
#include "engine/scene/Scene.h"

using nlohmann::json;

SnapshotWriter::SnapshotWriter(const engine::Director& director, const engine::Device& device,
                               const MyApp& app, const engine::Preferences& prefs)
    : director_(director), device_(device), app_(app), prefs_(prefs) {}

json SnapshotWriter::snapshot(long frame) const {
    json s;
    s["frame"] = frame;
    s["design"] = {director_.designSize().width, director_.designSize().height};
    s["screen"] = {device_.screenWidth, device_.screenHeight};
    s["pending"] = director_.isReplacePending();
    // The key is present even when no scene runs, with null as its value.
    s["scene"] =
        director_.runningScene() ? engine::snapshotNode(*director_.runningScene()) : json(nullptr);
    s["app"] = app_.describeState();
    s["prefs"] = prefs_.snapshot();
    return s;
}

bool SnapshotWriter::write(const std::string& path, long frame) const {
    std::ofstream out(path);
    out << snapshot(frame).dump(1) << '\n';
    // If the file did not open, the stream has already failed and this gives false.
    return static_cast<bool>(out);
}
