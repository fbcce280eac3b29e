/*
 * Blends a node's two scale factors independently, each from its value at the start to its own end
 * value.
 */
#include "engine/action/ScaleTo.h"

#include "engine/scene/Node.h"

namespace engine {

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->scaleX();
    startY_ = target->scaleY();
}

void ScaleTo::update(float t) {
    if (!target_) return;
    // Sets the stored ends themselves, so no rounding from the blend remains.
    if (t >= 1) {
        target_->setScaleX(endX_);
        target_->setScaleY(endY_);
        return;
    }
    target_->setScaleX(startX_ + (endX_ - startX_) * t);
    target_->setScaleY(startY_ + (endY_ - startY_) * t);
}

}  // namespace engine
