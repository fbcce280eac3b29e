#pragma once

#include "engine/base/Vec2.h"

namespace engine {

enum class TouchPhase { Began, Moved, Ended, Cancelled };

// A phase of the single touch at a point in design coordinates, as input delivers it.
struct TouchEvent {
    TouchPhase phase = TouchPhase::Began;
    Vec2 location;
};

}  // namespace engine
