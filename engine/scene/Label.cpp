/*
 * Lays out text when it is set and keeps the result for draw. A bitmap font yields glyph quads
 * grouped by font page, a system font one texture holding the whole text, and both paths set the
 * content size. The factories fill in font and text first and then call layout, which does nothing
 * when there is no font. draw rewrites the quads' colours when the node's tint has changed,
 * without a new layout.
 */
#include "engine/scene/Label.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/base/Log.h"
#include "engine/base/Utf8.h"
#include "engine/render/BitmapFont.h"
#include "engine/render/TextRasterizer.h"
#include "engine/render/Texture.h"
#include "engine/scene/NodeServices.h"

namespace engine {

namespace {

// Fonts and their page images are found through the Director's resources.
std::string findResource(std::string_view name) {
    return NodeServices::findResource(name);
}

}  // namespace

Label::Label() {
    setAnchorPoint({0.5f, 0.5f});
}

std::shared_ptr<Label> Label::createWithBMFont(const std::string& fntFile,
                                               const std::string& text) {
    auto label = std::make_shared<Label>();
    std::string path = findResource(fntFile);
    if (path.empty())
        Log::error("bitmap font \"" + fntFile + "\" not found in the resource search paths");
    else
        label->bitmapFont_ = BitmapFont::load(path, findResource);
    label->fontName_ = fntFile;
    label->text_ = text;
    label->layout();
    return label;
}

std::shared_ptr<Label> Label::createWithSystemFont(const std::string& text,
                                                   const std::string& fontName, float size) {
    auto label = std::make_shared<Label>();
    label->systemFont_ = true;
    label->fontName_ = fontName;
    label->fontSize_ = size;
    label->text_ = text;
    label->layout();
    return label;
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    layout();
}

void Label::layout() {
    if (bitmapFont_)
        layoutBitmap();
    else if (systemFont_)
        layoutSystem();
}

void Label::layoutBitmap() {
    const BitmapFont& font = *bitmapFont_;
    // One list per page lets draw send each page's glyphs in a single call; assign also discards
    // the old text's quads.
    pageQuads_.assign(font.pages().size(), {});
    // Must match the colour the new quads are given, because draw compares the tint with this
    // value alone.
    quadColor_ = {255, 255, 255, 255};
    // First pass in a frame whose origin is the top-left, y down; flipped once the height is known.
    struct Placed {
        int page;
        Rect source;
        float x, top;
    };
    std::vector<Placed> placed;
    float x = 0, width = 0;
    int lines = 1;
    std::uint32_t previous = 0;
    for (std::size_t i = 0; i < text_.size();) {
        // Advances i past the whole code point, which may take several bytes.
        std::uint32_t cp = nextCodePoint(text_, i);
        if (cp == '\n') {
            width = std::max(width, x);
            x = 0;
            ++lines;
            // Kerning does not reach across a line break.
            previous = 0;
            continue;
        }
        const BitmapFont::Glyph* g = font.glyph(cp);
        // A character the font lacks takes no space and leaves previous as it was, so its
        // neighbours are kerned as a pair.
        if (!g) continue;
        if (previous) x += font.kerning(previous, cp);
        previous = cp;
        // Glyphs without an image, such as a space may be, get no quad but still advance x.
        if (g->page >= 0 && g->source.size.width > 0 && g->source.size.height > 0)
            placed.push_back(
                {g->page, g->source, x + g->xoffset, (lines - 1) * font.lineHeight() + g->yoffset});
        x += g->xadvance;
    }
    // The last line has no newline to record its width.
    width = std::max(width, x);
    float height = lines * font.lineHeight();
    for (const Placed& p : placed) {
        // With a line height of 20, two lines are 40 high. A glyph 12 high with yoffset 3 on the
        // second line has top 23, so its lower edge lies at 40 - 23 - 12 = 5.
        Rect dest(p.x, height - p.top - p.source.size.height, p.source.size.width,
                  p.source.size.height);
        pageQuads_[static_cast<std::size_t>(p.page)].push_back({p.source, dest, quadColor_});
    }
    setContentSize({width, height});
}

void Label::layoutSystem() {
    // Released first, so that empty text or a failed rendering does not leave the previous text on
    // show.
    rendered_.reset();
    if (text_.empty()) {
        setContentSize({0, 0});
        return;
    }
    rendered_ = TextRasterizer::rasterize(text_, fontName_, fontSize_, findResource);
    if (!rendered_) {
        setContentSize({0, 0});
        return;
    }
    setContentSize(
        {static_cast<float>(rendered_->width()), static_cast<float>(rendered_->height())});
}

void Label::draw(Renderer& renderer, const Transform& world) const {
    if (opacity() == 0) return;
    Color3B c = color();
    if (rendered_) {
        Rect all(0, 0, static_cast<float>(rendered_->width()),
                 static_cast<float>(rendered_->height()));
        renderer.drawTexture(*rendered_, all, world, all, c, opacity());
        return;
    }
    if (!bitmapFont_) return;
    Color4B tint{c.r, c.g, c.b, opacity()};
    // The tint is stored in each quad, so it is rewritten only on a change; the quads are mutable
    // because draw is const.
    if (!(tint == quadColor_)) {
        for (auto& page : pageQuads_)
            for (auto& q : page) q.color = tint;
        quadColor_ = tint;
    }
    const auto& pages = bitmapFont_->pages();
    for (std::size_t p = 0; p < pageQuads_.size(); ++p)
        if (!pageQuads_[p].empty() && pages[p])
            renderer.drawQuads(*pages[p], pageQuads_[p].data(), pageQuads_[p].size(), world);
}

void Label::describe(nlohmann::json& out) const {
    out["text"] = text_;
}

}  // namespace engine
