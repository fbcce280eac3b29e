/*
 * Opens an SDL window with a renderer and turns its events into a close flag and the phases of one
 * touch. create starts the video subsystem, then makes the window, then the renderer, and hands
 * that to attach; if a step fails, the half-built object is destroyed and its destructor undoes
 * what was done. Mouse and finger share one touch: while mouseDown_ or finger_ marks it as taken,
 * a new press of either kind is ignored. Positions are brought into output pixels before they are
 * mapped to the design space.
 */
#include "engine/render/WindowDisplay.h"

#include <SDL.h>

#include <algorithm>

namespace engine {

std::unique_ptr<Display> WindowDisplay::create(const std::string& title, Size designSize,
                                               int screenW, int screenH, std::string* error) {
    // The SDL error is read while the return value is built, before the partial display is
    // destroyed and its clean-up calls could replace the message.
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
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<WindowDisplay> d(new WindowDisplay(designSize));
    // Set only after the start succeeded, so that the destructor's quit balances this very init.
    d->videoInit_ = true;

    // Phones have more pixels than most desktops: shrink the window to the usable area.
    int w = screenW, h = screenH;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        // One factor for both sides keeps the aspect ratio, and the 1.0 prevents enlarging. A
        // 1000x2000 screen in a usable area of 1920x1040 gives min(1, 1.92, 1000/2000) = 0.5,
        // hence a 500x1000 window.
        double f = std::min({1.0, usable.w / static_cast<double>(screenW),
                             (usable.h - 40) / static_cast<double>(screenH)});
        // A usable height of 40 or less makes the factor zero or negative; the requested size is
        // then kept.
        if (f > 0) {
            w = std::max(1, static_cast<int>(screenW * f));
            h = std::max(1, static_cast<int>(screenH * f));
        }
    }
    d->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w,
                                  h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!d->window_) return fail("cannot open the window");
    SDL_Renderer* sdl =
        SDL_CreateRenderer(d->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    // Without an accelerated renderer the window still works through SDL's software one.
    if (!sdl) sdl = SDL_CreateRenderer(d->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!sdl) return fail("cannot make a renderer for the window");
    d->attach(sdl, SDL_GetWindowPixelFormat(d->window_));
    return d;
}

WindowDisplay::~WindowDisplay() {
    // Reverses the order of create: the renderer's side is detached while its window still exists,
    // and video stops last.
    detach();
    if (window_) SDL_DestroyWindow(window_);
    if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void WindowDisplay::measureOutput(int& width, int& height) const {
    // If the renderer cannot tell its size, the window's size in points stands in, which may be
    // smaller than the pixel size on HiDPI.
    if (SDL_GetRendererOutputSize(sdl(), &width, &height) != 0)
        SDL_GetWindowSize(window_, &width, &height);
}

void WindowDisplay::present() {
    SDL_RenderPresent(sdl());
}

Display::FramePixels WindowDisplay::capture() {
    // A presented back buffer is undefined: draw the same frame again and read it before
    // anything is shown.
    drawFrame(lastFrame().get());
    FramePixels s(SDL_CreateRGBSurfaceWithFormat(0, outputWidth(), outputHeight(), 32,
                                                 SDL_PIXELFORMAT_RGBA32),
                  SDL_FreeSurface);
    if (!s) return s;
    // A failed read gives null instead of a surface without the frame in it.
    if (SDL_RenderReadPixels(sdl(), nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) != 0)
        s.reset();
    return s;
}

Vec2 WindowDisplay::windowToDesign(float windowX, float windowY) const {
    // Window coordinates are points; the fit is in output pixels (they differ on HiDPI).
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    // With a window 800 points wide and an output of 1600 pixels, fx is 2 and x = 100 becomes 200.
    // A window without extent gets the factor 1 instead of a division by zero.
    float fx = ww > 0 ? static_cast<float>(outputWidth()) / ww : 1;
    float fy = wh > 0 ? static_cast<float>(outputHeight()) / wh : 1;
    return screenToDesign({windowX * fx, windowY * fy});
}

DisplayEvents WindowDisplay::pollEvents() {
    DisplayEvents events;
    // Refreshed before the queue is read and again at each size change in it, so that touches
    // later in the batch use the new fit.
    updateFit();
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e, events);
    return events;
}

void WindowDisplay::handle(const SDL_Event& e, DisplayEvents& events) {
    auto add = [&](TouchPhase phase, Vec2 design) { events.touches.push_back({phase, design}); };
    switch (e.type) {
        case SDL_QUIT: events.open = false; break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) events.open = false;
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) updateFit();
            break;
        case SDL_MOUSEBUTTONDOWN:
            // SDL also reports touches as mouse events under this id; taking them would count a
            // finger twice.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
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
            // A release counts only if its press was accepted, so no Ended comes without a Began.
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
                // Drops the moves and lifts of other fingers, including one that landed while the
                // touch was taken and so was not recorded.
                if (id != finger_) break;
                if (e.type == SDL_FINGERUP) {
                    // Frees the touch for the next press; the Ended position still comes from this
                    // event.
                    finger_ = -1;
                    phase = TouchPhase::Ended;
                }
            }
            // Finger positions are fractions of the window.
            add(phase, screenToDesign({e.tfinger.x * outputWidth(), e.tfinger.y * outputHeight()}));
            break;
        }
        default: break;
    }
}

}  // namespace engine
