#include "engine/render/HeadlessDisplay.h"

#include <SDL.h>

#include "engine/base/Log.h"

namespace engine {

std::unique_ptr<Display> HeadlessDisplay::create(Size designSize, int screenW, int screenH) {
    if (screenW <= 0 || screenH <= 0 || designSize.width <= 0 || designSize.height <= 0) {
        Log::error("headless display: screen and design sizes must be positive");
        return nullptr;
    }
    std::unique_ptr<HeadlessDisplay> d(new HeadlessDisplay(designSize));
    // ARGB8888 is the software renderer's native order: its blits run several times faster
    // into it than into byte-ordered RGBA.
    d->target_ = SDL_CreateRGBSurfaceWithFormat(0, screenW, screenH, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = d->target_ ? SDL_CreateSoftwareRenderer(d->target_) : nullptr;
    if (!sdl) {
        Log::error(std::string("cannot make the headless drawing target: ") + SDL_GetError());
        return nullptr;
    }
    d->attach(sdl, d->target_->format->format);
    d->drawFrame(nullptr);  // a screenshot before the first frame is black, not transparent
    return d;
}

HeadlessDisplay::~HeadlessDisplay() {
    detach();
    if (target_) SDL_FreeSurface(target_);
}

void HeadlessDisplay::measureOutput(int& width, int& height) const {
    width = target_->w;
    height = target_->h;
}

Display::FramePixels HeadlessDisplay::capture() {
    // The target holds the frame itself.
    return FramePixels(target_, [](SDL_Surface*) {});
}

}  // namespace engine
