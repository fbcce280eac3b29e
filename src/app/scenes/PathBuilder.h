#pragma once

#include <memory>
#include <vector>

#include "app/nodes/Box.h"
#include "engine/base/Vec2.h"

class MainScene;

// Lays the play scene's path: the starting platform, single steps up-left or up-right, and the
// forked segments of play mode 2. It works on the scene's path state (arr_box, arr_coin, z,
// boxNum, boxrecord) and puts the tiles under its centerNode.
class PathBuilder {
  public:
    // A forked segment: from its head tile two branches climb and meet again at a join tile.
    // Each branch lists its steps; the right branch's last step lands on the join.
    struct RoadShape {
        int zDrop;               // how far the scene's z goes down for the segment
        std::vector<int> left;   // -1 an up-left step, +1 an up-right step
        std::vector<int> right;  // the last tile is the join
    };
    static const RoadShape ROAD_SHAPES[6];
    // The starting platform's tag.
    static constexpr int kPlatformTag = 999;

    explicit PathBuilder(MainScene& scene) : scene_(scene) {}

    std::shared_ptr<Box> infoBox();
    void infoFirstBox();
    void createScene();
    void addNewBox();
    void roadMode(const RoadShape& shape, int headZ, engine::Vec2 pos);

    // dx and dy of a path step: one unit short of half the top face, whose size comes from its
    // image.
    float stepX() const { return stepX_; }
    float stepY() const { return stepY_; }

  private:
    void placeTile(const std::shared_ptr<Box>& tile, engine::Vec2 topVertex, int zOrder);

    MainScene& scene_;
    float stepX_ = 47;
    float stepY_ = 27;
    float topW_ = 96;
    float topH_ = 56;
};
