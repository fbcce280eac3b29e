/*
 * Interpolates position in a straight line from where the node stands at the start, writing
 * absolute positions that override other movement meanwhile.
 */
#include "engine/action/MoveTo.h"

#include "engine/scene/Node.h"

namespace engine {

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->position();
}

void MoveTo::update(float t) {
    if (!target_) return;
    target_->setPosition(t >= 1 ? end_ : start_ + (end_ - start_) * t);
}

}  // namespace engine
