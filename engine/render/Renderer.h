#pragma once

#include <cstdint>

#include "engine/base/Color.h"
#include "engine/base/Rect.h"
#include "engine/base/Size.h"
#include "engine/scene/Transform.h"

namespace engine {

class Texture;

enum class BlendMode { Alpha, Additive, Premultiplied };

// What nodes draw onto: a window, the headless target or an off-screen image. Positions are in
// design units; the transform maps a node's content frame (origin bottom-left) to the design area.
class Renderer {
public:
    virtual ~Renderer() = default;

    // A rectangle of the node's content frame from (0, 0) to `size`.
    virtual void fillRect(const Transform& world, Size size, Color3B color, std::uint8_t opacity) = 0;

    // The `source` rectangle of the texture (pixels, top-left origin) drawn over the content-frame
    // rectangle `dest` (origin bottom-left), multiplied by `color` and `opacity`.
    virtual void drawTexture(const Texture& texture, const Rect& source, const Transform& world,
                             const Rect& dest, Color3B color, std::uint8_t opacity,
                             BlendMode blend = BlendMode::Alpha) = 0;
};

}  // namespace engine
