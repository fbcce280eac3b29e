// One engine frame of an idle tree: 1,000 nodes, 1,000 running actions and 100 timers, no drawing.
#include <benchmark/benchmark.h>

#include "engine/action/MoveBy.h"
#include "engine/action/RepeatForever.h"
#include "engine/action/Sequence.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"

static void BM_IdleTreeFrame(benchmark::State& state) {
    engine::Director director;
    auto scene = engine::Scene::create();
    director.runWithScene(scene);
    director.frame(1.0 / 60);
    // Ten branches of a hundred nodes, as a path container holds its tiles.
    for (int b = 0; b < 10; ++b) {
        auto branch = engine::Node::create();
        scene->addChild(branch, b);
        for (int i = 0; i < 100; ++i) {
            auto node = engine::Node::create();
            node->setPosition(static_cast<float>(i), static_cast<float>(b));
            branch->addChild(node, -i);
            node->runAction(engine::RepeatForever::create(engine::Sequence::create(
                {engine::MoveBy::create(0.8, {0, 10}), engine::MoveBy::create(0.8, {0, -10})})));
        }
    }
    long ticks = 0;
    for (int t = 0; t < 100; ++t)
        director.scheduler().schedule([&](float) { ++ticks; }, t % 2 ? 0 : 0.5);
    for (auto _ : state) director.frame(1.0 / 60);
    benchmark::DoNotOptimize(ticks);
    // How many such frames fit into one 16.7 ms frame budget.
    state.counters["frames_per_budget"] = benchmark::Counter(
        static_cast<double>(state.iterations()) / 60, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_IdleTreeFrame)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
