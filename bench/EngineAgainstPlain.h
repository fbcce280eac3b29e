#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/render/Display.h"
#include "engine/render/SdlRenderer.h"

// Times an engine frame and a plain SDL frame alternately in one run, so that both meet the same
// machine load; the benchmark's own time is the engine's. Counters: engine_us, plain_sdl_us and
// their ratio.
template <class EngineFrame, class PlainFrame>
void timeEngineAgainstPlain(benchmark::State& state, EngineFrame engine, PlainFrame plain) {
    using Clock = std::chrono::steady_clock;
    double engineSeconds = 0, plainSeconds = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        engine();
        auto t1 = Clock::now();
        plain();
        auto t2 = Clock::now();
        double e = std::chrono::duration<double>(t1 - t0).count();
        engineSeconds += e;
        plainSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(e);
    }
    double n = static_cast<double>(state.iterations());
    state.counters["engine_us"] = engineSeconds / n * 1e6;
    state.counters["plain_sdl_us"] = plainSeconds / n * 1e6;
    state.counters["ratio"] = plainSeconds > 0 ? engineSeconds / plainSeconds : 0;
}

// The display's cache of tinted copies, as counters: its size and how many copies it holds.
inline void countTintCache(benchmark::State& state, engine::Display& display) {
    auto& renderer = static_cast<engine::SdlRenderer&>(display.renderer());
    state.counters["tint_cache_KiB"] = static_cast<double>(renderer.tintCacheBytes()) / 1024;
    state.counters["tint_copies"] = static_cast<double>(renderer.tintCacheCopies());
}
