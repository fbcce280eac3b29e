#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/base/Vec2.h"
#include "engine/scene/Sprite.h"

// A falling sprite that fades out over a second. Its velocity and acceleration belong to the
// class and are shared by every instance; its opacity is its own once it has first updated.
class Tailing : public engine::Sprite {
  public:
    static std::shared_ptr<Tailing> create(const std::string& filename);
    explicit Tailing(const std::string& filename);
    std::string className() const override { return "Tailing"; }

    void onUpdate(float dt);

    static inline engine::Vec2 p_acc{0, -800};
    static inline engine::Vec2 p{0, 0};
    static constexpr float CLASS_OP = 255;

    // The opacity this instance keeps once it has updated; the class value until then.
    float opacityValue() const { return op_.value_or(CLASS_OP); }

  private:
    std::optional<float> op_;
};
