#pragma once

#include <optional>

class MainScene;

// The end of a run in the play scene: the burst where the ball fell, the shake, the grey path,
// the share screenshot with its banner on iOS, and the result overlay; and the way back into the
// run.
class RunEndEffects {
  public:
    explicit RunEndEffects(MainScene& scene) : scene_(scene) {}

    // What the run loop does when the ball has left the path.
    void endOfRun();
    void shakeScene(float force);
    void screen();
    void gameOver();
    void resurrection();

    // The number the last share banner showed, for checks.
    std::optional<int> lastBannerNumber() const { return lastBannerNumber_; }

  private:
    MainScene& scene_;
    std::optional<int> lastBannerNumber_;
};
