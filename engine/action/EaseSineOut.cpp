/*
 * Bends the time fraction along a sine before passing it on.
 */
#include "engine/action/EaseSineOut.h"

#include <cmath>
#include <numbers>

namespace engine {

void EaseSineOut::update(float t) {
    if (!inner_) return;
    // Half the time gives 0.707; the end is exactly 1.
    inner_->update(t >= 1 ? 1.f : static_cast<float>(std::sin(t * std::numbers::pi / 2)));
}

}  // namespace engine
