/*
 * An interval action that leaves its target alone: only the inherited elapsed time moves, until
 * isDone finds the duration used up.
 */
#pragma once

#include <memory>

#include "engine/action/ActionInterval.h"

namespace engine {

// Waits; used inside sequences.
class DelayTime : public ActionInterval {
  public:
    explicit DelayTime(double duration) : ActionInterval(duration) {}
    static std::shared_ptr<DelayTime> create(double duration) {
        return std::make_shared<DelayTime>(duration);
    }
    void update(float) override {}
};

}  // namespace engine
