/*
 * Checks the seeded generator in three ways: its sequence is fixed by the seed, between keeps to
 * its bounds, and a small range comes out evenly. Every generator here has a fixed seed, so a run
 * gives the same result each time.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>

#include "engine/base/Random.h"

namespace {

// The sequence is ours and must be the same on every build: these are its first draws.
TEST(Random, ASeedGivesTheSameSequenceOnEveryBuild) {
    engine::Random r(0);
    std::array<std::uint64_t, 3> first{r.next(), r.next(), r.next()};
    EXPECT_EQ(first, (std::array<std::uint64_t, 3>{0x99ec5f36cb75f2b4ULL, 0xbf6e1f784956452aULL,
                                                   0x1a5f849d4933e6e0ULL}));

    engine::Random a(20261226), b(20261226);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(a.between(-7, 7), b.between(-7, 7));
    // Seeding again in the middle of a sequence must leave both generators in the same state.
    a.seed(5);
    b.seed(5);
    EXPECT_EQ(a.next(), b.next());
}

TEST(Random, BetweenStaysInItsRangeAndReachesEveryValue) {
    struct Case {
        int low, high;
    } cases[] = {{0, 0}, {1, 2}, {-3, 3}, {0, 9}, {1, 6}, {INT32_MIN, INT32_MAX}, {5, 4}};
    engine::Random r(42);
    for (auto c : cases) {
        std::map<int, int> seen;
        for (int i = 0; i < 2000; ++i) {
            int v = r.between(c.low, c.high);
            // A reversed range such as 5..4 gives its low end each time.
            if (c.high < c.low) {
                ASSERT_EQ(v, c.low);
                continue;
            }
            ASSERT_GE(v, c.low);
            ASSERT_LE(v, c.high);
            ++seen[v];
        }
        // Coverage is checked for ranges of up to ten values, which 2000 draws can fill. The
        // subtraction is done in long long because INT32_MAX - INT32_MIN does not fit an int.
        if (c.high >= c.low && static_cast<long long>(c.high) - c.low < 10)
            EXPECT_EQ(static_cast<long long>(seen.size()),
                      static_cast<long long>(c.high) - c.low + 1)
                << c.low << ".." << c.high;
    }
}

TEST(Random, SmallRangesComeOutEvenly) {
    engine::Random r(7);
    std::array<int, 6> counts{};
    const int draws = 60000;
    for (int i = 0; i < draws; ++i) ++counts[r.between(1, 6) - 1];
    // 10000 draws are expected for each value, give or take 500.
    for (int c : counts) EXPECT_NEAR(c, draws / 6, draws / 6 / 20);  // within 5 %
}

}  // namespace
