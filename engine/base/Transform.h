#pragma once

#include "engine/base/Vec2.h"

namespace engine {

// A scale followed by a translation: the only transforms nodes use.
struct Transform {
    float sx = 1;
    float sy = 1;
    float tx = 0;
    float ty = 0;

    constexpr Vec2 apply(Vec2 p) const { return {sx * p.x + tx, sy * p.y + ty}; }
    // This transform applied after `inner`.
    constexpr Transform operator*(const Transform& inner) const {
        return {sx * inner.sx, sy * inner.sy, sx * inner.tx + tx, sy * inner.ty + ty};
    }
    constexpr Vec2 applyInverse(Vec2 p) const {
        return {sx != 0 ? (p.x - tx) / sx : 0, sy != 0 ? (p.y - ty) / sy : 0};
    }
};

}  // namespace engine
