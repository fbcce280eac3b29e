#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/PathResolver.h"
#include "engine/base/Rect.h"

namespace engine {

class Texture;

// A bitmap font in the BMFont text format (.fnt) with its page images.
class BitmapFont {
  public:
    struct Glyph {
        Rect source;  // in the page image, pixels, top-left origin
        float xoffset = 0;
        float yoffset = 0;
        float xadvance = 0;
        int page = 0;
    };

    // Parsed once per file and shared; nullptr (after an error line) when the file or a page
    // image cannot be read. Page images are looked up next to the .fnt, then by name through
    // `resolve` (the resource search paths).
    static std::shared_ptr<const BitmapFont> load(const std::string& fullPath,
                                                  const PathResolver& resolve = {});
    // Parses the text of a .fnt; `pageLoader` maps a page's file name to its image.
    static std::shared_ptr<BitmapFont> parse(
        const std::string& text, const std::string& fileForMessages,
        const std::function<std::shared_ptr<Texture>(const std::string&)>& pageLoader);
    static void clearCache();

    float lineHeight() const { return lineHeight_; }
    float base() const { return base_; }
    const Glyph* glyph(std::uint32_t codePoint) const;
    float kerning(std::uint32_t first, std::uint32_t second) const;
    const std::vector<std::shared_ptr<Texture>>& pages() const { return pages_; }

  private:
    float lineHeight_ = 0;
    float base_ = 0;
    std::unordered_map<std::uint32_t, Glyph> glyphs_;
    std::unordered_map<std::uint64_t, float> kerning_;
    std::vector<std::shared_ptr<Texture>> pages_;
};

}  // namespace engine
