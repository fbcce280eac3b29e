/*
 * Declares a move whose destination is fixed at construction and whose origin is read at each
 * start, so a restarted action sets out from wherever the node then is.
 */
#pragma once

#include <memory>

#include "engine/action/ActionInterval.h"
#include "engine/base/Vec2.h"

namespace engine {

// Moves a node to a position.
class MoveTo : public ActionInterval {
  public:
    MoveTo(double duration, Vec2 end) : ActionInterval(duration), end_(end) {}
    static std::shared_ptr<MoveTo> create(double duration, Vec2 end) {
        return std::make_shared<MoveTo>(duration, end);
    }
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    Vec2 end_;
    Vec2 start_;
};

}  // namespace engine
