#pragma once

#include <memory>

#include "engine/action/ActionInterval.h"

namespace engine {

// Restarts an action each time it ends, carrying the time left over into the next round.
class RepeatForever : public Action {
  public:
    explicit RepeatForever(std::shared_ptr<ActionInterval> inner) : inner_(std::move(inner)) {}
    static std::shared_ptr<RepeatForever> create(std::shared_ptr<ActionInterval> inner) {
        return std::make_shared<RepeatForever>(std::move(inner));
    }
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(double dt) override;
    bool isDone() const override { return false; }

  private:
    std::shared_ptr<ActionInterval> inner_;
};

}  // namespace engine
