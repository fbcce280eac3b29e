/*
 * Draws an image in up to nine pieces, so that its borders keep their size while the middle
 * stretches. Source cuts in image pixels and destination cuts in node units are worked out
 * separately, then paired cell by cell into one batch of quads. The drawing is a static function,
 * so a widget can use it without owning such a node; the node itself only supplies its texture,
 * insets, size and tint.
 */
#include "engine/ui/NineSlice.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"

namespace engine::ui {

std::shared_ptr<Texture> loadUiTexture(const std::string& file) {
    std::string path;
    if (Director* d = Director::current()) path = d->fullPathFor(file);
    if (path.empty()) {
        Log::error("image \"" + file + "\" not found in the resource search paths");
        return nullptr;
    }
    return TextureCache::shared().load(path);
}

NineSlice::NineSlice() {
    setAnchorPoint({0.5f, 0.5f});
}

std::shared_ptr<NineSlice> NineSlice::create(const std::string& file, Rect capInsets) {
    auto n = std::make_shared<NineSlice>();
    n->setTexture(file);
    n->setCapInsets(capInsets);
    return n;
}

void NineSlice::setTexture(const std::string& file) {
    file_ = file;
    setTexture(loadUiTexture(file));
}

void NineSlice::setTexture(std::shared_ptr<Texture> texture) {
    texture_ = std::move(texture);
    // The size follows each new image, so a content size set earlier is lost; a null texture
    // leaves it as it was.
    if (texture_)
        setContentSize(
            {static_cast<float>(texture_->width()), static_cast<float>(texture_->height())});
}

void NineSlice::draw(Renderer& renderer, const Transform& world) const {
    if (texture_)
        drawNineSlice(renderer, *texture_, insets_, world, contentSize(), color(), opacity());
}

void NineSlice::describe(nlohmann::json& out) const {
    out["image"] = file_;
}

void NineSlice::drawNineSlice(Renderer& renderer, const Texture& texture, Rect insets,
                              const Transform& world, Size size, Color3B color,
                              std::uint8_t opacity) {
    const float iw = static_cast<float>(texture.width());
    const float ih = static_cast<float>(texture.height());
    if (opacity == 0 || iw <= 0 || ih <= 0 || size.width <= 0 || size.height <= 0) return;
    // An image of 30 by 30 gets the insets (10, 10, 10, 10), which makes nine squares of 10
    // pixels.
    if (insets == Rect()) insets = Rect(iw / 3, ih / 3, iw / 3, ih / 3);
    // Source columns and rows (pixels, top-left origin), clamped into the image.
    // Whole pixels: renderers copy whole source pixels.
    const float left = std::clamp(std::round(insets.minX()), 0.f, iw);
    // Insets that reach past the image, say maxX 40 on a width of 30, give -10, which the clamp
    // turns into no right cap.
    const float right = std::clamp(std::round(iw - insets.maxX()), 0.f, iw - left);
    const float top = std::clamp(std::round(insets.minY()), 0.f, ih);
    const float bottom = std::clamp(std::round(ih - insets.maxY()), 0.f, ih - top);
    const float sx[4] = {0, left, iw - right, iw};
    const float sy[4] = {0, top, ih - bottom, ih};

    // Destination caps; they shrink together when the size cannot hold both.
    float dl = left, dr = right, dt = top, db = bottom;
    // Caps of 10 and 30 in a width of 20 scale by 0.5 to 5 and 15, which leaves the middle column
    // no width.
    if (dl + dr > size.width) {
        const float f = size.width / (dl + dr);
        dl *= f;
        dr *= f;
    }
    if (dt + db > size.height) {
        const float f = size.height / (dt + db);
        dt *= f;
        db *= f;
    }
    float dx[4] = {0, dl, size.width - dr, size.width};
    float dy[4] = {size.height, size.height - dt, db, 0};  // top edge first, y up
    // Cuts on whole target pixels, so that neighbouring parts neither overlap nor leave a gap.
    for (int i = 0; i < 4; ++i) {
        // The cut is rounded in target space and mapped back, since drawQuads is given world as
        // well. With sx 2 and tx 0.5, a cut at 10.2 lands on 20.9, rounds to 21 and comes back as
        // 10.25. A zero scale cannot be divided by, so its cuts stay as they are.
        if (world.sx != 0) dx[i] = (std::round(world.sx * dx[i] + world.tx) - world.tx) / world.sx;
        if (world.sy != 0) dy[i] = (std::round(world.sy * dy[i] + world.ty) - world.ty) / world.sy;
    }

    TexturedQuad quads[9];
    std::size_t n = 0;
    const Color4B c{color.r, color.g, color.b, opacity};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            Rect source(sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]);
            // dy falls from row to row, so the cell's lower edge is dy[row + 1] and its height
            // comes out positive.
            Rect dest(dx[col], dy[row + 1], dx[col + 1] - dx[col], dy[row] - dy[row + 1]);
            if (source.size.width <= 0 || source.size.height <= 0 || dest.size.width <= 0 ||
                dest.size.height <= 0)
                continue;
            quads[n++] = {source, dest, c};
        }
    renderer.drawQuads(texture, quads, n, world);
}

}  // namespace engine::ui
