#pragma once

#include <functional>
#include <vector>

#include "harness/Options.h"
#include "harness/Script.h"

class MyApp;
class SnapshotWriter;
namespace engine {
class Director;
class Display;
}  // namespace engine

// Carries out a script's steps frame by frame. The touches due at a frame go into it; the other
// steps act on its result, in the script's order, so that a scene entered at frame N replaces
// the running one at N + 1.
class ScriptRunner {
  public:
    // What the steps act on, once the app runs.
    struct Stage {
        engine::Director& director;
        engine::Display& display;
        MyApp& app;
        const SnapshotWriter& snapshots;
        const Options& options;
    };

    ScriptRunner() = default;
    explicit ScriptRunner(std::vector<ScriptStep> steps) : steps_(std::move(steps)) {}

    const std::vector<ScriptStep>& steps() const { return steps_; }
    bool hasQuitStep() const;
    // True when a screenshot step is due at `frame`, which must then be drawn.
    bool screenshotDue(long frame) const;

    void queueTouches(engine::Director& director, long frame) const;
    // Every step due by `frame` but the touches; steps at frame 0 see the state before the
    // first frame.
    void runAfterFrame(const Stage& stage, long frame);
    bool quitAsked() const { return quit_; }

    // Steps each falling sprite once; a sprite that has left its scene is forgotten.
    void stepFallingSprites(float dt);

  private:
    void addFallingSprite(const Stage& stage, const ScriptStep& step, long frame);

    std::vector<ScriptStep> steps_;
    std::size_t next_ = 0;
    bool quit_ = false;
    // Each steps its falling sprite by dt; false once the sprite has left its scene.
    std::vector<std::function<bool(float dt)>> fallingSprites_;
};
