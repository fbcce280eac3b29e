/*
 * Shows a string in a bitmap font through a label it owns and draws itself. The string is kept in
 * the label, and the widget copies the label's size after a change of text or font.
 */
#include "engine/ui/TextBMFont.h"

#include <nlohmann/json.hpp>

#include "engine/scene/Label.h"

namespace engine::ui {

// The empty label lets the string be set and read before a font is chosen.
TextBMFont::TextBMFont() : label_(std::make_shared<Label>()) {
    label_->setAnchorPoint({0, 0});
}

std::shared_ptr<TextBMFont> TextBMFont::create(const std::string& text,
                                               const std::string& fntFile) {
    auto t = std::make_shared<TextBMFont>();
    // The text goes in first, because setFntFile carries the old label's string over into the
    // label it builds.
    t->label_->setString(text);
    t->setFntFile(fntFile);
    return t;
}

void TextBMFont::setFntFile(const std::string& fntFile) {
    fntFile_ = fntFile;
    label_ = Label::createWithBMFont(fntFile, label_->getString());
    label_->setAnchorPoint({0, 0});
    setContentSize(label_->contentSize());
}

void TextBMFont::setString(const std::string& text) {
    label_->setString(text);
    setContentSize(label_->contentSize());
}

const std::string& TextBMFont::getString() const {
    return label_->getString();
}

void TextBMFont::draw(Renderer& renderer, const Transform& world) const {
    label_->setColor(color());
    label_->setOpacity(opacity());
    label_->visit(renderer, world);
}

void TextBMFont::describe(nlohmann::json& out) const {
    out["text"] = getString();
}

}  // namespace engine::ui
