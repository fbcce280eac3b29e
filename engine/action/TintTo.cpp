/*
 * Blends a node's colour channel by channel from the one it had at the start.
 */
#include "engine/action/TintTo.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Node.h"

namespace engine {
namespace {
// Out-of-range integers are pinned: 300 becomes 255 and -5 becomes 0, where a bare cast would wrap
// 300 to 44.
std::uint8_t channel(int v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}
// Rounds to the nearest step: mix(200, 101, 0.5) is 150.5, giving 151.
std::uint8_t mix(std::uint8_t a, std::uint8_t b, float t) {
    return static_cast<std::uint8_t>(std::lround(a + (static_cast<float>(b) - a) * t));
}
}  // namespace

std::shared_ptr<TintTo> TintTo::create(double duration, int r, int g, int b) {
    return std::make_shared<TintTo>(duration, Color3B(channel(r), channel(g), channel(b)));
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->color();
}

void TintTo::update(float t) {
    if (!target_) return;
    if (t >= 1) {
        target_->setColor(end_);
        return;
    }
    target_->setColor(
        {mix(start_.r, end_.r, t), mix(start_.g, end_.g, t), mix(start_.b, end_.b, t)});
}

}  // namespace engine
