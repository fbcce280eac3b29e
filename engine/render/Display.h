#pragma once

#include <cstdint>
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

// Where frames go: a desktop window or an off-screen software target of the screen's size, the
// two back ends chosen once at start-up. The design area is fitted into the output keeping its
// aspect ratio, centred, with black bars.
class Display {
  public:
    // An off-screen target of screenW × screenH pixels; nullptr (after an error line) on failure.
    static std::unique_ptr<Display> createHeadless(Size designSize, int screenW, int screenH);
    // A resizable window, shrunk to fit the desktop if the screen size is larger; nullptr and
    // the reason in `error` on failure.
    static std::unique_ptr<Display> createWindow(const std::string& title, Size designSize,
                                                 int screenW, int screenH, std::string* error);
    virtual ~Display();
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
    virtual DisplayEvents pollEvents() = 0;

    virtual bool isHeadless() const = 0;
    Renderer& renderer();
    Size outputPixels() const;
    Size designSize() const { return design_; }
    // The output pixels covered by the design area (top-left origin).
    Rect designViewport() const;
    // Design coordinates (y up) to output pixels (y down).
    Transform designToPixels() const;
    Vec2 screenToDesign(Vec2 pixels) const;

  protected:
    // The pixels of the last frame, to read; freed at the end when they are a copy.
    using FramePixels = std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)>;

    explicit Display(Size designSize);
    // Takes the SDL renderer the frames are drawn with (destroyed by detach) and fits the design
    // area into the output. `targetFormat` is the SDL pixel format drawn into.
    void attach(SDL_Renderer* sdl, std::uint32_t targetFormat);
    // Destroys the renderer; a back end calls it before it frees what the renderer draws into.
    void detach();
    void updateFit();
    // Clears the output and draws the frame, or nothing, into the design area.
    void drawFrame(const Drawable* frame);
    SDL_Renderer* sdl() const { return sdl_; }
    int outputWidth() const { return outW_; }
    int outputHeight() const { return outH_; }
    std::shared_ptr<const Drawable> lastFrame() const { return lastFrame_.lock(); }

    // The output's size in pixels.
    virtual void measureOutput(int& width, int& height) const = 0;
    // Shows a drawn frame.
    virtual void present() = 0;
    // The last frame's pixels; nullptr when they cannot be read.
    virtual FramePixels capture() = 0;

  private:
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
    Size design_;
    int outW_ = 0;
    int outH_ = 0;
    float scale_ = 1;
    float offX_ = 0;
    float offY_ = 0;
    std::weak_ptr<const Drawable> lastFrame_;
};

}  // namespace engine
