/*
 * Fits a fixed design area into an output of any size, and draws frames, saves screenshots and
 * reads pixels through an SDL renderer supplied by a back end. The back end calls attach once its
 * target exists and detach before freeing it. One scale and offset pair, set by updateFit, serves
 * the clip rectangle, the drawing transform and its inverse, so points map back to where things
 * were drawn.
 */
#include "engine/render/Display.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/render/Drawable.h"
#include "engine/render/HeadlessDisplay.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/WindowDisplay.h"

namespace engine {

std::unique_ptr<Display> Display::createHeadless(Size designSize, int screenW, int screenH) {
    return HeadlessDisplay::create(designSize, screenW, screenH);
}

std::unique_ptr<Display> Display::createWindow(const std::string& title, Size designSize,
                                               int screenW, int screenH, std::string* error) {
    return WindowDisplay::create(title, designSize, screenW, screenH, error);
}

Display::Display(Size designSize) : design_(designSize) {}

// This runs after the back end's own destructor, when the drawing target may be gone. A back end
// that frees its target must therefore have called detach already, which leaves nothing to do
// here.
Display::~Display() {
    detach();
}

void Display::attach(SDL_Renderer* sdl, std::uint32_t targetFormat) {
    sdl_ = sdl;
    renderer_ = std::make_unique<SdlRenderer>(sdl_, targetFormat);
    // This calls the virtual measureOutput, so attach cannot run from Display's constructor, and
    // the back end's target must be ready.
    updateFit();
}

void Display::detach() {
    // The wrapper goes before the SDL renderer it was built on. Clearing both pointers makes a
    // second call harmless.
    renderer_.reset();
    if (sdl_) SDL_DestroyRenderer(sdl_);
    sdl_ = nullptr;
}

Renderer& Display::renderer() {
    return *renderer_;
}

Size Display::outputPixels() const {
    return {static_cast<float>(outW_), static_cast<float>(outH_)};
}

void Display::updateFit() {
    measureOutput(outW_, outH_);
    // The smaller ratio lets the whole design area fit. A 480 x 320 design in 1280 x 720 pixels
    // has ratios 2.67 and 2.25; at 2.25 it is 1080 x 720, with bars of 100 pixels left and right.
    scale_ = std::min(outW_ / design_.width, outH_ / design_.height);
    offX_ = (outW_ - design_.width * scale_) * 0.5f;
    offY_ = (outH_ - design_.height * scale_) * 0.5f;
}

Rect Display::designViewport() const {
    return {offX_, offY_, design_.width * scale_, design_.height * scale_};
}

// The negative y scale turns y up into y down, so the offset is the viewport's bottom edge. In a
// 720-pixel-high output filled by a design 320 high, y 0 maps to 720 and y 320 to 0.
Transform Display::designToPixels() const {
    return {scale_, -scale_, offX_, offY_ + design_.height * scale_};
}

Vec2 Display::screenToDesign(Vec2 pixels) const {
    return designToPixels().applyInverse(pixels);
}

void Display::drawFrame(const Drawable* frame) {
    SDL_RenderSetClipRect(sdl_, nullptr);
    SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 255);
    SDL_RenderClear(sdl_);
    if (frame) {
        // Nothing drawn may reach the bars.
        Rect v = designViewport();
        SDL_Rect clip{static_cast<int>(std::lround(v.origin.x)),
                      static_cast<int>(std::lround(v.origin.y)),
                      static_cast<int>(std::lround(v.size.width)),
                      static_cast<int>(std::lround(v.size.height))};
        SDL_RenderSetClipRect(sdl_, &clip);
        frame->visit(*renderer_, designToPixels());
        SDL_RenderSetClipRect(sdl_, nullptr);
    }
    // SDL queues draw calls; without the flush, a capture from the target's surface could miss
    // part of the frame.
    SDL_RenderFlush(sdl_);
}

void Display::render(const std::shared_ptr<const Drawable>& frame) {
    updateFit();
    // Only a weak reference is kept, so the display does not keep a scene alive; lastFrame gives
    // null once its owners let go.
    lastFrame_ = frame;
    drawFrame(frame.get());
    renderer_->endFrame();
    present();
}

bool Display::saveScreenshot(const std::string& path) {
    FramePixels frame = capture();
    // The PNG is written from byte-ordered RGBA whatever order the output keeps.
    if (frame && frame->format->format != SDL_PIXELFORMAT_RGBA32)
        frame = FramePixels(SDL_ConvertSurfaceFormat(frame.get(), SDL_PIXELFORMAT_RGBA32, 0),
                            SDL_FreeSurface);
    if (!frame) {
        Log::error("cannot read the frame for the screenshot " + path + ": " + SDL_GetError());
        return false;
    }
    bool ok = IMG_SavePNG(frame.get(), path.c_str()) == 0;
    if (!ok)
        Log::error("cannot write the screenshot " + path +
                   " (is the folder there and writable?): " + IMG_GetError());
    return ok;
}

std::optional<Color4B> Display::readPixel(int x, int y) {
    if (x < 0 || y < 0 || x >= outW_ || y >= outH_) return std::nullopt;
    FramePixels s = capture();
    if (!s) return std::nullopt;
    Uint32 pixel;
    // Rows are pitch bytes apart, which can be more than width * 4. The step of 4 needs capture to
    // return a 32-bit format; SDL_GetRGBA then sorts out the channel order.
    std::memcpy(&pixel, static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4, 4);
    Color4B c;
    SDL_GetRGBA(pixel, s->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

}  // namespace engine
