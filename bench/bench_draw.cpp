// One frame of a typical play screen (60 sprites, 2 labels, 200 particles) drawn into the
// headless 640 × 1136 target, beside a plain SDL loop drawing the same images the same number of
// times. The "ratio" counter is engine time over plain SDL time; the goal is at most 1.2. The
// sprites' colours hold, so after the first frame the engine draws them from tinted copies.

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "EngineAgainstPlain.h"
#include "engine/core/Director.h"
#include "engine/render/Display.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace {

// Design size and pixel size are the same here, so one design unit is one pixel and the plain loop
// can use scene positions without scaling.
constexpr int kW = 640, kH = 1136;
// Both sides loop over this count. The red channel is 100 + i, which fits a byte only up to i =
// 155.
constexpr int kSprites = 60;

// Draws a striped test image and hands the surface to the caller, who must free it. The shape is
// an ellipse filling the image when round is set, otherwise a diamond touching the middle of each
// edge.
SDL_Surface* makeImage(int w, int h, bool round) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Rows are found through the pitch, since a surface may pad them beyond w * 4 bytes.
            auto* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4;
            // Pixel centres are mapped to -0.5..0.5 on both axes. In the 96 × 56 tile the corner
            // pixel gives about -0.495 and -0.491; their sizes add up to 0.986, over 0.5, so it is
            // transparent.
            float dx = (x + 0.5f) / w - 0.5f, dy = (y + 0.5f) / h - 0.5f;
            bool inside = round ? dx * dx + dy * dy < 0.25f : std::abs(dx) + std::abs(dy) < 0.5f;
            // Even rows get 200 and odd rows 255, equal in all three channels, so a tint keeps its
            // hue.
            p[0] = p[1] = p[2] = static_cast<Uint8>(200 + 55 * (y % 2));
            p[3] = inside ? 255 : 0;
        }
    return s;
}

// Assets in a temporary folder, and a scene using them.
struct World {
    std::filesystem::path dir;
    engine::Director director;
    std::unique_ptr<engine::Display> display;
    std::shared_ptr<engine::Scene> scene;
    std::shared_ptr<engine::ParticleSystem> particles;
    std::vector<engine::Vec2> spritePositions;

    World() {
        // The process id keeps two runs at the same time out of each other's folder.
        dir = std::filesystem::temp_directory_path() /
              ("isorun-bench-draw-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        auto save = [&](SDL_Surface* s, const char* name) {
            IMG_SavePNG(s, (dir / name).c_str());
            SDL_FreeSurface(s);
        };
        save(makeImage(96, 56, false), "tile.png");
        save(makeImage(16, 16, true), "spark.png");
        save(makeImage(128, 32, false), "glyphs.png");
        // The stream is a temporary that closes at the end of this statement, so the font file is
        // complete before the label reads it.
        std::ofstream(dir / "digits.fnt")
            << "common lineHeight=32 base=26 scaleW=128 scaleH=32 pages=1\n"
               "page id=0 file=\"glyphs.png\"\n"
            <<
            [] {
                std::string chars;
                // Codes 48 to 57 are the digits 0 to 9, each in a 12-pixel cell; the last starts
                // at x = 108 and ends at 120, inside the 128-pixel page.
                for (int i = 0; i < 10; ++i)
                    chars += "char id=" + std::to_string(48 + i) + " x=" + std::to_string(i * 12) +
                             " y=0 width=12 height=30 xoffset=0 yoffset=2 xadvance=13 page=0\n";
                return chars;
            }();
        std::ofstream plist(dir / "burst.plist");
        plist << "<plist><dict>";
        auto key = [&](const char* k, double v) {
            plist << "<key>" << k << "</key><real>" << v << "</real>";
        };
        key("maxParticles", 200);
        key("duration", -1);
        key("particleLifespan", 1.0);
        key("particleLifespanVariance", 0.3);
        key("angleVariance", 180);
        key("speed", 150);
        key("speedVariance", 50);
        key("startParticleSize", 16);
        key("finishParticleSize", 4);
        key("startColorAlpha", 1);
        key("finishColorAlpha", 0);
        key("blendFuncSource", 770);
        key("blendFuncDestination", 1);
        plist << "<key>textureFileName</key><string>spark.png</string></dict></plist>";
        // This stream stays in scope, so it is closed by hand; otherwise the particle system could
        // read a file whose text is still in the buffer.
        plist.close();

        director.setDesignSize({kW, kH});
        std::string root = dir.string();
        // Set before any node is created, because the nodes below name their files without a
        // folder. The root is captured by value, as the local string ends with the constructor.
        director.setResourceResolver(
            [root](std::string_view n) { return root + "/" + std::string(n); });
        display = engine::Display::createHeadless({kW, kH}, kW, kH);
        scene = engine::Scene::create();
        scene->addChild(engine::LayerColor::create({240, 240, 240, 255}));
        for (int i = 0; i < kSprites; ++i) {
            auto s = engine::Sprite::create("tile.png");
            // Six columns and ten rows: i = 59 is column 5, row 9, at (560, 955).
            engine::Vec2 p{static_cast<float>(60 + (i % 6) * 100),
                           static_cast<float>(100 + (i / 6) * 95)};
            s->setPosition(p);
            // A different red for each sprite gives 60 tints of one texture.
            s->setColor({static_cast<std::uint8_t>(100 + i), 180, 220});
            spritePositions.push_back(p);
            scene->addChild(s);
        }
        auto score = engine::Label::createWithBMFont("digits.fnt", "1234567");
        score->setPosition(500, 1080);
        score->setColor({0, 0, 0});
        scene->addChild(score);
        auto hint = engine::Label::createWithSystemFont("TAP TO START", "Arial-BoldMT", 40);
        hint->setPosition(320, 850);
        hint->setColor({0, 0, 0});
        scene->addChild(hint);
        particles = engine::ParticleSystem::create("burst.plist");
        particles->setPosition(320, 568);
        scene->addChild(particles);
        director.runWithScene(scene);
        director.frame(1.0 / 60);
        // 120 steps make two seconds, longer than the longest lifespan of 1.3 s, so births and
        // deaths have settled before anything is measured.
        for (int i = 0; i < 120; ++i) particles->update(1.0f / 60);  // a full pool
    }
    // Releases this object's scene references and the shared texture cache while the display and
    // director members still exist; those are destroyed after this body.
    ~World() {
        scene.reset();
        particles.reset();
        engine::TextureCache::shared().clear();
        // With an error code, a failed removal does not throw out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

// The same draws with SDL alone: textures made once, one copy per image drawn.
struct PlainSdl {
    SDL_Surface* target;
    SDL_Renderer* r;
    SDL_Texture *tile, *spark, *glyphs, *text;
    int textW, textH, particleCount;
    // A reference, so the World must outlive this object; the benchmarks declare it first.
    const World& world;

    explicit PlainSdl(const World& w) : world(w) {
        target = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
        r = SDL_CreateSoftwareRenderer(target);
        auto load = [&](const char* name) {
            SDL_Surface* s = IMG_Load((w.dir / name).c_str());
            SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
            SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
            // The texture holds its own copy of the pixels, so the surface can go.
            SDL_FreeSurface(s);
            return t;
        };
        tile = load("tile.png");
        spark = load("spark.png");
        glyphs = load("glyphs.png");
        SDL_Surface* t = makeImage(260, 46, false);  // the size of the system-font label
        textW = t->w;
        textH = t->h;
        text = SDL_CreateTextureFromSurface(r, t);
        SDL_FreeSurface(t);
        // Taken once, from a pool already filled by World's constructor; later frames draw the
        // same number.
        particleCount = w.particles->particleCount();
    }
    ~PlainSdl() {
        // Textures go before the renderer, which would free them itself, and the surface goes last
        // because the renderer draws into it.
        for (SDL_Texture* t : {tile, spark, glyphs, text}) SDL_DestroyTexture(t);
        SDL_DestroyRenderer(r);
        SDL_FreeSurface(target);
    }
    void frame() {
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(r, 240, 240, 240, 255);
        SDL_RenderFillRect(r, nullptr);
        for (int i = 0; i < kSprites; ++i) {
            engine::Vec2 p = world.spritePositions[static_cast<std::size_t>(i)];
            // Scene y grows upwards and SDL's downwards, so y is flipped, then half the 96 × 56
            // size is taken off. The first sprite at (60, 100) lands at (12, 1008).
            SDL_FRect d{p.x - 48, kH - p.y - 28, 96, 56};
            SDL_SetTextureColorMod(tile, static_cast<Uint8>(100 + i), 180, 220);
            SDL_RenderCopyF(r, tile, nullptr, &d);
        }
        SDL_SetTextureColorMod(glyphs, 0, 0, 0);
        for (int i = 0; i < 7; ++i) {
            SDL_Rect s{i * 12, 0, 12, 30};
            // Seven digits 13 apart span 91 pixels, which centres them close to x = 500, the score
            // label's position.
            SDL_FRect d{455.0f + i * 13, 40, 12, 30};
            SDL_RenderCopyF(r, glyphs, &s, &d);
        }
        SDL_SetTextureColorMod(text, 0, 0, 0);
        // The label's y of 850 becomes 1136 - 850 = 286; a 260 × 46 image then starts at (190,
        // 263).
        SDL_FRect td{320.0f - textW / 2.0f, 286 - textH / 2.0f, static_cast<float>(textW),
                     static_cast<float>(textH)};
        SDL_RenderCopyF(r, text, nullptr, &td);
        SDL_SetTextureBlendMode(spark, SDL_BLENDMODE_ADD);
        for (int i = 0; i < particleCount; ++i) {
            // A fixed spiral replaces simulated motion, so each frame costs the same work:
            // distances run from 0 to 149 and sizes from 4 to 15.
            float a = i * 0.7f, dist = static_cast<float>(i % 150);
            float size = 4.0f + (i % 12);
            SDL_FRect d{320 + std::cos(a) * dist - size / 2, 568 + std::sin(a) * dist - size / 2,
                        size, size};
            // For 200 particles alpha falls from 255 to 56, without wrapping below zero.
            SDL_SetTextureAlphaMod(spark, static_cast<Uint8>(255 - i));
            SDL_RenderCopyF(r, spark, nullptr, &d);
        }
        // SDL may queue draw commands; without the flush, their cost could fall outside the timed
        // frame.
        SDL_RenderFlush(r);
    }
};

void BM_EngineFrame(benchmark::State& state) {
    World world;
    // Only drawing is timed. Neither the director nor the particles advance, so every iteration
    // draws the same picture.
    for (auto _ : state) world.display->render(world.scene);
    state.counters["particles"] = world.particles->particleCount();
    countTintCache(state, *world.display);
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);

void BM_PlainSdlFrame(benchmark::State& state) {
    World world;
    PlainSdl plain(world);
    for (auto _ : state) plain.frame();
}
BENCHMARK(BM_PlainSdlFrame)->Unit(benchmark::kMicrosecond);

// Both in one run, alternating, so that the ratio is measured under the same conditions.
void BM_EngineOverPlainSdl(benchmark::State& state) {
    World world;
    PlainSdl plain(world);
    timeEngineAgainstPlain(
        state, [&] { world.display->render(world.scene); }, [&] { plain.frame(); });
    countTintCache(state, *world.display);
}
// Manual time makes the benchmark report the engine's seconds set per iteration, not the sum of
// both frames.
BENCHMARK(BM_EngineOverPlainSdl)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
