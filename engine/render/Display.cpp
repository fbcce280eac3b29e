#include "engine/render/Display.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/render/Drawable.h"
#include "engine/render/SdlRenderer.h"

namespace engine {

std::unique_ptr<Display> Display::createHeadless(Size designSize, int screenW, int screenH) {
    if (screenW <= 0 || screenH <= 0 || designSize.width <= 0 || designSize.height <= 0) {
        Log::error("headless display: screen and design sizes must be positive");
        return nullptr;
    }
    std::unique_ptr<Display> d(new Display());
    d->design_ = designSize;
    // ARGB8888 is the software renderer's native order: its blits run several times faster
    // into it than into byte-ordered RGBA.
    d->target_ = SDL_CreateRGBSurfaceWithFormat(0, screenW, screenH, 32, SDL_PIXELFORMAT_ARGB8888);
    if (d->target_) d->sdl_ = SDL_CreateSoftwareRenderer(d->target_);
    if (!d->sdl_) {
        Log::error(std::string("cannot make the headless drawing target: ") + SDL_GetError());
        return nullptr;
    }
    d->renderer_ = std::make_unique<SdlRenderer>(d->sdl_, d->target_->format->format);
    d->updateFit();
    d->drawFrame(nullptr);  // a screenshot before the first frame is black, not transparent
    return d;
}

std::unique_ptr<Display> Display::createWindow(const std::string& title, Size designSize,
                                               int screenW, int screenH, std::string* error) {
    auto fail = [&](const std::string& what) -> std::unique_ptr<Display> {
        if (error) *error = what + ": " + SDL_GetError();
        return nullptr;
    };
    if (screenW <= 0 || screenH <= 0 || designSize.width <= 0 || designSize.height <= 0) {
        if (error) *error = "window: screen and design sizes must be positive";
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return fail("cannot start SDL video (is a display available? try --headless)");
    std::unique_ptr<Display> d(new Display());
    d->videoInit_ = true;
    d->design_ = designSize;

    // Phones have more pixels than most desktops: shrink the window to the usable area.
    int w = screenW, h = screenH;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        double f = std::min({1.0, usable.w / static_cast<double>(screenW),
                             (usable.h - 40) / static_cast<double>(screenH)});
        if (f > 0) {
            w = std::max(1, static_cast<int>(screenW * f));
            h = std::max(1, static_cast<int>(screenH * f));
        }
    }
    d->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w,
                                  h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!d->window_) return fail("cannot open the window");
    d->sdl_ =
        SDL_CreateRenderer(d->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!d->sdl_) d->sdl_ = SDL_CreateRenderer(d->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!d->sdl_) return fail("cannot make a renderer for the window");
    d->renderer_ = std::make_unique<SdlRenderer>(d->sdl_, SDL_GetWindowPixelFormat(d->window_));
    d->updateFit();
    return d;
}

Display::~Display() {
    renderer_.reset();
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (target_) SDL_FreeSurface(target_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Renderer& Display::renderer() {
    return *renderer_;
}

Size Display::outputPixels() const {
    return {static_cast<float>(outW_), static_cast<float>(outH_)};
}

void Display::updateFit() {
    if (target_) {
        outW_ = target_->w;
        outH_ = target_->h;
    } else if (SDL_GetRendererOutputSize(sdl_, &outW_, &outH_) != 0) {
        SDL_GetWindowSize(window_, &outW_, &outH_);
    }
    scale_ = std::min(outW_ / design_.width, outH_ / design_.height);
    offX_ = (outW_ - design_.width * scale_) * 0.5f;
    offY_ = (outH_ - design_.height * scale_) * 0.5f;
}

Rect Display::designViewport() const {
    return {offX_, offY_, design_.width * scale_, design_.height * scale_};
}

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
    SDL_RenderFlush(sdl_);
}

void Display::render(const std::shared_ptr<const Drawable>& frame) {
    updateFit();
    lastFrame_ = frame;
    drawFrame(frame.get());
    renderer_->endFrame();
    if (window_) SDL_RenderPresent(sdl_);
}

SDL_Surface* Display::capture() {
    if (target_) return SDL_ConvertSurfaceFormat(target_, SDL_PIXELFORMAT_RGBA32, 0);
    // A presented back buffer is undefined: draw the same frame again and read it before
    // anything is shown.
    auto frame = lastFrame_.lock();
    drawFrame(frame.get());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, outW_, outH_, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    if (SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) != 0) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    return s;
}

bool Display::saveScreenshot(const std::string& path) {
    SDL_Surface* s = capture();
    if (!s) {
        Log::error("cannot read the frame for the screenshot " + path + ": " + SDL_GetError());
        return false;
    }
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    if (!ok)
        Log::error("cannot write the screenshot " + path +
                   " (is the folder there and writable?): " + IMG_GetError());
    return ok;
}

std::optional<Color4B> Display::readPixel(int x, int y) {
    if (x < 0 || y < 0 || x >= outW_ || y >= outH_) return std::nullopt;
    SDL_Surface* s = target_ ? target_ : capture();
    if (!s) return std::nullopt;
    Uint32 pixel;
    std::memcpy(&pixel, static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4, 4);
    Color4B c;
    SDL_GetRGBA(pixel, s->format, &c.r, &c.g, &c.b, &c.a);
    if (s != target_) SDL_FreeSurface(s);
    return c;
}

Vec2 Display::windowToDesign(float windowX, float windowY) const {
    // Window coordinates are points; the fit is in output pixels (they differ on HiDPI).
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    float fx = ww > 0 ? static_cast<float>(outW_) / ww : 1;
    float fy = wh > 0 ? static_cast<float>(outH_) / wh : 1;
    return screenToDesign({windowX * fx, windowY * fy});
}

DisplayEvents Display::pollEvents() {
    DisplayEvents events;
    if (!window_) return events;
    updateFit();
    bool& open = events.open;
    auto add = [&](TouchPhase phase, Vec2 design) { events.touches.push_back({phase, design}); };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: open = false; break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) updateFit();
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                    break;
                if (mouseDown_ || finger_ >= 0) break;
                mouseDown_ = true;
                add(TouchPhase::Began,
                    windowToDesign(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
                add(TouchPhase::Moved,
                    windowToDesign(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
                    !mouseDown_)
                    break;
                mouseDown_ = false;
                add(TouchPhase::Ended,
                    windowToDesign(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // Single touch: the first finger down is the touch until it lifts.
                long long id = static_cast<long long>(e.tfinger.fingerId);
                TouchPhase phase = TouchPhase::Moved;
                if (e.type == SDL_FINGERDOWN) {
                    if (finger_ >= 0 || mouseDown_) break;
                    finger_ = id;
                    phase = TouchPhase::Began;
                } else {
                    if (id != finger_) break;
                    if (e.type == SDL_FINGERUP) {
                        finger_ = -1;
                        phase = TouchPhase::Ended;
                    }
                }
                // Finger positions are fractions of the window.
                add(phase, screenToDesign({e.tfinger.x * outW_, e.tfinger.y * outH_}));
                break;
            }
            default: break;
        }
    }
    return events;
}

}  // namespace engine
