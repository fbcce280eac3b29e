#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/base/Vec2.h"

class MainScene;
class PathBuilder;
class RunEndEffects;

// The play scene's run: the frame step (scroll, path upkeep, pick-up, the ball's move and the
// collision test), the touches that start the run and reverse the ball, and the score.
class RunLoop {
  public:
    // The loop steps a fixed frame whatever the real one; the path scrolls down by this share of
    // the ball's sideways speed.
    static constexpr double kTimeStep = 1.0 / 60;
    static constexpr double kScrollFactor = 0.5776;

    RunLoop(MainScene& scene, PathBuilder& path, RunEndEffects& end)
        : scene_(scene), path_(path), end_(end) {}

    void Update(float dt);
    bool onTouch(const std::string& event, float x, float y);
    bool ballCollision();
    int lastTileUnder(engine::Vec2 ball, float drop, bool refill) const;
    static bool isCollidePolygonAndPoint(engine::Vec2 point,
                                         const std::vector<engine::Vec2>& vertices);
    void rushScore(int n);

  private:
    void pickUp(std::size_t coinIndex);
    engine::Vec2 ballPosition() const;

    MainScene& scene_;
    PathBuilder& path_;
    RunEndEffects& end_;
};
