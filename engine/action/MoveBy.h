#pragma once

#include <memory>

#include "engine/action/ActionInterval.h"
#include "engine/base/Vec2.h"

namespace engine {

// Moves a node by an offset. Moves made by others meanwhile are kept (the move stacks on them).
class MoveBy : public ActionInterval {
  public:
    MoveBy(double duration, Vec2 delta) : ActionInterval(duration), delta_(delta) {}
    static std::shared_ptr<MoveBy> create(double duration, Vec2 delta) {
        return std::make_shared<MoveBy>(duration, delta);
    }
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    Vec2 delta_;
    Vec2 start_;
    Vec2 previous_;
};

}  // namespace engine
