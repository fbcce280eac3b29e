/*
 * Shows one image, stretched over the content size or cut into nine parts. Loading an image sets
 * the content size to the image's, unless nine-slice is on with a size already set. Turning
 * nine-slice off also returns to the image's size, so a custom size has to be set after that.
 */
#include "engine/ui/ImageView.h"

#include <nlohmann/json.hpp>

#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/NineSlice.h"

namespace engine::ui {

std::shared_ptr<ImageView> ImageView::create(const std::string& file) {
    auto v = std::make_shared<ImageView>();
    // An empty name skips the load and leaves a view to be filled later, as the layout reader
    // does.
    if (!file.empty()) v->loadTexture(file);
    return v;
}

void ImageView::loadTexture(const std::string& file) {
    file_ = file;
    texture_ = loadUiTexture(file);
    // With nine-slice on and a size of 200 x 80, loading a 64 x 64 image leaves the size alone; a
    // zero side counts as unset.
    if (scale9_ && contentSize().width > 0 && contentSize().height > 0) return;
    setContentSize(texture_ ? Size(static_cast<float>(texture_->width()),
                                   static_cast<float>(texture_->height()))
                            : Size());
}

void ImageView::setScale9Enabled(bool enabled) {
    scale9_ = enabled;
    if (!enabled && texture_)
        setContentSize(
            {static_cast<float>(texture_->width()), static_cast<float>(texture_->height())});
}

void ImageView::draw(Renderer& renderer, const Transform& world) const {
    if (!texture_ || opacity() == 0) return;
    Size s = contentSize();
    if (scale9_) {
        NineSlice::drawNineSlice(renderer, *texture_, insets_, world, s, color(), opacity());
        return;
    }
    Rect source(0, 0, static_cast<float>(texture_->width()),
                static_cast<float>(texture_->height()));
    renderer.drawTexture(*texture_, source, world, Rect(0, 0, s.width, s.height), color(),
                         opacity());
}

void ImageView::describe(nlohmann::json& out) const {
    out["image"] = file_;
}

}  // namespace engine::ui
