/*
 * Draws node trees into an off-screen image and shows, reads or saves the result. create() makes
 * the target and takes its texture; the drawing calls differ only in the transform they build
 * before drawWith() passes it to the target. As design y grows upwards and image rows run
 * downwards, each of these transforms flips y.
 */
#include "engine/scene/RenderTexture.h"

#include <algorithm>
#include <filesystem>

#include "engine/base/Log.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Sprite.h"

namespace engine {

// Instances must come from here, because the other methods use target_ and texture_ without a null
// check.
std::shared_ptr<RenderTexture> RenderTexture::create(int widthPx, int heightPx) {
    if (widthPx <= 0 || heightPx <= 0) {
        Log::error("RenderTexture::create: the size must be positive, not " +
                   std::to_string(widthPx) + "x" + std::to_string(heightPx));
        return nullptr;
    }
    std::unique_ptr<OffscreenTarget> target = OffscreenTarget::create(widthPx, heightPx);
    if (!target) return nullptr;
    auto rt = std::make_shared<RenderTexture>();
    rt->texture_ = target->texture();
    rt->target_ = std::move(target);
    rt->setContentSize({static_cast<float>(widthPx), static_cast<float>(heightPx)});
    rt->clear({0, 0, 0, 0});
    return rt;
}

// Defined here, where OffscreenTarget is a complete type, as unique_ptr needs to delete it.
RenderTexture::~RenderTexture() = default;

int RenderTexture::pixelWidth() const {
    return target_->width();
}
int RenderTexture::pixelHeight() const {
    return target_->height();
}

void RenderTexture::clear(Color4B c) {
    target_->clear(c);
}

void RenderTexture::drawWith(Node& node, const Transform& toPixels) {
    target_->draw(node, toPixels);
}

void RenderTexture::draw(Node& node) {
    draw(node, Transform{});
}

void RenderTexture::draw(Node& node, const Transform& base) {
    const float h = static_cast<float>(pixelHeight());
    // The base applies first, then the flip y' = h - y: in an image 100 high, y = 0 lands on the
    // bottom edge at 100.
    drawWith(node, Transform{1, -1, 0, h} * base);
}

void RenderTexture::drawScene(Node& scene, Size designSize) {
    if (designSize.width <= 0 || designSize.height <= 0) return;
    const float w = static_cast<float>(pixelWidth()), h = static_cast<float>(pixelHeight());
    // The smaller ratio keeps the whole stage visible and the offsets centre it: a 100x100 design
    // in a 200x100 image gets scale 1, offX 50 and offY 0.
    float scale = std::min(w / designSize.width, h / designSize.height);
    float offX = (w - designSize.width * scale) * 0.5f;
    float offY = (h - designSize.height * scale) * 0.5f;
    drawWith(scene, Transform{scale, -scale, offX, offY + designSize.height * scale});
}

std::shared_ptr<Sprite> RenderTexture::sprite() const {
    return Sprite::createWithTexture(texture_);
}

Color4B RenderTexture::readPixel(int x, int y) const {
    return target_->readPixel(x, y);
}

bool RenderTexture::saveToFile(const std::string& fileName, const std::string& writableDir) const {
    std::string ext = std::filesystem::path(fileName).extension().string();
    // The cast matters because tolower() is undefined for negative char values.
    for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool jpg = ext == ".jpg" || ext == ".jpeg";
    if (!jpg && ext != ".png") {
        Log::error("RenderTexture::saveToFile: \"" + fileName +
                   "\" must end in .png, .jpg or .jpeg");
        return false;
    }
    std::string path = writableDir;
    // An empty folder adds no slash, which would otherwise turn the name into a path from the
    // root.
    if (!path.empty() && path.back() != '/') path += '/';
    path += fileName;
    return target_->save(path, jpg);
}

void RenderTexture::draw(Renderer& renderer, const Transform& world) const {
    if (opacity() == 0) return;
    Rect all(0, 0, static_cast<float>(pixelWidth()), static_cast<float>(pixelHeight()));
    renderer.drawTexture(*texture_, all, world, all, color(), opacity());
}

}  // namespace engine
