#pragma once

#include <memory>

#include "engine/action/FadeTo.h"

namespace engine {

// Fades a node in to full opacity.
class FadeIn : public FadeTo {
  public:
    explicit FadeIn(double duration) : FadeTo(duration, 255) {}
    static std::shared_ptr<FadeIn> create(double duration) {
        return std::make_shared<FadeIn>(duration);
    }
};

}  // namespace engine
