#pragma once

#include <memory>

#include "engine/action/FadeTo.h"

namespace engine {

// Fades a node out to full transparency.
class FadeOut : public FadeTo {
  public:
    explicit FadeOut(double duration) : FadeTo(duration, 0) {}
    static std::shared_ptr<FadeOut> create(double duration) {
        return std::make_shared<FadeOut>(duration);
    }
};

}  // namespace engine
