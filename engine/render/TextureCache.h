#pragma once

#include <map>
#include <memory>
#include <string>

namespace engine {

class Texture;

// Textures by full path: each file is decoded once and shared.
class TextureCache {
  public:
    static TextureCache& shared();
    // nullptr (after an error line) when the file cannot be decoded.
    std::shared_ptr<Texture> load(const std::string& fullPath);
    void clear() { textures_.clear(); }
    std::size_t size() const { return textures_.size(); }

  private:
    std::map<std::string, std::shared_ptr<Texture>> textures_;
};

}  // namespace engine
