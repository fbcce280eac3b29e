#pragma once

#include <memory>
#include <string>

#include "engine/base/PathResolver.h"

namespace engine {

class Texture;

// Draws text once into an image with a system font (SystemFonts): white glyphs on clear pixels,
// a line for each '\n'. The font covers Chinese where the text holds any.
class TextRasterizer {
  public:
    // nullptr (after an error line) when no font is found or the text cannot be drawn.
    static std::shared_ptr<Texture> rasterize(const std::string& utf8, const std::string& fontName,
                                              float size, const PathResolver& resolve = {});
};

}  // namespace engine
