/*
 * Keeps the fill in the node's own colour and opacity, which draw reads afresh each time.
 */
#include "engine/scene/LayerColor.h"

#include "engine/render/Renderer.h"

namespace engine {

LayerColor::LayerColor(Color4B c) {
    setColor({c.r, c.g, c.b});
    setOpacity(c.a);
}

// Replaces the size set by the Layer constructor.
LayerColor::LayerColor(Color4B c, float width, float height) : LayerColor(c) {
    setContentSize({width, height});
}

void LayerColor::draw(Renderer& renderer, const Transform& world) const {
    renderer.fillRect(world, contentSize(), color(), opacity());
}

}  // namespace engine
