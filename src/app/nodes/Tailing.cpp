/*
 * Fades a sprite out while moving it by the class-wide velocity.
 */
#include "app/nodes/Tailing.h"

#include <algorithm>
#include <cmath>

std::shared_ptr<Tailing> Tailing::create(const std::string& filename) {
    return std::make_shared<Tailing>(filename);
}

Tailing::Tailing(const std::string& filename) {
    setTexture(filename);
}

void Tailing::onUpdate(float dt) {
    float op = std::max(0.f, opacityValue() - 255 * dt);
    // Kept unrounded so rounding errors do not add up: half a second leaves 127.5, shown as 128.
    op_ = op;
    setOpacity(static_cast<std::uint8_t>(std::lround(op)));
    p += p_acc * dt;
    setPosition(position() + p * dt);
}
