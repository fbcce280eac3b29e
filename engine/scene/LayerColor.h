#pragma once

#include <memory>

#include "engine/base/Color.h"
#include "engine/scene/Layer.h"

namespace engine {

// A layer filled with one colour at an opacity; the design size unless given another.
class LayerColor : public Layer {
  public:
    explicit LayerColor(Color4B color);
    LayerColor(Color4B color, float width, float height);
    static std::shared_ptr<LayerColor> create(Color4B color) {
        return std::make_shared<LayerColor>(color);
    }
    static std::shared_ptr<LayerColor> create(Color4B color, float width, float height) {
        return std::make_shared<LayerColor>(color, width, height);
    }
    std::string className() const override { return "LayerColor"; }
    void draw(Renderer& renderer, const Transform& world) const override;
};

}  // namespace engine
