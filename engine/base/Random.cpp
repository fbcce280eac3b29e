#include "engine/base/Random.h"

namespace engine {
namespace {

std::uint64_t rotateLeft(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

std::uint64_t splitMix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

}  // namespace

void Random::seed(std::uint64_t seed) {
    // splitmix64 never yields an all-zero state from four consecutive outputs.
    for (auto& word : state_) word = splitMix64(seed);
}

std::uint64_t Random::next() {
    const std::uint64_t result = rotateLeft(state_[1] * 5, 7) * 9;
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = rotateLeft(state_[3], 45);
    return result;
}

int Random::between(int low, int high) {
    if (high <= low) return low;
    const std::uint64_t width = static_cast<std::uint64_t>(static_cast<std::int64_t>(high) -
                                                           static_cast<std::int64_t>(low)) +
                                1;
    // The largest multiple of width that fits in 2^64: draws at or above it would favour the
    // low remainders.
    const std::uint64_t limit = UINT64_MAX - (UINT64_MAX % width + 1) % width;
    std::uint64_t draw;
    do draw = next();
    while (draw > limit);
    return static_cast<int>(static_cast<std::int64_t>(low) +
                            static_cast<std::int64_t>(draw % width));
}

}  // namespace engine
