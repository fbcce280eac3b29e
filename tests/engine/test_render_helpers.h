/*
 * Ties a Director to a headless Display, so that a test can add nodes, run frames and read pixels
 * back without a window. Stage's constructor sets the sizes, the resource lookup and the drawer
 * before it starts an empty scene. Its frame() then steps the director, whose drawer renders into
 * the display, and at() reads the result for near() to judge. Images are generated into the
 * Stage's folder and must be written before a node asks for them.
 */
#pragma once

// Shared by the drawing tests: temporary folders, tiny generated images and a headless stage.

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "engine/base/Color.h"
#include "engine/core/Director.h"
#include "engine/render/Display.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"

namespace rendertest {

// Owns its folder from constructor to destructor. Pass it by reference: a copy would delete the
// folder while the first object still uses it.
class TempDir {
  public:
    TempDir() {
        static int counter = 0;
        // The process id keeps test programs running side by side apart, and the counter keeps
        // folders within one process apart, as in 4711-0 and 4711-1.
        path_ = std::filesystem::temp_directory_path() /
                ("isorun-render-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        // The overload with an error code does not throw, which matters in a destructor.
        std::filesystem::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    std::string str() const { return path_.string(); }

    void writeText(const std::string& name, const std::string& text) const {
        std::ofstream(file(name)) << text;
    }
    // A PNG whose pixel (x, y), top-left origin, is pixel(x, y).
    void writePng(const std::string& name, int w, int h,
                  const std::function<engine::Color4B(int, int)>& pixel) const {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        // A failed ASSERT leaves writePng but not the calling test, which runs on with the failure
        // recorded.
        ASSERT_NE(s, nullptr);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                engine::Color4B c = pixel(x, y);
                auto* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4;
                p[0] = c.r;
                p[1] = c.g;
                p[2] = c.b;
                p[3] = c.a;
            }
        ASSERT_EQ(IMG_SavePNG(s, file(name).c_str()), 0);
        SDL_FreeSurface(s);
    }
    void writeSolidPng(const std::string& name, int w, int h, engine::Color4B c) const {
        writePng(name, w, h, [c](int, int) { return c; });
    }

  private:
    std::filesystem::path path_;
};

// A Director whose resources are looked up in a temporary folder, and a headless display.
struct Stage {
    explicit Stage(engine::Size design = {100, 200}, int screenW = 100, int screenH = 200) {
        director.setDesignSize(design);
        director.setFrameSize({static_cast<float>(screenW), static_cast<float>(screenH)});
        // The resolver gets its own copy of the path. For a name not in the folder it returns an
        // empty string, which is how the tests provoke missing resources.
        std::string root = dir.str();
        director.setResourceResolver([root](std::string_view name) -> std::string {
            auto p = std::filesystem::path(root) / std::string(name);
            return std::filesystem::exists(p) ? p.string() : std::string();
        });
        display = engine::Display::createHeadless(design, screenW, screenH);
        // Capturing `this` holds because a Stage can be neither copied nor moved. shared_from_this
        // needs a scene owned by a shared_ptr, as Scene::create returns.
        director.setDrawer([this](engine::Scene& s) { display->render(s.shared_from_this()); });
        scene = engine::Scene::create();
        director.runWithScene(scene);
    }
    // The cache outlives the Stage, and the next one may write a different image under the same
    // name.
    ~Stage() { engine::TextureCache::shared().clear(); }

    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) director.frame(1.0 / 60);
    }
    // The pixel under a design point.
    engine::Color4B at(float x, float y) {
        // The transform also flips y, and the casts cut off the fraction. On the default stage
        // (50.5, 100.5) maps to (50.5, 99.5) and reads pixel (50, 99); half points aim at pixel
        // centres.
        engine::Vec2 p = display->designToPixels().apply({x, y});
        auto c = display->readPixel(static_cast<int>(p.x), static_cast<int>(p.y));
        return c.value_or(engine::Color4B{1, 2, 3, 4});
    }

    // Declared first, so destroyed last: the folder outlasts the director, display and scene.
    TempDir dir;
    engine::Director director;
    std::unique_ptr<engine::Display> display;
    std::shared_ptr<engine::Scene> scene;
};

// Alpha is not compared, so a test that depends on it has to check it separately. The tolerance is
// inclusive: with 3, a channel that is 3 off passes and one that is 4 off fails.
inline ::testing::AssertionResult near(engine::Color4B actual, engine::Color4B expected,
                                       int tolerance = 3) {
    auto off = [&](int a, int b) { return std::abs(a - b) > tolerance; };
    if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b))
        return ::testing::AssertionFailure()
               << "colour (" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b)
               << "), expected (" << int(expected.r) << ", " << int(expected.g) << ", "
               << int(expected.b) << ") within " << tolerance;
    return ::testing::AssertionSuccess();
}

}  // namespace rendertest
