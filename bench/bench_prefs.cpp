// A frame in which a preference is set, as the run loop does when a diamond is picked up: the set
// and the frame-end commit, beside the synchronous save a set used to cost the frame. The store
// lives under the temporary folder (TMPDIR picks the disk; a memory file system hides the fsyncs).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/base/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/Preferences.h"

namespace {

namespace fs = std::filesystem;

// A folder with a store the size of a played game's: the shop's goods, the counters, the dates.
struct Store {
    fs::path dir = fs::temp_directory_path() / ("isorun-bench-prefs-" + std::to_string(getpid()));
    std::string file;

    Store() {
        engine::Log::setEcho(false);
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = (dir / "preferences.json").string();
        engine::Preferences prefs(file);
        for (int i = 1; i <= 24; ++i) prefs.setBool("goods" + std::to_string(i), i % 3 == 0);
        prefs.setInteger("coinCount", 0);
        prefs.setInteger("itemSelect", 4);
        prefs.setInteger("bestScore1", 812);
        prefs.setInteger("bestScore2", 344);
        prefs.setInteger("interstitialTime", 1767225600);
        prefs.setBool("ISPLAYINGMUSIC", true);
        prefs.setBool("isPingFen", false);
        prefs.setString("curDate", R"({"year":2026,"month":1,"day":1})");
    }
    ~Store() {
        std::error_code ec;
        fs::remove_all(dir, ec);
        engine::Log::setEcho(true);
    }
};

void BM_FrameSettingAPreference(benchmark::State& state) {
    Store store;
    engine::Preferences prefs(store.file);
    int coins = 0;
    for (auto _ : state) {
        prefs.setInteger("coinCount", ++coins);
        prefs.commit();
    }
    prefs.waitUntilWritten();  // outside the timed loop: the disk's share, off the frame
}
BENCHMARK(BM_FrameSettingAPreference)->Unit(benchmark::kMicrosecond);

void BM_FrameSettingNothing(benchmark::State& state) {
    Store store;
    engine::Preferences prefs(store.file);
    for (auto _ : state) prefs.commit();
}
BENCHMARK(BM_FrameSettingNothing)->Unit(benchmark::kMicrosecond);

// What the frame paid before: the store written and synced on the frame thread at each set.
void BM_SynchronousSave(benchmark::State& state) {
    Store store;
    engine::Preferences prefs(store.file);
    int coins = 0;
    for (auto _ : state) {
        prefs.setInteger("coinCount", ++coins);
        const std::string text = prefs.snapshot().dump(2) + "\n";
        if (!engine::Files::writeAtomically(store.file, text)) state.SkipWithError("cannot write");
    }
}
BENCHMARK(BM_SynchronousSave)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
