#pragma once

#include <functional>

#include "engine/base/TouchEvent.h"
#include "engine/base/Vec2.h"

namespace engine {

// One touch, in design coordinates.
struct Touch {
    TouchPhase phase = TouchPhase::Began;
    Vec2 location;
    Vec2 startLocation;
};

// A node's touch handler. Answering true to began claims the touch: the claiming listener gets
// the later phases, and a swallowing one hides the touch from the nodes below it.
struct TouchListener {
    std::function<bool(const Touch&)> onBegan;
    std::function<void(const Touch&)> onMoved;
    std::function<void(const Touch&)> onEnded;
    std::function<void(const Touch&)> onCancelled;
    bool swallow = true;
};

}  // namespace engine
