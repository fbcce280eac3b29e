#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/base/Color.h"
#include "engine/base/Rect.h"
#include "engine/base/Size.h"
#include "engine/base/Transform.h"

namespace engine {

class Texture;

enum class BlendMode { Alpha, Additive, Premultiplied };

// One textured rectangle of a batch: `source` in texture pixels (top-left origin), `dest` in the
// content frame (origin bottom-left), tinted by `color` (alpha = opacity).
struct TexturedQuad {
    Rect source;
    Rect dest;
    Color4B color;
};

// What nodes draw onto: a window, the headless target or an off-screen image. Positions are in
// design units; the transform maps a node's content frame (origin bottom-left) to the design area.
class Renderer {
  public:
    virtual ~Renderer() = default;

    // A rectangle of the node's content frame from (0, 0) to `size`.
    virtual void fillRect(const Transform& world, Size size, Color3B color,
                          std::uint8_t opacity) = 0;

    // The `source` rectangle of the texture (pixels, top-left origin) drawn over the content-frame
    // rectangle `dest` (origin bottom-left), multiplied by `color` and `opacity`.
    virtual void drawTexture(const Texture& texture, const Rect& source, const Transform& world,
                             const Rect& dest, Color3B color, std::uint8_t opacity,
                             BlendMode blend = BlendMode::Alpha) = 0;

    // Many quads of one texture (glyphs, particles). Renderers may draw them in one call.
    virtual void drawQuads(const Texture& texture, const TexturedQuad* quads, std::size_t count,
                           const Transform& world, BlendMode blend = BlendMode::Alpha) {
        for (std::size_t i = 0; i < count; ++i) {
            const TexturedQuad& q = quads[i];
            drawTexture(texture, q.source, world, q.dest, {q.color.r, q.color.g, q.color.b},
                        q.color.a, blend);
        }
    }

    // Limits drawing to `contentRect` of the content frame that `world` maps, intersected with
    // the clip already in force, until the matching popClip. Renderers without clipping ignore
    // both.
    virtual void pushClip(const Transform& world, const Rect& contentRect) {
        (void)world;
        (void)contentRect;
    }
    virtual void popClip() {}
};

}  // namespace engine
