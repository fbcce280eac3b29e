#pragma once

#include <cstdint>
#include <random>

namespace engine {

// A seeded pseudo-random source of uniform integers.
class Random {
public:
    explicit Random(std::uint64_t seed = 0) : engine_(seed) {}

    void seed(std::uint64_t seed) { engine_.seed(seed); }

    // A uniform integer in the closed range [low, high].
    int between(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(engine_);
    }

private:
    std::mt19937_64 engine_;
};

}  // namespace engine
