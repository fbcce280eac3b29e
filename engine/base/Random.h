#pragma once

#include <cstdint>

namespace engine {

// A seeded pseudo-random source of uniform integers. The whole sequence is defined here, with
// no standard library engine or distribution (their output differs between C++ libraries), so a
// seed gives the same numbers on every platform's build.
//
// The generator is xoshiro256** (Blackman and Vigna), its state filled from the seed by
// splitmix64. A range is drawn without bias: 64-bit draws below the largest multiple of the
// range's width are reduced by remainder, the rest are drawn again.
class Random {
  public:
    explicit Random(std::uint64_t seed = 0) { this->seed(seed); }

    void seed(std::uint64_t seed);

    // The next raw 64-bit draw.
    std::uint64_t next();

    // A uniform integer in the closed range [low, high]; low when high < low.
    int between(int low, int high);

  private:
    std::uint64_t state_[4];
};

}  // namespace engine
