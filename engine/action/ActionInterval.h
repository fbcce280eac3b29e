#pragma once

#include <algorithm>

#include "engine/action/Action.h"
#include "engine/base/TimeSlack.h"

namespace engine {

// An action of a fixed duration, driven by the fraction t of its time gone (0 to 1).
// Every subclass sets its exact end value at t = 1.
class ActionInterval : public Action {
  public:
    explicit ActionInterval(double duration) : duration_(std::max(0.0, duration)) {}
    double duration() const { return duration_; }

    void startWithTarget(Node* target) override {
        Action::startWithTarget(target);
        elapsed_ = 0;
    }
    void step(double dt) override {
        elapsed_ += dt;
        update(duration_ > 0 ? static_cast<float>(std::min(1.0, elapsed_ / duration_)) : 1.f);
    }
    bool isDone() const override { return elapsed_ + kTimeSlack >= duration_; }
    // Time beyond the end, carried into the next round by a repeat.
    double overshoot() const { return std::max(0.0, elapsed_ - duration_); }

    virtual void update(float t) = 0;

  protected:
    double duration_;
    double elapsed_ = 0;
};

}  // namespace engine
