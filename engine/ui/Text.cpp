/*
 * Shows a string by owning a label outside the node tree and drawing it in place. A change of text
 * or font goes to the label, and the widget then takes over the label's size as its own.
 */
#include "engine/ui/Text.h"

#include <nlohmann/json.hpp>

#include "engine/scene/Label.h"

namespace engine::ui {

Text::Text(const std::string& text, const std::string& fontName, float fontSize)
    : fontName_(fontName),
      fontSize_(fontSize),
      label_(Label::createWithSystemFont(text, fontName, fontSize)) {
    // The label is drawn with the widget's own transform, so its bottom-left corner must sit on
    // the widget's origin.
    label_->setAnchorPoint({0, 0});
    setContentSize(label_->contentSize());
}

std::shared_ptr<Text> Text::create(const std::string& text, const std::string& fontName,
                                   float fontSize) {
    return std::make_shared<Text>(text, fontName, fontSize);
}

void Text::setString(const std::string& text) {
    label_->setString(text);
    setContentSize(label_->contentSize());
}

const std::string& Text::getString() const {
    return label_->getString();
}

void Text::setFontName(const std::string& name) {
    fontName_ = name;
    rebuild();
}

void Text::setFontSize(float size) {
    fontSize_ = size;
    rebuild();
}

void Text::rebuild() {
    // The string is kept in the label alone, so it is read from the old label before that one is
    // replaced.
    label_ = Label::createWithSystemFont(label_->getString(), fontName_, fontSize_);
    label_->setAnchorPoint({0, 0});
    setContentSize(label_->contentSize());
}

void Text::draw(Renderer& renderer, const Transform& world) const {
    // The label is not a child, so the tint is handed to it before each draw.
    label_->setColor(color());
    label_->setOpacity(opacity());
    label_->visit(renderer, world);
}

void Text::describe(nlohmann::json& out) const {
    out["text"] = getString();
}

}  // namespace engine::ui
