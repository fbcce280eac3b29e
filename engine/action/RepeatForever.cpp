#include "engine/action/RepeatForever.h"

namespace engine {

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    if (inner_) inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    if (inner_) inner_->stop();
    Action::stop();
}

void RepeatForever::step(double dt) {
    if (!inner_ || !target_) return;
    auto self = shared_from_this();
    inner_->step(dt);
    // A zero-length inner action would loop forever within one frame; it runs once a frame.
    if (inner_->isDone() && target_) {
        double rest = inner_->duration() > 0 ? inner_->overshoot() : 0;
        inner_->stop();
        inner_->startWithTarget(target_);
        if (rest > 0) inner_->step(rest);
    }
}

}  // namespace engine
