#pragma once

#include "engine/core/Director.h"

class MainScene;

// Taps for the player, from the play scene's own state, so that the ball keeps to the path:
// it starts the run, then reverses the ball whenever going on would leave the tiles sooner than
// turning back. After its time is up it stops tapping.
class Autoplay {
  public:
    explicit Autoplay(double seconds) : seconds_(seconds) {}

    // Looks at the running scene before a frame and queues the touches of that frame.
    void beforeFrame(engine::Director& director);
    bool active() const { return elapsed_ < seconds_; }

    // Frames (up to `horizon`) that the ball stays over a tile when it keeps moving at `speed`.
    static int framesOnPath(const MainScene& scene, double speed, int horizon);

  private:
    double seconds_;
    double elapsed_ = 0;
    int cooldown_ = 0;
    int titleFrames_ = 0;
};
