/*
 * Pairs a float width and height, both zero by default and compared exactly, without tolerance.
 */
#pragma once

namespace engine {

struct Size {
    float width = 0;
    float height = 0;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(const Size&) const = default;
};

}  // namespace engine
