#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/ui/Widget.h"

namespace engine {
class Texture;
}

namespace engine::ui {

// A container with a size and an optional background: a colour with its own opacity, and/or an
// image stretched over the content size. Anchored at its bottom-left corner.
class Panel : public Widget {
  public:
    Panel();
    static std::shared_ptr<Panel> create(Size size = {});
    std::string className() const override { return "Panel"; }

    void setBackgroundColor(Color3B color, std::uint8_t opacity = 255);
    void clearBackgroundColor() { background_.reset(); }
    std::optional<Color3B> backgroundColor() const;
    std::uint8_t backgroundOpacity() const { return backgroundOpacity_; }
    void setBackgroundOpacity(std::uint8_t opacity) { backgroundOpacity_ = opacity; }
    // A missing image logs an error and draws nothing.
    void setBackgroundImage(const std::string& file);
    const std::string& backgroundImage() const { return imageFile_; }

    void draw(Renderer& renderer, const Transform& world) const override;
    void describe(nlohmann::json& out) const override;

  private:
    std::optional<Color3B> background_;
    std::uint8_t backgroundOpacity_ = 255;
    std::shared_ptr<Texture> image_;
    std::string imageFile_;
};

}  // namespace engine::ui
