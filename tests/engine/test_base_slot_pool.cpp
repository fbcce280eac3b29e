#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/base/SlotPool.h"

namespace {

struct Id {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
};

}  // namespace

TEST(SlotPool, HandlesGoStaleWhenTheirValueGoesAndSlotsAreReused) {
    engine::SlotPool<std::string, Id> pool;
    Id a = pool.add("a");
    Id b = pool.add("b");
    EXPECT_EQ(*pool.find(a), "a");
    EXPECT_EQ(pool.take(a), "a");
    EXPECT_EQ(pool.find(a), nullptr);
    EXPECT_EQ(pool.take(a), std::nullopt);
    EXPECT_EQ(pool.find(Id{}), nullptr);  // generation 0 names nothing

    Id c = pool.add("c");
    EXPECT_EQ(c.index, a.index);  // the freed slot, with a new generation
    EXPECT_EQ(pool.find(a), nullptr);
    EXPECT_EQ(*pool.find(c), "c");
    EXPECT_EQ(pool.size(), 2u);

    std::string seen;
    pool.forEach([&](Id id, std::string& v) {
        seen += v;
        if (v == "b") pool.take(id);
    });
    EXPECT_EQ(seen, "cb");
    EXPECT_EQ(pool.find(b), nullptr);
    EXPECT_EQ(pool.size(), 1u);
}

TEST(SlotPool, ATakenValueDiesAfterThePoolIsSettled) {
    // A value whose destruction adds to the pool, as a timer's callback may hold a node whose
    // end schedules or cancels timers.
    struct OnDeath {
        std::function<void()> run;
        ~OnDeath() {
            if (run) run();
        }
        OnDeath(std::function<void()> f) : run(std::move(f)) {}
        OnDeath(OnDeath&& o) noexcept : run(std::move(o.run)) { o.run = nullptr; }
    };
    engine::SlotPool<OnDeath, Id> pool;
    Id added{};
    Id first = pool.add(OnDeath([&] { added = pool.add(OnDeath(nullptr)); }));
    pool.take(first);
    EXPECT_EQ(added.index, first.index);
    EXPECT_NE(added.generation, first.generation);
    EXPECT_NE(pool.find(added), nullptr);
    EXPECT_EQ(pool.find(first), nullptr);
    EXPECT_EQ(pool.size(), 1u);
}
