#pragma once

#include <memory>

#include "engine/render/Display.h"

namespace engine {

// The display without a window: frames are drawn by SDL's software renderer into a surface of
// the screen's size, where screenshots and pixel reads find them. It takes no input.
class HeadlessDisplay : public Display {
  public:
    // nullptr (after an error line) when a size is not positive or the target cannot be made.
    static std::unique_ptr<Display> create(Size designSize, int screenW, int screenH);
    ~HeadlessDisplay() override;

    DisplayEvents pollEvents() override { return {}; }
    bool isHeadless() const override { return true; }

  protected:
    void measureOutput(int& width, int& height) const override;
    void present() override {}
    FramePixels capture() override;

  private:
    explicit HeadlessDisplay(Size designSize) : Display(designSize) {}

    SDL_Surface* target_ = nullptr;
};

}  // namespace engine
