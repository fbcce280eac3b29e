/*
 * An interval action of no length that runs a stored function on its first update at t = 1, with a
 * flag blocking further calls.
 */
#pragma once

#include <functional>
#include <memory>

#include "engine/action/ActionInterval.h"

namespace engine {

// Calls a function once, when its turn comes.
class CallFunc : public ActionInterval {
  public:
    explicit CallFunc(std::function<void()> f) : ActionInterval(0), function_(std::move(f)) {}
    static std::shared_ptr<CallFunc> create(std::function<void()> f) {
        return std::make_shared<CallFunc>(std::move(f));
    }
    void startWithTarget(Node* target) override {
        ActionInterval::startWithTarget(target);
        // Cleared at each start, so a repeated action calls again.
        called_ = false;
    }
    void update(float t) override;

  private:
    std::function<void()> function_;
    bool called_ = false;
};

}  // namespace engine
