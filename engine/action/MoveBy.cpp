/*
 * Moves a node along an offset, shifting the path's origin by whatever else moved the node between
 * updates.
 */
#include "engine/action/MoveBy.h"

#include "engine/scene/Node.h"

namespace engine {

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->position();
}

void MoveBy::update(float t) {
    if (!target_) return;
    Vec2 current = target_->position();
    // Left at x 10 and found at 15, the origin shifts by 5.
    start_ += current - previous_;
    Vec2 next = t >= 1 ? start_ + delta_ : start_ + delta_ * t;
    target_->setPosition(next);
    previous_ = next;
}

}  // namespace engine
