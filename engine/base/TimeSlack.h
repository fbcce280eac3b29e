#pragma once

namespace engine {

// Sums of 1/60 s frames fall a hair short of round durations and intervals: an action ends, and
// a timer is due, this much early.
inline constexpr double kTimeSlack = 1e-9;

}  // namespace engine
