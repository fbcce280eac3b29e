#pragma once

#include <memory>
#include <string>

#include "engine/ui/Widget.h"

namespace engine {
class Label;
}

namespace engine::ui {

// Text in a system font; its content size follows the text. The widget's colour tints it.
class Text : public Widget {
  public:
    Text() : Text({}, "Arial", 24) {}
    Text(const std::string& text, const std::string& fontName, float fontSize);
    static std::shared_ptr<Text> create(const std::string& text = {},
                                        const std::string& fontName = "Arial", float fontSize = 24);
    std::string className() const override { return "Text"; }

    void setString(const std::string& text);
    const std::string& getString() const;
    void setFontName(const std::string& name);
    const std::string& fontName() const { return fontName_; }
    void setFontSize(float size);
    float fontSize() const { return fontSize_; }

    void draw(Renderer& renderer, const Transform& world) const override;
    void describe(nlohmann::json& out) const override;

  private:
    void rebuild();

    std::string fontName_ = "Arial";
    float fontSize_ = 24;
    std::shared_ptr<Label> label_;  // drawn by the widget, not a child
};

}  // namespace engine::ui
