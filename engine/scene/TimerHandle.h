#pragma once

#include <cstdint>

namespace engine {

// Names one timer. It carries a generation, so a handle of a timer that has gone stays harmless.
struct TimerHandle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 never names a timer

    constexpr bool valid() const { return generation != 0; }
    constexpr bool operator==(const TimerHandle&) const = default;
};

}  // namespace engine
