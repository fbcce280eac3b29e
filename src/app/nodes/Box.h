#pragma once

#include <memory>
#include <vector>

#include "engine/base/Vec2.h"
#include "engine/scene/Node.h"

// A tile of the path. Its origin is the top vertex of its rhombus.
class Box : public engine::Node {
  public:
    Box();
    static std::shared_ptr<Box> create() { return std::make_shared<Box>(); }
    std::string className() const override { return "Box"; }

    // Nothing calls it; kept as the tile's per-frame hook.
    void onUpdate(float dt);

    void describe(nlohmann::json& out) const override;

    // The rhombus in the tile frame: left, bottom, right and top vertex.
    std::vector<engine::Vec2> arr_original;
    // The same vertices in world coordinates, refilled by each collision test.
    std::vector<engine::Vec2> arr_reality;
    int vertex = 4;
    // 1: the next step goes up-left, 2: up-right, 3: a forked segment follows.
    int childMode = 0;
};
