/*
 * Blends a node's opacity linearly from the value it had at the start.
 */
#include "engine/action/FadeTo.h"

#include <cmath>

#include "engine/scene/Node.h"

namespace engine {

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->opacity();
}

void FadeTo::update(float t) {
    if (!target_) return;
    if (t >= 1) {
        target_->setOpacity(end_);
        return;
    }
    // From 255 to 0 at t = 0.25 this gives 191.25, set as 191.
    float v = start_ + (static_cast<float>(end_) - start_) * t;
    target_->setOpacity(static_cast<std::uint8_t>(std::lround(v)));
}

}  // namespace engine
