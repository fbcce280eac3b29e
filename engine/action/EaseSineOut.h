/*
 * Wraps another interval action and takes over its duration and timing: start and stop are passed
 * on, while the inner action gets only update calls, so its own elapsed time stays at 0.
 */
#pragma once

#include <memory>

#include "engine/action/ActionInterval.h"

namespace engine {

// Runs an action fast at first and slowing towards its end (a quarter sine).
class EaseSineOut : public ActionInterval {
  public:
    // The base is initialised first, so the duration is read before inner is moved away.
    explicit EaseSineOut(std::shared_ptr<ActionInterval> inner)
        : ActionInterval(inner ? inner->duration() : 0), inner_(std::move(inner)) {}
    static std::shared_ptr<EaseSineOut> create(std::shared_ptr<ActionInterval> inner) {
        return std::make_shared<EaseSineOut>(std::move(inner));
    }
    void startWithTarget(Node* target) override {
        ActionInterval::startWithTarget(target);
        if (inner_) inner_->startWithTarget(target);
    }
    void stop() override {
        if (inner_) inner_->stop();
        ActionInterval::stop();
    }
    void update(float t) override;

  private:
    std::shared_ptr<ActionInterval> inner_;
};

}  // namespace engine
