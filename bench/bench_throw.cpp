// An exception thrown ten calls deep and caught: the price of noting the stack at every throw
// (the stack walk alone is measured beside it), against a frame's 16.7 ms.
#include <benchmark/benchmark.h>
#include <execinfo.h>

#include <stdexcept>

namespace {

[[gnu::noinline]] int deep(int depth) {
    if (depth == 0) throw std::invalid_argument("not a number");
    return deep(depth - 1) + 1;
}

[[gnu::noinline]] int walk(int depth) {
    if (depth == 0) {
        void* frames[48];
        return ::backtrace(frames, 48);
    }
    return walk(depth - 1) + 1;
}

void BM_ThrowAndCatchTenDeep(benchmark::State& state) {
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(deep(10));
        } catch (const std::exception& e) {
            benchmark::DoNotOptimize(&e);
        }
    }
}
BENCHMARK(BM_ThrowAndCatchTenDeep)->Unit(benchmark::kMicrosecond);

void BM_StackWalkTenDeep(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(walk(10));
}
BENCHMARK(BM_StackWalkTenDeep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
