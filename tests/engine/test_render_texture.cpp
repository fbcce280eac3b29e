/*
 * Draws nodes into RenderTextures and checks the result in memory, in saved files and as a sprite
 * on the stage. Nodes have y up, but readPixel and the surfaces count rows from the top, so what
 * is low in the node tree is found in the high row numbers. Most tests need no Stage, because draw
 * and drawScene work on the texture directly. The file tests load the picture back and convert it
 * before they look at bytes.
 */
#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/render/Texture.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "test_render_helpers.h"

using namespace engine;
using rendertest::near;
using rendertest::Stage;
using rendertest::TempDir;

namespace {

const Color4B kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255};

// 100 × 100: red lower half, blue upper half.
std::shared_ptr<Node> twoBands() {
    // The bands differ between top and bottom, so a picture drawn upside down cannot pass.
    auto root = Node::create();
    root->addChild(LayerColor::create(kRed, 100, 50));
    auto top = LayerColor::create(kBlue, 100, 50);
    top->setPosition(0, 50);
    root->addChild(top);
    return root;
}

Color4B pixelOf(SDL_Surface* s, int x, int y) {
    // Expects four bytes per pixel in the order r, g, b, a, which is why loaded files are
    // converted first, and a position inside the surface.
    auto* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace

TEST(RenderTexture, DrawHalveIntoASmallerImageAndSaveAsJpg) {
    TempDir dir;
    auto first = RenderTexture::create(100, 100);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->readPixel(10, 10).a, 0);  // starts transparent
    first->draw(*twoBands());
    EXPECT_EQ(first->readPixel(50, 25), kBlue);  // y up: the upper band is in the top rows
    EXPECT_EQ(first->readPixel(50, 75), kRed);

    auto copy = first->sprite();
    // With the anchor in the lower left corner, scaling by 0.5 shrinks 100 × 100 towards (0, 0)
    // and fills the 50 × 50 target exactly.
    copy->setAnchorPoint({0, 0});
    copy->setScale(0.5f);
    auto second = RenderTexture::create(50, 50);
    second->draw(*copy);
    // The bands now meet at row 25. Rows 10 and 40 keep well away from it, where scaling and JPG
    // compression may mix the colours.
    EXPECT_TRUE(near(second->readPixel(25, 10), kBlue));
    EXPECT_TRUE(near(second->readPixel(25, 40), kRed));

    ASSERT_TRUE(second->saveToFile("share.jpg", dir.str()));
    SDL_Surface* raw = IMG_Load(dir.file("share.jpg").c_str());
    ASSERT_NE(raw, nullptr);
    SDL_Surface* loaded = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    EXPECT_EQ(loaded->w, 50);
    EXPECT_EQ(loaded->h, 50);
    // JPG is lossy, hence the wide tolerance.
    EXPECT_TRUE(near(pixelOf(loaded, 25, 10), kBlue, 24));
    EXPECT_TRUE(near(pixelOf(loaded, 25, 40), kRed, 24));
    SDL_FreeSurface(loaded);
}

TEST(RenderTexture, SavesByTheNamesEndingAndReportsFailures) {
    TempDir dir;
    auto rt = RenderTexture::create(8, 8);
    rt->clear({10, 20, 30, 0});  // transparent: JPG shows it on black
    struct Case {
        const char* name;
        std::string folder;
        bool ok;
        Color4B expected;
    };
    // The ending is matched without regard to case, and the folder may end in a slash or not. PNG
    // keeps the colour even where alpha is 0; JPG has no alpha and loads as opaque.
    const Case cases[] = {
        {"a.PNG", dir.str(), true, {10, 20, 30, 0}},
        {"b.jpeg", dir.str() + "/", true, {0, 0, 0, 255}},
        {"c.bmp", dir.str(), false, {}},
        {"d.png", dir.str() + "/missing", false, {}},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(rt->saveToFile(c.name, c.folder), c.ok) << c.name;
        if (!c.ok) {
            EXPECT_TRUE(log.contains(c.name)) << c.name;
            // A failed save leaves no picture to load.
            continue;
        }
        SDL_Surface* raw = IMG_Load(dir.file(c.name).c_str());
        ASSERT_NE(raw, nullptr) << c.name;
        SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
        EXPECT_TRUE(near(pixelOf(s, 4, 4), c.expected, 6)) << c.name;
        // near() ignores alpha, so it is compared here, and exactly.
        EXPECT_EQ(pixelOf(s, 4, 4).a, c.expected.a) << c.name;
        SDL_FreeSurface(s);
        SDL_FreeSurface(raw);
    }
    LogCapture log;
    EXPECT_EQ(RenderTexture::create(0, 10), nullptr);
    EXPECT_FALSE(log.lines().empty());
}

TEST(RenderTexture, DrawSceneFitsTheDesignAreaLikeTheDisplay) {
    auto rt = RenderTexture::create(100, 100);
    auto scene = Scene::create();
    scene->addChild(LayerColor::create({255, 255, 255, 255}, 100, 200));
    rt->drawScene(*scene, {100, 200});  // scale 0.5, 25 px bars left and right
    // The bars stay transparent here, whereas the display shows them black.
    EXPECT_EQ(rt->readPixel(10, 50).a, 0);
    EXPECT_EQ(rt->readPixel(90, 50).a, 0);
    EXPECT_EQ(rt->readPixel(50, 50), (Color4B{255, 255, 255, 255}));
    // One pixel inside the left edge at x 25 and one row below the top, so the fitted area fills
    // the full height.
    EXPECT_EQ(rt->readPixel(26, 1), (Color4B{255, 255, 255, 255}));
}

TEST(RenderTexture, ItsSpriteOnScreenFollowsLaterDrawing) {
    Stage st;
    auto rt = RenderTexture::create(20, 20);
    rt->clear(kRed);
    auto s = rt->sprite();
    s->setPosition(50, 100);
    st.scene->addChild(s);
    st.frame();
    EXPECT_TRUE(near(st.at(50.5f, 100.5f), kRed));
    // Same texture and same sprite: only the content has changed since the last frame, so the new
    // colour shows that the display noticed it.
    rt->clear(kBlue);  // the display's copy must not go stale
    st.frame();
    EXPECT_TRUE(near(st.at(50.5f, 100.5f), kBlue));
}

TEST(RenderTexture, TextureFromPixelsKeepsTheRowsAndRefusesAWrongSize) {
    const std::vector<std::uint8_t> rgba = {255, 0, 0,   255, 0, 255, 0, 128,  // top row
                                            0,   0, 255, 255, 9, 9,   9, 0};   // bottom row
    auto t = Texture::fromPixels(2, 2, rgba, "four");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width(), 2);
    EXPECT_EQ(t->name(), "four");
    // Column 1 of row 0, the second group of four bytes, with its half alpha kept.
    EXPECT_EQ(pixelOf(t->surface(), 1, 0), (Color4B{0, 255, 0, 128}));
    EXPECT_EQ(pixelOf(t->surface(), 0, 1), (Color4B{0, 0, 255, 255}));

    LogCapture log;
    // 2 × 3 pixels need 24 bytes, but there are 16.
    EXPECT_EQ(Texture::fromPixels(2, 3, rgba), nullptr);
    // The byte count matches here, 0 for 0, yet an empty size is refused too. Each refusal logs
    // one error.
    EXPECT_EQ(Texture::fromPixels(0, 0, {}), nullptr);
    EXPECT_EQ(log.texts(LogLevel::Error).size(), 2u);
}
