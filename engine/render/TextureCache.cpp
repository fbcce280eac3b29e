/*
 * Serves repeated loads of a path from one map, which keeps its textures alive until `clear`.
 */
#include "engine/render/TextureCache.h"

#include "engine/render/Texture.h"

namespace engine {

TextureCache& TextureCache::shared() {
    static TextureCache cache;
    return cache;
}

std::shared_ptr<Texture> TextureCache::load(const std::string& fullPath) {
    auto it = textures_.find(fullPath);
    if (it != textures_.end()) return it->second;
    auto texture = Texture::loadFromFile(fullPath);
    // Failures are not stored, so the next call tries the file again.
    if (texture) textures_.emplace(fullPath, texture);
    return texture;
}

}  // namespace engine
