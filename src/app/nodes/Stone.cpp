/*
 * Moves a sprite by a velocity updated before the position; with both vectors zero it stays still.
 */
#include "app/nodes/Stone.h"

std::shared_ptr<Stone> Stone::create(const std::string& filename) {
    return std::make_shared<Stone>(filename);
}

Stone::Stone(const std::string& filename) : p(0, 0), p_acc(0, 0) {
    setTexture(filename);
}

void Stone::onUpdate(float dt) {
    p += p_acc * dt;
    setPosition(position() + p * dt);
}
