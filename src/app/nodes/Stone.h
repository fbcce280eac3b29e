#pragma once

#include <memory>
#include <string>

#include "engine/base/Vec2.h"
#include "engine/scene/Sprite.h"

// A sprite that falls by itself: each update adds the acceleration to its velocity and the
// velocity to its position. Nothing starts it; its owner calls onUpdate.
class Stone : public engine::Sprite {
  public:
    static std::shared_ptr<Stone> create(const std::string& filename);
    explicit Stone(const std::string& filename);
    std::string className() const override { return "Stone"; }

    void onUpdate(float dt);

    // Class values; every instance takes vectors of its own, both zero.
    static inline const engine::Vec2 CLASS_P_ACC{0, -1000};
    static inline const engine::Vec2 CLASS_P{0, 0};

    engine::Vec2 p;
    engine::Vec2 p_acc;
};
