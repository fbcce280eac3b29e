#pragma once

#include <memory>
#include <string>

#include "engine/render/Display.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

// The display in a desktop window, drawn by SDL's accelerated renderer where there is one.
// Mouse and finger input come out of pollEvents as the single touch.
class WindowDisplay : public Display {
  public:
    // nullptr and the reason in `error` on failure.
    static std::unique_ptr<Display> create(const std::string& title, Size designSize, int screenW,
                                           int screenH, std::string* error);
    ~WindowDisplay() override;

    DisplayEvents pollEvents() override;
    bool isHeadless() const override { return false; }

  protected:
    void measureOutput(int& width, int& height) const override;
    void present() override;
    FramePixels capture() override;

  private:
    explicit WindowDisplay(Size designSize) : Display(designSize) {}
    // One event into `events`: a close, a resize, or a phase of the touch.
    void handle(const SDL_Event& e, DisplayEvents& events);
    // A point in window coordinates in design coordinates.
    Vec2 windowToDesign(float windowX, float windowY) const;

    SDL_Window* window_ = nullptr;
    bool videoInit_ = false;
    bool mouseDown_ = false;
    long long finger_ = -1;
};

}  // namespace engine
