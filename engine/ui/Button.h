#pragma once

#include <memory>
#include <string>

#include "engine/base/Rect.h"
#include "engine/ui/Widget.h"

namespace engine {
class Label;
class Texture;
}  // namespace engine

namespace engine::ui {

// A push button from a normal image and optional pressed and disabled images. Its content size
// is its hit area: the normal image's size, or the size set while nine-slice is on.
// While held (and the finger is over it) it shows the pressed image, or without one the normal
// image darkened; disabled, it shows the disabled image, or without one the normal image greyed.
// Touch-enabled from the start. Touch listener phases: Began on touch-down, Moved, Ended on
// release inside or outside, Canceled; the click listener hears a press and release inside.
class Button : public Widget {
  public:
    Button();
    // Missing images log an error; the button keeps working with what it has.
    static std::shared_ptr<Button> create(const std::string& normal,
                                          const std::string& pressed = {},
                                          const std::string& disabled = {});
    std::string className() const override { return "Button"; }

    void loadTextureNormal(const std::string& file);
    void loadTexturePressed(const std::string& file);
    void loadTextureDisabled(const std::string& file);
    const std::string& normalFile() const { return normal_.file; }
    const std::string& pressedFile() const { return pressed_.file; }
    const std::string& disabledFile() const { return disabled_.file; }

    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return scale9_; }
    void setCapInsets(Rect insets) { insets_ = insets; }
    Rect capInsets() const { return insets_; }

    // A title label centred on the button (system font).
    void setTitleText(const std::string& text);
    const std::string& titleText() const { return titleText_; }
    void setTitleFontName(const std::string& name);
    void setTitleFontSize(float size);
    void setTitleColor(Color3B color) { titleColor_ = color; }
    Color3B titleColor() const { return titleColor_; }

    // The image now shown ("normal", "pressed" or "disabled"), for checks.
    std::string shownState() const;

    void draw(Renderer& renderer, const Transform& world) const override;
    void describe(nlohmann::json& out) const override;

    static constexpr Color3B kPressedTint{170, 170, 170};
    static constexpr Color3B kDisabledTint{110, 110, 110};

  private:
    struct Image {
        std::shared_ptr<Texture> texture;
        std::string file;
    };
    void load(Image& image, const std::string& file);
    void fitToNormal();
    void rebuildTitle();

    Image normal_;
    Image pressed_;
    Image disabled_;
    bool scale9_ = false;
    Rect insets_;
    std::string titleText_;
    std::string titleFont_ = "Arial";
    float titleFontSize_ = 24;
    Color3B titleColor_;
    std::shared_ptr<Label> title_;  // drawn by the button, not a child
};

}  // namespace engine::ui
