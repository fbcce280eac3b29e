#pragma once

#include <memory>
#include <string>

#include "engine/ui/Widget.h"

namespace engine {
class Label;
}

namespace engine::ui {

// Text in a bitmap font (.fnt); its content size follows the text. The widget's colour tints it.
class TextBMFont : public Widget {
  public:
    TextBMFont();
    // A missing font logs an error and gives a widget that draws nothing.
    static std::shared_ptr<TextBMFont> create(const std::string& text, const std::string& fntFile);
    std::string className() const override { return "TextBMFont"; }

    void setFntFile(const std::string& fntFile);
    const std::string& fntFile() const { return fntFile_; }
    void setString(const std::string& text);
    const std::string& getString() const;

    void draw(Renderer& renderer, const Transform& world) const override;
    void describe(nlohmann::json& out) const override;

  private:
    std::string fntFile_;
    std::shared_ptr<Label> label_;  // drawn by the widget, not a child
};

}  // namespace engine::ui
