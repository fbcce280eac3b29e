/*
 * Draws a whole texture stretched over the node's content size. A file name is resolved to a path,
 * loaded through the shared cache and passed to the texture setter, which resets the content size
 * to the image's size, or to Size() without a texture. A different size therefore has to be set
 * after the texture.
 */
#include "engine/scene/Sprite.h"

#include <nlohmann/json.hpp>

#include "engine/base/Log.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/NodeServices.h"

namespace engine {

Sprite::Sprite() {
    setAnchorPoint({0.5f, 0.5f});
}

// The file name is only stored for describe; nothing is loaded from it.
Sprite::Sprite(std::shared_ptr<Texture> texture, std::string file) : Sprite() {
    file_ = std::move(file);
    setTexture(std::move(texture));
}

std::shared_ptr<Sprite> Sprite::create(const std::string& file) {
    auto sprite = std::make_shared<Sprite>();
    sprite->setTexture(file);
    return sprite;
}

std::shared_ptr<Sprite> Sprite::createWithTexture(std::shared_ptr<Texture> texture) {
    return std::make_shared<Sprite>(std::move(texture));
}

void Sprite::setTexture(std::shared_ptr<Texture> texture) {
    texture_ = std::move(texture);
    setContentSize(texture_ ? Size(static_cast<float>(texture_->width()),
                                   static_cast<float>(texture_->height()))
                            : Size());
}

void Sprite::setTexture(const std::string& file) {
    file_ = file;
    std::string path = NodeServices::findResource(file);
    if (path.empty()) {
        Log::error("image \"" + file + "\" not found in the resource search paths");
        // The typed empty pointer selects the shared_ptr overload; a bare nullptr would also match
        // the string one.
        setTexture(std::shared_ptr<Texture>());
        return;
    }
    setTexture(TextureCache::shared().load(path));
}

void Sprite::draw(Renderer& renderer, const Transform& world) const {
    if (!texture_ || opacity() == 0) return;
    Size s = contentSize();
    Rect source(0, 0, static_cast<float>(texture_->width()),
                static_cast<float>(texture_->height()));
    Rect dest(0, 0, s.width, s.height);
    // Flipping starts at the far edge and runs back: a height of 40 gives y 40 and height -40.
    if (flippedY_) {
        dest.origin.y = s.height;
        dest.size.height = -s.height;
    }
    renderer.drawTexture(*texture_, source, world, dest, color(), opacity(), blend_);
}

void Sprite::describe(nlohmann::json& out) const {
    out["image"] = file_;
}

}  // namespace engine
