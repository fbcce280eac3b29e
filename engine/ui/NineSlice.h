#pragma once

#include <memory>
#include <string>

#include "engine/base/Rect.h"
#include "engine/scene/Node.h"

namespace engine {
class Texture;
}

namespace engine::ui {

// An image drawn in nine parts stretched to the content size. The cap insets are the centre
// rectangle in image pixels (top-left origin): the corners outside it keep their size, the
// edges stretch along one axis and the centre along both. Zero insets take the centre third.
// When the content is smaller than two caps, the caps shrink in proportion. Anchored at its
// centre by default; the content size starts as the image's size.
class NineSlice : public Node {
  public:
    NineSlice();
    // A missing image logs an error and gives a node that draws nothing.
    static std::shared_ptr<NineSlice> create(const std::string& file, Rect capInsets = {});

    std::string className() const override { return "NineSlice"; }
    void setTexture(const std::string& file);
    void setTexture(std::shared_ptr<Texture> texture);
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    const std::string& file() const { return file_; }
    void setCapInsets(Rect insets) { insets_ = insets; }
    Rect capInsets() const { return insets_; }

    void draw(Renderer& renderer, const Transform& world) const override;
    void describe(nlohmann::json& out) const override;

    // The drawing itself, for widgets that draw their image in nine parts.
    static void drawNineSlice(Renderer& renderer, const Texture& texture, Rect capInsets,
                              const Transform& world, Size size, Color3B color,
                              std::uint8_t opacity);

  private:
    std::shared_ptr<Texture> texture_;
    std::string file_;
    Rect insets_;
};

// An image by resource name through the current Director's search paths and the texture cache;
// nullptr after an error line naming the file.
std::shared_ptr<Texture> loadUiTexture(const std::string& file);

}  // namespace engine::ui
