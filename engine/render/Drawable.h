#pragma once

#include "engine/base/Transform.h"

namespace engine {

class Renderer;

// What a display or an off-screen target draws: something that draws itself, and what it holds,
// through a renderer with `parentWorld` mapping its parent's frame to the target's pixels.
class Drawable {
  public:
    virtual void visit(Renderer& renderer, const Transform& parentWorld) const = 0;

  protected:
    ~Drawable() = default;
};

}  // namespace engine
