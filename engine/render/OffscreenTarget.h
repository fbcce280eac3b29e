#pragma once

#include <memory>
#include <string>

#include "engine/base/Color.h"
#include "engine/base/Transform.h"

struct SDL_Renderer;

namespace engine {

class Drawable;
class SdlRenderer;
class Texture;

// An RGBA image in memory that is drawn into with the same software renderer as the headless
// display, so it works with or without a window. Its texture shows what was drawn.
class OffscreenTarget {
  public:
    // nullptr (after an error line) when the image or its renderer cannot be made.
    static std::unique_ptr<OffscreenTarget> create(int widthPx, int heightPx);
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    int width() const;
    int height() const;
    const std::shared_ptr<Texture>& texture() const { return texture_; }

    void clear(Color4B color);
    // Draws with `toPixels` mapping the drawable's parent frame to the image (y down).
    void draw(const Drawable& drawable, const Transform& toPixels);
    // The colour of a pixel (top-left origin); clear black outside.
    Color4B readPixel(int x, int y) const;
    // A PNG, or a JPG laid on black (JPG has no alpha), at a full path. Returns whether the file
    // was written; a failure is logged.
    [[nodiscard]] bool save(const std::string& path, bool jpg) const;

  private:
    OffscreenTarget() = default;

    std::shared_ptr<Texture> texture_;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
};

}  // namespace engine
