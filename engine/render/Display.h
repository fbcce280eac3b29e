#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Rect.h"
#include "engine/base/Size.h"
#include "engine/base/TouchEvent.h"
#include "engine/base/Transform.h"
#include "engine/base/Vec2.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;

namespace engine {

class Drawable;
class Renderer;
class SdlRenderer;

// What pollEvents gathered: the touches in design coordinates, and whether the window stays open.
struct DisplayEvents {
    bool open = true;
    std::vector<TouchEvent> touches;
};

// Where frames go: a desktop window or an off-screen software target of the screen's size. The
// design area is fitted into the output keeping its aspect ratio, centred, with black bars.
class Display {
  public:
    // An off-screen target of screenW × screenH pixels; nullptr (after an error line) on failure.
    static std::unique_ptr<Display> createHeadless(Size designSize, int screenW, int screenH);
    // A resizable window, shrunk to fit the desktop if the screen size is larger; nullptr and
    // the reason in `error` on failure.
    static std::unique_ptr<Display> createWindow(const std::string& title, Size designSize,
                                                 int screenW, int screenH, std::string* error);
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // Clears to black, draws the frame (a scene) into the design area and shows it.
    void render(const std::shared_ptr<const Drawable>& frame);
    // A PNG of the last rendered frame at the output's pixel size.
    [[nodiscard]] bool saveScreenshot(const std::string& path);
    // The colour of an output pixel of the last frame (top-left origin); nullopt outside.
    std::optional<Color4B> readPixel(int x, int y);

    // Mouse and finger input as touches; not open once the window is asked to close.
    // Headless: nothing, and open.
    DisplayEvents pollEvents();

    bool isHeadless() const { return window_ == nullptr; }
    Renderer& renderer();
    Size outputPixels() const;
    Size designSize() const { return design_; }
    // The output pixels covered by the design area (top-left origin).
    Rect designViewport() const;
    // Design coordinates (y up) to output pixels (y down).
    Transform designToPixels() const;
    Vec2 screenToDesign(Vec2 pixels) const;

  private:
    Display() = default;
    void updateFit();
    void drawFrame(const Drawable* frame);
    // A copy of the last frame in RGBA32; the caller frees it.
    SDL_Surface* capture();
    // A point in window coordinates in design coordinates.
    Vec2 windowToDesign(float windowX, float windowY) const;

    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    SDL_Surface* target_ = nullptr;  // headless only
    std::unique_ptr<SdlRenderer> renderer_;
    Size design_;
    int outW_ = 0;
    int outH_ = 0;
    float scale_ = 1;
    float offX_ = 0;
    float offY_ = 0;
    std::weak_ptr<const Drawable> lastFrame_;
    bool mouseDown_ = false;
    long long finger_ = -1;
    bool videoInit_ = false;
};

}  // namespace engine
