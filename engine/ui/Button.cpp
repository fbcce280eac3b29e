/*
 * Shows one of three images by state and draws an optional title over it. The normal image sets
 * the content size, unless nine-slice is on with a size already set. Drawing tests disabled before
 * pressed and tints the normal image where the state has no image of its own. As the title label
 * is not a child, draw places, colours and visits it itself.
 */
#include "engine/ui/Button.h"

#include <nlohmann/json.hpp>

#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Label.h"
#include "engine/ui/NineSlice.h"

namespace engine::ui {

namespace {
// Scales each channel by b / 255, rounding down: 200 with a tint of 170 gives 34000 / 255 = 133.
// The products are computed as int, so 255 * 255 does not overflow.
Color3B multiply(Color3B a, Color3B b) {
    return {static_cast<std::uint8_t>(a.r * b.r / 255), static_cast<std::uint8_t>(a.g * b.g / 255),
            static_cast<std::uint8_t>(a.b * b.b / 255)};
}
}  // namespace

Button::Button() {
    setTouchEnabled(true);
}

std::shared_ptr<Button> Button::create(const std::string& normal, const std::string& pressed,
                                       const std::string& disabled) {
    auto b = std::make_shared<Button>();
    b->loadTextureNormal(normal);
    if (!pressed.empty()) b->loadTexturePressed(pressed);
    if (!disabled.empty()) b->loadTextureDisabled(disabled);
    return b;
}

// An empty name drops the texture without a load; for the pressed and disabled images this brings
// back the tint.
void Button::load(Image& image, const std::string& file) {
    image.file = file;
    image.texture = file.empty() ? nullptr : loadUiTexture(file);
}

void Button::fitToNormal() {
    // A size set for nine-slice survives a change of image, but only if both sides are above zero.
    if (scale9_ && contentSize().width > 0 && contentSize().height > 0) return;
    const auto& t = normal_.texture;
    setContentSize(t ? Size(static_cast<float>(t->width()), static_cast<float>(t->height()))
                     : Size());
}

void Button::loadTextureNormal(const std::string& file) {
    load(normal_, file);
    fitToNormal();
}

void Button::loadTexturePressed(const std::string& file) {
    load(pressed_, file);
}

void Button::loadTextureDisabled(const std::string& file) {
    load(disabled_, file);
}

void Button::setScale9Enabled(bool enabled) {
    scale9_ = enabled;
    if (!enabled) fitToNormal();
}

void Button::setTitleText(const std::string& text) {
    titleText_ = text;
    if (title_)
        title_->setString(text);
    else
        rebuildTitle();
}

void Button::setTitleFontName(const std::string& name) {
    titleFont_ = name;
    rebuildTitle();
}

void Button::setTitleFontSize(float size) {
    titleFontSize_ = size;
    rebuildTitle();
}

void Button::rebuildTitle() {
    // No label is built while the text is empty, so font and size can be set first at no cost.
    title_ = titleText_.empty()
                 ? nullptr
                 : Label::createWithSystemFont(titleText_, titleFont_, titleFontSize_);
}

// Has to follow the same choice as draw; a tinted normal image still counts as normal.
std::string Button::shownState() const {
    if (!isEnabled()) return disabled_.texture ? "disabled" : "normal";
    if (isHighlighted() && pressed_.texture) return "pressed";
    return "normal";
}

void Button::draw(Renderer& renderer, const Transform& world) const {
    if (opacity() == 0) return;
    const Texture* texture = normal_.texture.get();
    Color3B tint = color();
    if (!isEnabled()) {
        if (disabled_.texture)
            texture = disabled_.texture.get();
        else
            tint = multiply(tint, kDisabledTint);
    } else if (isHighlighted()) {
        if (pressed_.texture)
            texture = pressed_.texture.get();
        else
            tint = multiply(tint, kPressedTint);
    }
    const Size s = contentSize();
    if (texture) {
        if (scale9_) {
            NineSlice::drawNineSlice(renderer, *texture, insets_, world, s, tint, opacity());
        } else {
            Rect source(0, 0, static_cast<float>(texture->width()),
                        static_cast<float>(texture->height()));
            renderer.drawTexture(*texture, source, world, Rect(0, 0, s.width, s.height), tint,
                                 opacity());
        }
    }
    if (title_) {
        // Set on every draw, because the button's size, title colour and opacity can change
        // without the label being told. The state tints are not mixed into the title colour.
        title_->setPosition(s.width / 2, s.height / 2);
        title_->setColor(titleColor_);
        title_->setOpacity(opacity());
        title_->visit(renderer, world);
    }
}

void Button::describe(nlohmann::json& out) const {
    out["image"] = normal_.file;
    if (!titleText_.empty()) out["text"] = titleText_;
}

}  // namespace engine::ui
