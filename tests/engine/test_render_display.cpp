/*
 * Draws small scenes through a headless Display and compares pixels read back with colours worked
 * out by hand. A test builds a Stage, writes its images into the Stage's folder, adds nodes and
 * runs a frame; the images have to exist before a sprite is created from them. Stage::at takes
 * design points with y up, while readPixel takes output pixels counted from the top left, so the
 * two kinds of coordinates must not be mixed. The later tests cover screenshots, the headless
 * limits, and a real window whose pixels and mouse events are checked against the same Stage.
 */
#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "test_render_helpers.h"

using namespace engine;
using rendertest::near;
using rendertest::Stage;

namespace {

// A bare file name is enough because the resolver installed by Stage looks it up in the temporary
// folder. The position is the sprite's centre: a 20 × 20 image at (50, 100) covers x 40-60 and y
// 90-110.
std::shared_ptr<Sprite> spriteAt(const std::string& file, Vec2 pos) {
    auto s = Sprite::create(file);
    s->setPosition(pos);
    return s;
}

}  // namespace

TEST(RenderDisplay, SpriteColourIsImageTimesTintOverBackground) {
    struct Case {
        Color4B image;
        Color3B tint;
        std::uint8_t opacity;
        Color4B expected;  // over a black-and-blue background of (0, 0, 200)
    };
    // The image is multiplied by the tint, then blended by image alpha times opacity. In the
    // second case red is 200 * 128 / 255, about 100. In the third, opacity 128 is about half, so
    // red gives 255 * 0.502 = 128 and the blue below keeps 200 * 0.498 = 100. The fourth reaches
    // the same half through the image's own alpha.
    const Case cases[] = {
        {{200, 100, 50, 255}, {255, 255, 255}, 255, {200, 100, 50, 255}},
        {{200, 100, 50, 255}, {128, 255, 0}, 255, {100, 100, 0, 255}},
        {{255, 255, 255, 255}, {255, 0, 0}, 128, {128, 0, 100, 255}},
        {{255, 255, 255, 128}, {0, 255, 0}, 255, {0, 128, 100, 255}},
        {{255, 255, 255, 255}, {255, 255, 255}, 0, {0, 0, 200, 255}},
    };
    for (const Case& c : cases) {
        // A new Stage for every case: img.png is rewritten with another colour under the same
        // name, and the previous Stage's destructor has emptied the shared texture cache, so the
        // new file is really loaded.
        Stage st;
        st.dir.writeSolidPng("img.png", 20, 20, c.image);
        st.scene->addChild(LayerColor::create({0, 0, 200, 255}));
        auto s = spriteAt("img.png", {50, 100});
        s->setColor(c.tint);
        s->setOpacity(c.opacity);
        st.scene->addChild(s);
        st.frame();
        EXPECT_TRUE(near(st.at(50.5f, 100.5f), c.expected))
            << "tint " << int(c.tint.r) << "," << int(c.tint.g) << "," << int(c.tint.b)
            << " opacity " << int(c.opacity);
        // Only the sprite's 20 × 20 area is covered.
        EXPECT_TRUE(near(st.at(50.5f, 112.5f), {0, 0, 200, 255}));
        // The sprite begins at x 40 and ends at y 110, so 38.5 lies just left of it and 112.5 just
        // above it.
        EXPECT_TRUE(near(st.at(38.5f, 100.5f), {0, 0, 200, 255}));
    }
}

TEST(RenderDisplay, ImageTopRowIsDrawnAtTheTopAndFlipYTurnsIt) {
    Stage st;
    // Top half red, bottom half blue.
    st.dir.writePng("half.png", 20, 20, [](int, int y) {
        return y < 10 ? Color4B{255, 0, 0, 255} : Color4B{0, 0, 255, 255};
    });
    // The two sprites cover x 15-35 and x 65-85, so they do not overlap. Both span y 90-110; image
    // row 0 touches y 110, which puts the red half at y 100-110 in the upright one.
    auto upright = spriteAt("half.png", {25, 100});
    auto flipped = spriteAt("half.png", {75, 100});
    flipped->setFlippedY(true);
    st.scene->addChild(upright);
    st.scene->addChild(flipped);
    st.frame();
    EXPECT_TRUE(near(st.at(25.5f, 105.5f), {255, 0, 0, 255}));
    EXPECT_TRUE(near(st.at(25.5f, 94.5f), {0, 0, 255, 255}));
    EXPECT_TRUE(near(st.at(75.5f, 105.5f), {0, 0, 255, 255}));
    EXPECT_TRUE(near(st.at(75.5f, 94.5f), {255, 0, 0, 255}));
}

TEST(RenderDisplay, DrawingOrderFollowsZOrderThenAddingOrder) {
    Stage st;
    st.dir.writeSolidPng("r.png", 20, 20, {255, 0, 0, 255});
    st.dir.writeSolidPng("g.png", 20, 20, {0, 255, 0, 255});
    st.dir.writeSolidPng("b.png", 20, 20, {0, 0, 255, 255});
    // Same place: red z 1 first, green z 0, blue z 1 last: blue is on top, green at the bottom.
    st.scene->addChild(spriteAt("r.png", {30, 100}), 1);
    st.scene->addChild(spriteAt("g.png", {30, 100}), 0);
    st.scene->addChild(spriteAt("b.png", {30, 100}), 1);
    // A child with a negative z-order goes under its parent, a positive one over it.
    auto parent = spriteAt("r.png", {70, 100});
    // Child positions count from the parent's lower left corner, not from its centre. The parent
    // covers x 60-80, y 90-110, so `under` is centred on (60, 90) and covers x 50-70, y 80-100,
    // while `over` is centred on (80, 110) and covers x 70-90, y 100-120. The points read below
    // lie in these overlaps.
    auto under = spriteAt("g.png", {0, 0});
    auto over = spriteAt("b.png", {20, 20});
    parent->addChild(under, -1);
    parent->addChild(over, 1);
    st.scene->addChild(parent);
    st.frame();
    EXPECT_TRUE(near(st.at(30.5f, 100.5f), {0, 0, 255, 255}));
    EXPECT_TRUE(near(st.at(62.5f, 92.5f), {255, 0, 0, 255}));   // parent over `under`
    EXPECT_TRUE(near(st.at(55.5f, 85.5f), {0, 255, 0, 255}));   // `under` outside the parent
    EXPECT_TRUE(near(st.at(75.5f, 105.5f), {0, 0, 255, 255}));  // `over` over the parent
}

TEST(RenderDisplay, DesignAreaIsFittedWithBlackBars) {
    struct Case {
        int screenW, screenH;
        Rect viewport;  // output pixels, top-left origin
    };
    // Design 100 × 200.
    const Case cases[] = {
        {100, 200, {0, 0, 100, 200}},
        {300, 300, {75, 0, 150, 300}},   // wider screen: bars left and right
        {100, 400, {0, 100, 100, 200}},  // taller screen: bars above and below
    };
    // The scale is the smaller of screenW / 100 and screenH / 200, and the rest is split evenly.
    // For 300 × 300 that is min(3, 1.5) = 1.5, giving 150 × 300 with (300 - 150) / 2 = 75 pixels
    // on either side.
    for (const Case& c : cases) {
        Stage st({100, 200}, c.screenW, c.screenH);
        st.dir.writeSolidPng("w.png", 50, 50, {255, 255, 255, 255});
        st.scene->addChild(LayerColor::create({255, 255, 255, 255}));
        // Reaches beyond the design area on every side; must not paint the bars.
        auto big = spriteAt("w.png", {50, 100});
        // 50 * 8 = 400 units around (50, 100) reach from x -150 to 250 and from y -100 to 300,
        // enough to cover the bars of both odd-shaped screens if drawing were not clipped.
        big->setScale(8);
        st.scene->addChild(big);
        st.frame();
        EXPECT_EQ(st.display->designViewport(), c.viewport) << c.screenW << "x" << c.screenH;
        const Rect& v = c.viewport;
        // These are output pixels, so Stage::at is of no use here. A position outside the output
        // makes value() throw, which fails the test.
        auto px = [&](float x, float y) {
            return st.display->readPixel(static_cast<int>(x), static_cast<int>(y)).value();
        };
        EXPECT_TRUE(near(px(v.minX() + 1, v.minY() + 1), {255, 255, 255, 255}));
        // maxX and maxY are the first column and row past the area, so one less is the last pixel
        // inside.
        EXPECT_TRUE(near(px(v.maxX() - 1, v.maxY() - 1), {255, 255, 255, 255}));
        if (v.minX() > 0) {
            EXPECT_TRUE(near(px(v.minX() - 1, v.minY() + 10), {0, 0, 0, 255}));
            EXPECT_TRUE(near(px(v.maxX() + 1, v.minY() + 10), {0, 0, 0, 255}));
        }
        if (v.minY() > 0) {
            EXPECT_TRUE(near(px(v.minX() + 10, v.minY() - 1), {0, 0, 0, 255}));
            EXPECT_TRUE(near(px(v.minX() + 10, v.maxY() + 1), {0, 0, 0, 255}));
        }
        // The corners of the design area, y up.
        Vec2 bottomLeft = st.display->screenToDesign({v.minX(), v.maxY()});
        // Screen y grows downwards and design y upwards, so the viewport's minY belongs to the
        // design's top. On the 300 × 300 screen, (75, 300) becomes (0, 0) and (225, 0) becomes
        // (100, 200).
        Vec2 topRight = st.display->screenToDesign({v.maxX(), v.minY()});
        EXPECT_NEAR(bottomLeft.x, 0, 1e-3);
        EXPECT_NEAR(bottomLeft.y, 0, 1e-3);
        EXPECT_NEAR(topRight.x, 100, 1e-3);
        EXPECT_NEAR(topRight.y, 200, 1e-3);
    }
}

TEST(RenderDisplay, ScreenshotIsThePngOfTheLastFrame) {
    Stage st({100, 200}, 50, 100);
    // At half scale the 100 × 100 layer fills design y 0-100, which is rows 50-99 of the 100-row
    // picture.
    st.scene->addChild(LayerColor::create({10, 200, 30, 255}, 100, 100));
    st.frame();
    std::string path = st.dir.file("shot.png");
    ASSERT_TRUE(st.display->saveScreenshot(path));
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr);
    // The loader picks a pixel format that suits the file, so the picture is converted to four
    // bytes in the order r, g, b, a before single bytes are read.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    EXPECT_EQ(s->w, 50);
    EXPECT_EQ(s->h, 100);
    auto pixel = [&](int x, int y) {
        // Rows are pitch bytes apart, which may be more than width * 4.
        auto* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4;
        return Color4B{p[0], p[1], p[2], p[3]};
    };
    EXPECT_TRUE(near(pixel(25, 75), {10, 200, 30, 255}));  // lower half: the layer
    EXPECT_TRUE(near(pixel(25, 25), {0, 0, 0, 255}));
    SDL_FreeSurface(s);

    LogCapture log;
    // The folder does not exist and is not created: the call returns false and the log names the
    // file.
    EXPECT_FALSE(st.display->saveScreenshot(st.dir.file("no/such/folder/shot.png")));
    EXPECT_TRUE(log.contains("shot.png"));
}

TEST(RenderDisplay, HeadlessTakesNoInputAndRejectsBadSizes) {
    Stage st;
    // The extra parentheses keep the preprocessor from taking the commas inside the braces as
    // separators of macro arguments.
    EXPECT_EQ(st.display->readPixel(5, 5), (Color4B{0, 0, 0, 255}));  // black before any frame
    // Columns run from 0 to 99, so 100 is the first one outside and gives no value.
    EXPECT_EQ(st.display->readPixel(100, 5), std::nullopt);
    DisplayEvents none = st.display->pollEvents();
    // Without a window there is nothing to close, so a headless display keeps reporting itself as
    // open.
    EXPECT_TRUE(none.open);
    EXPECT_TRUE(none.touches.empty());
    EXPECT_TRUE(st.display->isHeadless());
    EXPECT_EQ(st.display->outputPixels(), Size(100, 200));
    LogCapture log;
    EXPECT_EQ(Display::createHeadless({100, 200}, 0, 100), nullptr);
    EXPECT_FALSE(log.lines().empty());
}

TEST(RenderDisplay, WindowDrawsTheSamePixelsAsHeadlessAndTurnsMouseIntoTouches) {
    std::string error;
    auto window = Display::createWindow("test", {100, 200}, 100, 200, &error);
    // A machine without a video driver skips this test instead of failing it.
    if (!window) GTEST_SKIP() << "no video driver: " << error;
    Stage st;
    st.dir.writePng("grad.png", 30, 30, [](int x, int y) {
        // With x and y at most 29 the colours reach 232 and the alpha 244, so the casts to a byte
        // lose nothing.
        return Color4B{static_cast<std::uint8_t>(x * 8), static_cast<std::uint8_t>(y * 8), 90,
                       static_cast<std::uint8_t>(128 + x * 4)};
    });
    st.scene->addChild(LayerColor::create({40, 40, 40, 255}));
    auto s = spriteAt("grad.png", {50, 100});
    s->setColor({200, 255, 180});
    s->setScale(1.5f);
    st.scene->addChild(s);
    st.frame();
    window->render(st.scene);
    // The scaled sprite is 45 pixels wide, so this grid of 9 × 9 points takes in sprite and
    // background. The colours must be equal, without the tolerance of near().
    for (int y = 70; y < 130; y += 7)
        for (int x = 20; x < 80; x += 7)
            EXPECT_EQ(window->readPixel(x, y), st.display->readPixel(x, y)) << x << "," << y;

    std::vector<std::pair<TouchPhase, Vec2>> seen;
    // Fully transparent, so it adds nothing to the picture and serves to receive touches.
    auto layer = LayerColor::create({0, 0, 0, 0});
    TouchListener listener;
    listener.onBegan = [&](const Touch& t) {
        seen.emplace_back(TouchPhase::Began, t.location);
        return true;
    };
    listener.onMoved = [&](const Touch& t) { seen.emplace_back(TouchPhase::Moved, t.location); };
    listener.onEnded = [&](const Touch& t) { seen.emplace_back(TouchPhase::Ended, t.location); };
    layer->setTouchListener(listener);
    st.scene->addChild(layer);

    auto push = [](Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        SDL_PushEvent(&e);
    };
    push(SDL_MOUSEMOTION, 5, 5);  // no button held: no touch
    // Window y counts from the top: at scale 1, y 190 becomes 200 - 190 = 10, hence the expected
    // (10, 10). The next two give (20, 20) and (30, 30).
    push(SDL_MOUSEBUTTONDOWN, 10, 190);
    push(SDL_MOUSEMOTION, 20, 180);
    push(SDL_MOUSEBUTTONUP, 30, 170);
    DisplayEvents events = window->pollEvents();
    EXPECT_TRUE(events.open);
    // pollEvents returns the touches without delivering them; they are queued on the director here
    // and reach the listener during the next frame.
    for (const TouchEvent& t : events.touches) st.director.queueTouch(t.phase, t.location);
    st.frame();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].first, TouchPhase::Began);
    EXPECT_EQ(seen[0].second, Vec2(10, 10));
    EXPECT_EQ(seen[1].second, Vec2(20, 20));
    EXPECT_EQ(seen[2].first, TouchPhase::Ended);
    EXPECT_EQ(seen[2].second, Vec2(30, 30));

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // Polled separately, because the earlier batch had to report the window as still open.
    EXPECT_FALSE(window->pollEvents().open);
}
