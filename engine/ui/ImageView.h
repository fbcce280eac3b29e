#pragma once

#include <memory>
#include <string>

#include "engine/base/Rect.h"
#include "engine/ui/Widget.h"

namespace engine {
class Texture;
}

namespace engine::ui {

// An image widget. Its content size is the image's size; with nine-slice on, the size set by
// setContentSize stays and the image is drawn in nine parts (see NineSlice).
class ImageView : public Widget {
  public:
    ImageView() = default;
    // A missing image logs an error and gives a widget that draws nothing.
    static std::shared_ptr<ImageView> create(const std::string& file = {});
    std::string className() const override { return "ImageView"; }

    void loadTexture(const std::string& file);
    const std::string& file() const { return file_; }
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return scale9_; }
    void setCapInsets(Rect insets) { insets_ = insets; }
    Rect capInsets() const { return insets_; }

    void draw(Renderer& renderer, const Transform& world) const override;
    void describe(nlohmann::json& out) const override;

  private:
    std::shared_ptr<Texture> texture_;
    std::string file_;
    bool scale9_ = false;
    Rect insets_;
};

}  // namespace engine::ui
