#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "engine/scene/Touch.h"

namespace engine {
class Label;
namespace ui {
class Widget;
}
}  // namespace engine

// What the game's screens share: the layout file for a screen size, the diamond counter, the
// shake of their icons and the forwarding of touches by phase name.
class ScreenLayout {
  public:
    // "iph4" for a design height of 960 or 1920, "ipad" for 1024 or 2048, else "iph5".
    static std::string variant(float designHeight);
    // "<prefix>_<variant>.json", e.g. "mainLy_iph5.json".
    static std::string file(const std::string& prefix, float designHeight);
    // The secondary scenes choose by the screen's pixel height: "mainLy2.json" for 960 or 1920,
    // "mainLy3.json" for 1024 or 2048, else "mainLy1.json".
    static std::string secondaryFile(int screenPixelHeight);

    // The widget tree of a layout file; when it cannot be loaded, an error line naming the screen
    // and the file, and nothing.
    static std::shared_ptr<engine::ui::Widget> load(const std::string& file,
                                                    const std::string& screen);

    // The scale of the diamond count by its value when built: 0.4 below 100, 0.35 below 1000,
    // 0.3 from there.
    static float countScale(int count);
    // The counter in the top-right corner of a frame w x h: a label "x" and the count, both black
    // bitmap-font labels anchored at their left middle, at z-order 1. Returns the count label.
    static std::shared_ptr<engine::Label> addDiamondCounter(engine::Node& parent, float w, float h,
                                                            int count);

    // One shake of up to three icons, the n-th starting 0.5 s after the one before: eight moves
    // of 0.03 s that bring each back where it started.
    static void shakeIcons(const std::vector<engine::Node*>& icons);

    // A swallowing single-touch listener that hands each phase by its name ("began", "moved",
    // "ended") and position to `onTouch`; the answer to "began" claims the touch.
    static engine::TouchListener forwardTouches(
        std::function<bool(const std::string&, float, float)> onTouch);
};
