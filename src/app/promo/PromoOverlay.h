#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/TimerHandle.h"

namespace engine {
class LayerColor;
class Node;
}  // namespace engine

// The promotion as a modal overlay over the running scene: the scene and the timers freeze, a
// dark layer fades in, then the image comes with a "no" and a "yes" button. What the player
// answers goes back through onAnswer; the client decides what follows.
class PromoOverlay {
  public:
    struct Hooks {
        std::function<void()> onShowing;         // the image passed its check and goes up
        std::function<void(bool yes)> onAnswer;  // a tap on the image or a button
    };

    explicit PromoOverlay(Hooks hooks);
    ~PromoOverlay();
    PromoOverlay(const PromoOverlay&) = delete;
    PromoOverlay& operator=(const PromoOverlay&) = delete;

    // Shows the cached image at path; waits for a pending scene replacement first.
    void show(const std::string& path);
    // Fades the overlay out, then closes it; only while it is up.
    void fadeOut();
    // Takes the overlay down at once, and lets the scene, its timers and the adverts go on.
    void close();

    static void pause(engine::Node& node);
    static void resume(engine::Node& node);

    // The dark layer while the overlay is up.
    std::shared_ptr<engine::LayerColor>& layer() { return layer_; }
    // The timer that waits out a scene replacement.
    std::optional<engine::TimerHandle>& waitForReplace() { return waitForReplace_; }

  private:
    void showImage(const std::string& path);

    Hooks hooks_;
    std::shared_ptr<engine::LayerColor> layer_;
    std::optional<engine::TimerHandle> waitForReplace_;
    std::vector<engine::TimerHandle> pausedTimers_;
};
