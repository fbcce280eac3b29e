#pragma once

#include <memory>
#include <string>

#include "engine/base/Color.h"
#include "engine/base/Size.h"
#include "engine/scene/Node.h"

namespace engine {

class OffscreenTarget;
class Sprite;
class Texture;

// An off-screen RGBA image that node trees are drawn into (an OffscreenTarget), so it works with
// or without a window. 1 design unit is 1 pixel and y grows upwards, unless drawScene fits a
// design area into it.
class RenderTexture : public Node {
  public:
    // nullptr (after an error line) when the size is not positive or the image cannot be made.
    static std::shared_ptr<RenderTexture> create(int widthPx, int heightPx);
    RenderTexture() = default;
    ~RenderTexture() override;

    std::string className() const override { return "RenderTexture"; }
    int pixelWidth() const;
    int pixelHeight() const;

    void clear(Color4B color);
    // Draws the node as placed in its parent's frame (its own position, scale and anchor).
    void draw(Node& node);
    // Draws the node with `base` in place of its parent's world transform (design units, y up).
    void draw(Node& node, const Transform& base);
    // Draws a whole stage of `designSize` fitted into the image as the display fits it.
    void drawScene(Node& scene, Size designSize);

    const std::shared_ptr<Texture>& texture() const { return texture_; }
    // A new sprite showing the image, usable in any tree or in another RenderTexture.
    std::shared_ptr<Sprite> sprite() const;
    // The colour of a pixel (top-left origin), for checks.
    Color4B readPixel(int x, int y) const;

    // PNG or JPG by the name's ending (case-insensitive) into the writable folder. JPG has no
    // alpha: the image is laid on black first. Returns whether the file was written.
    [[nodiscard]] bool saveToFile(const std::string& fileName,
                                  const std::string& writableDir) const;

    // A node in a tree draws its image like a sprite anchored at its bottom-left corner.
    void draw(Renderer& renderer, const Transform& world) const override;

  private:
    void drawWith(Node& node, const Transform& toPixels);

    std::shared_ptr<Texture> texture_;
    std::unique_ptr<OffscreenTarget> target_;
};

}  // namespace engine
