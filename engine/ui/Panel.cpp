/*
 * Paints a container's background over its content size: first the flat colour, then the image on
 * top. The colour has an opacity of its own that is multiplied with the node's, while the image
 * takes the node's colour and opacity directly.
 */
#include "engine/ui/Panel.h"

#include <nlohmann/json.hpp>

#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/NineSlice.h"

namespace engine::ui {

Panel::Panel() {
    setAnchorPoint({0, 0});
}

std::shared_ptr<Panel> Panel::create(Size size) {
    auto p = std::make_shared<Panel>();
    p->setContentSize(size);
    return p;
}

void Panel::setBackgroundColor(Color3B color, std::uint8_t opacity) {
    background_ = color;
    backgroundOpacity_ = opacity;
}

std::optional<Color3B> Panel::backgroundColor() const {
    return background_;
}

void Panel::setBackgroundImage(const std::string& file) {
    imageFile_ = file;
    // An empty name takes the image away without a lookup, so no error is logged for it.
    image_ = file.empty() ? nullptr : loadUiTexture(file);
}

void Panel::draw(Renderer& renderer, const Transform& world) const {
    const Size s = contentSize();
    if (background_) {
        // Two opacities of 128 give 128 * 128 / 255 = 64; the product is an int, so it does not
        // wrap at 255.
        const auto alpha = static_cast<std::uint8_t>(backgroundOpacity_ * opacity() / 255);
        renderer.fillRect(world, s, *background_, alpha);
    }
    if (image_ && opacity() > 0) {
        Rect source(0, 0, static_cast<float>(image_->width()),
                    static_cast<float>(image_->height()));
        renderer.drawTexture(*image_, source, world, Rect(0, 0, s.width, s.height), color(),
                             opacity());
    }
}

void Panel::describe(nlohmann::json& out) const {
    if (!imageFile_.empty()) out["image"] = imageFile_;
}

}  // namespace engine::ui
