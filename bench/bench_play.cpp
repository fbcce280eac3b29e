// The play scene under the autoplay driver: one Update, whole drawn frames (colours held, and
// during a tint) beside a plain SDL loop drawing the same images with the same colours, and
// resident memory over a long drawn run.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "EngineAgainstPlain.h"
#include "app/MyApp.h"
#include "app/Settings.h"
#include "app/config.h"
#include "app/scenes/MainScene.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/platform/Audio.h"
#include "engine/platform/Files.h"
#include "engine/platform/NativeHost.h"
#include "engine/platform/Preferences.h"
#include "engine/render/Display.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "harness/Autoplay.h"

namespace {

namespace fs = std::filesystem;

// One launch on an iPhone with the game's own resources, a play scene running under autoplay.
struct Launch {
    fs::path dir = fs::temp_directory_path() / ("isorun-bench-play-" + std::to_string(getpid()));
    engine::Director director;
    engine::Files files;
    std::unique_ptr<engine::Preferences> prefs;
    engine::NativeHost host{engine::Platform::IPhone};
    std::unique_ptr<engine::Audio> audio;
    engine::Clock clock;
    engine::Random random;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<MyApp> theApp;
    std::shared_ptr<MainScene> scene;
    Autoplay autoplay{1e9};

    explicit Launch(int mode = 2) {
        engine::Log::setEcho(false);
        fs::create_directories(dir);
        director.setDesignSize({640, 1136});
        director.setFrameSize({640, 1136});
        files.setResourceRoot(ISORUN_SOURCE_DIR);
        files.setWritablePath(dir.string());
        files.addSearchPath("res/");
        director.setResourceResolver(
            [this](std::string_view n) { return files.fullPathForFilename(n); });
        director.setClock(&clock);
        clock.set(1767225600);
        prefs = std::make_unique<engine::Preferences>(files.writablePath() + "preferences.json");
        audio = std::make_unique<engine::Audio>(files, false);
        context = std::make_unique<AppContext>(
            AppContext{director, files, *prefs, *audio, host, clock, random,
                       engine::Device::make(engine::Platform::IPhone),
                       Settings::loadShipped(ISORUN_SOURCE_DIR).value()});
        theApp = std::make_unique<MyApp>(*context);
        theApp->_gameMode = mode;
        scene = std::make_shared<MainScene>();
        director.runWithScene(scene);
        for (int i = 0; i < 600; ++i) frame();  // ten seconds into a run
    }
    ~Launch() {
        director.purge();
        scene.reset();
        theApp.reset();
        prefs.reset();  // its last write goes into the folder before the folder goes
        std::error_code ec;
        fs::remove_all(dir, ec);
        engine::Log::setEcho(true);
    }
    void frame() {
        autoplay.beforeFrame(director);
        director.frame(1.0 / 60);
        prefs->commit();
    }
};

void BM_PlayUpdate(benchmark::State& state) {
    Launch launch;
    // The scene's own timer comes off, so that each Update is called and timed here alone;
    // the frame around it still delivers the autoplay taps and steps the actions.
    launch.scene->unschedule(*launch.scene->Update_);
    double seconds = 0;
    for (auto _ : state) {
        launch.frame();
        auto t0 = std::chrono::steady_clock::now();
        launch.scene->Update(1.0f / 60);
        double e = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        seconds += e;
        state.SetIterationTime(e);
    }
    if (launch.scene->isOver) state.SkipWithError("the run ended under autoplay");
    double perUpdate = seconds / static_cast<double>(state.iterations());
    state.counters["update_ns"] = perUpdate * 1e9;
    state.counters["budget_percent"] = perUpdate / (1.0 / 60) * 100;
    state.counters["tiles"] = static_cast<double>(launch.scene->arr_box.size());
}
BENCHMARK(BM_PlayUpdate)->UseManualTime()->Iterations(20000);

// The sprites and colour layers of a frame as plain SDL copies: texture, place, colour.
struct PlainSdl {
    SDL_Surface* target;
    SDL_Renderer* renderer;
    struct Draw {
        SDL_Texture* texture;  // null for a filled rectangle
        SDL_FRect dest;
        SDL_Color color;
    };
    std::vector<Draw> draws;
    std::vector<SDL_Texture*> owned;

    PlainSdl(engine::Node& root, const engine::Transform& toPixels, int w, int h) {
        target = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = SDL_CreateSoftwareRenderer(target);
        collect(root, toPixels);
    }
    ~PlainSdl() {
        for (auto* t : owned) SDL_DestroyTexture(t);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(target);
    }
    void collect(engine::Node& node, const engine::Transform& parent) {
        if (!node.isVisible()) return;
        engine::Transform world = parent * node.nodeToParentTransform();
        engine::Size size = node.contentSize();
        engine::Vec2 a = world.apply({0, 0}), b = world.apply({size.width, size.height});
        SDL_FRect dest{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x),
                       std::abs(b.y - a.y)};
        SDL_Color color{node.color().r, node.color().g, node.color().b, node.opacity()};
        auto children = node.sortedChildren();
        std::size_t i = 0;
        for (; i < children.size() && children[i]->localZOrder() < 0; ++i)
            collect(*children[i], world);
        if (auto* sprite = dynamic_cast<engine::Sprite*>(&node); sprite && sprite->texture()) {
            SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, sprite->texture()->surface());
            SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
            owned.push_back(t);
            draws.push_back({t, dest, color});
        } else if (dynamic_cast<engine::LayerColor*>(&node)) {
            draws.push_back({nullptr, dest, color});
        }
        for (; i < children.size(); ++i) collect(*children[i], world);
    }
    void frame() {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        for (auto& d : draws) {
            if (!d.texture) {
                SDL_SetRenderDrawColor(renderer, d.color.r, d.color.g, d.color.b, d.color.a);
                SDL_RenderFillRectF(renderer, &d.dest);
                continue;
            }
            SDL_SetTextureColorMod(d.texture, d.color.r, d.color.g, d.color.b);
            SDL_SetTextureAlphaMod(d.texture, d.color.a);
            SDL_RenderCopyF(renderer, d.texture, nullptr, &d.dest);
        }
        SDL_RenderFlush(renderer);
    }
};

// The play scene drawn into the headless target beside plain SDL drawing the same sprites.
struct DrawnPlay {
    Launch launch;
    std::unique_ptr<engine::Display> display =
        engine::Display::createHeadless({640, 1136}, 640, 1136);
    std::unique_ptr<PlainSdl> plain;

    DrawnPlay() {
        // The colour changes come off: the benchmarks below start them where they want them.
        if (launch.scene->_color) launch.scene->unschedule(*launch.scene->_color);
        launch.director.setDrawer(
            [this](engine::Scene& s) { display->render(s.shared_from_this()); });
        launch.frame();
        plain = std::make_unique<PlainSdl>(*launch.scene, display->designToPixels(), 640, 1136);
    }
    void count(benchmark::State& state) {
        state.counters["sprites"] = static_cast<double>(plain->draws.size());
        countTintCache(state, *display);
    }
};

// A whole frame (update and drawing) of a running play scene whose colours hold, alternating
// with plain SDL in one run.
void BM_PlayDrawnFrame(benchmark::State& state) {
    DrawnPlay play;
    timeEngineAgainstPlain(
        state, [&] { play.launch.frame(); }, [&] { play.plain->frame(); });
    play.count(state);
}
BENCHMARK(BM_PlayDrawnFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Frames during the colour change's tint: a new change starts as each one-second tint ends, so
// every timed frame is a tinting one, whose tiles mostly have a colour they had not a frame ago.
void BM_PlayDrawnFrameTinting(benchmark::State& state) {
    DrawnPlay play;
    int frame = 0;
    timeEngineAgainstPlain(
        state,
        [&] {
            if (frame++ % 60 == 0) play.launch.scene->changeColor();
            play.launch.frame();
        },
        [&] { play.plain->frame(); });
    play.count(state);
}
BENCHMARK(BM_PlayDrawnFrameTinting)->UseManualTime()->Unit(benchmark::kMicrosecond);

long residentKiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Ten simulated minutes of play, every frame drawn into the headless target, resident memory
// read once a minute; colours change as in play, so the tint cache fills and drops copies.
void BM_PlayMemoryTenMinutes(benchmark::State& state) {
    for (auto _ : state) {
        Launch launch;
        auto display = engine::Display::createHeadless({640, 1136}, 640, 1136);
        launch.director.setDrawer([&](engine::Scene& s) { display->render(s.shared_from_this()); });
        auto& renderer = static_cast<engine::SdlRenderer&>(display->renderer());
        std::vector<long> minutes;
        std::size_t largestCache = 0;
        for (int minute = 1; minute <= 10; ++minute) {
            for (int f = 0; f < 3600; ++f) {
                launch.frame();
                largestCache = std::max(largestCache, renderer.tintCacheBytes());
            }
            minutes.push_back(residentKiB());
        }
        state.counters["rss_min1_KiB"] = static_cast<double>(minutes.front());
        state.counters["rss_min10_KiB"] = static_cast<double>(minutes.back());
        state.counters["growth_after_min1_KiB"] =
            static_cast<double>(minutes.back() - minutes.front());
        state.counters["still_running"] = launch.scene->isOver ? 0 : 1;
        state.counters["tint_cache_max_KiB"] = static_cast<double>(largestCache) / 1024;
        countTintCache(state, *display);
    }
}
BENCHMARK(BM_PlayMemoryTenMinutes)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
