/*
 * Edges are worked out from origin and size on each call, and a point on any edge counts as
 * inside.
 */
#pragma once

#include "engine/base/Size.h"
#include "engine/base/Vec2.h"

namespace engine {

// An axis-aligned rectangle: origin is its bottom-left corner.
struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}
    constexpr bool operator==(const Rect&) const = default;

    constexpr float minX() const { return origin.x; }
    constexpr float minY() const { return origin.y; }
    constexpr float maxX() const { return origin.x + size.width; }
    constexpr float maxY() const { return origin.y + size.height; }
    // With Rect(0, 0, 10, 10), both (0, 0) and (10, 10) are inside, so rects that share an edge
    // both contain its points.
    constexpr bool contains(Vec2 p) const {
        return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
    }
};

}  // namespace engine
