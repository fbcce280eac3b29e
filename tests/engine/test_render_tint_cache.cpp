// The software target's shortcuts: tinted copies (the same pixels as modulation, made only for
// colours that hold, within their budget, gone with their texture) and written opaque fills.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "engine/render/SdlRenderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TintCache.h"
#include "engine/scene/Sprite.h"
#include "test_render_helpers.h"

using namespace engine;

namespace {

constexpr int kW = 256, kH = 192;

// A software renderer on an off-screen surface, with the renderer under test over it.
struct Target {
    SDL_Surface* surface;
    SDL_Renderer* sdl;
    std::unique_ptr<SdlRenderer> renderer;

    explicit Target(std::uint32_t format = SDL_PIXELFORMAT_ARGB8888,
                    std::uint32_t told = SDL_PIXELFORMAT_ARGB8888) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, format);
        sdl = SDL_CreateSoftwareRenderer(surface);
        renderer = std::make_unique<SdlRenderer>(sdl, told);
    }
    ~Target() {
        renderer.reset();
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
    }

    // Clears to stripes of assorted colours, draws, ends the frame; the frame's RGBA32 bytes.
    std::vector<Uint8> frame(const std::function<void(SdlRenderer&)>& draw) {
        static const SDL_Color stripes[] = {
            {0, 0, 0, 255},     {255, 255, 255, 255}, {17, 130, 240, 255}, {240, 240, 240, 255},
            {90, 10, 200, 255}, {128, 128, 128, 255}, {255, 128, 1, 255}};
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
        for (int x = 0, i = 0; x < kW; x += 5, ++i) {
            const SDL_Color& c = stripes[i % 7];
            SDL_SetRenderDrawColor(sdl, c.r, c.g, c.b, 255);
            SDL_Rect r{x, 0, 5, kH};
            SDL_RenderFillRect(sdl, &r);
        }
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
        draw(*renderer);
        renderer->endFrame();
        SDL_RenderFlush(sdl);
        SDL_Surface* s = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        std::vector<Uint8> out(static_cast<Uint8*>(s->pixels),
                               static_cast<Uint8*>(s->pixels) + s->pitch * s->h);
        SDL_FreeSurface(s);
        return out;
    }
};

// Content frame (y up) to the target's pixels (y down).
const Transform kToPixels{1, -1, 0, static_cast<float>(kH)};

// The content-frame rectangle whose top-left pixel is (x, y).
Rect pixels(int x, int y, int w, int h) {
    return Rect(static_cast<float>(x), static_cast<float>(kH - y - h), static_cast<float>(w),
                static_cast<float>(h));
}

// 32 × 32: the upper half opaque but for a few holes, the lower half every alpha level.
std::shared_ptr<Texture> gradient() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            auto* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4;
            p[0] = static_cast<Uint8>(x * 8);
            p[1] = static_cast<Uint8>(y * 8 + x);
            p[2] = static_cast<Uint8>(255 - x * 8);
            p[3] = y < 16 ? ((x * y) % 7 == 3 ? 0 : 255) : static_cast<Uint8>((y - 16) * 32 + x);
        }
    return std::make_shared<Texture>(s, "gradient");
}

std::shared_ptr<Texture> solid(int w, int h, Color4B c) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
    return std::make_shared<Texture>(s, "solid");
}

int channelDiff(const std::vector<Uint8>& a, const std::vector<Uint8>& b, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x)) * 4;
    int d = 0;
    for (std::size_t c = 0; c < 3; ++c) d = std::max(d, std::abs(a[i + c] - b[i + c]));
    return d;
}

}  // namespace

// The first frame draws modulated, the second from copies: colours agree within one level, and
// exactly where the copy's alpha is 0 or 255. (The target's own alpha may read 254 for 255 under
// semi-transparent pixels of a copy, as it already does under untinted sprites.)
TEST(TintCache, CopiesDrawTheModulatedColoursWithinOneLevel) {
    struct Case {
        Color3B color;
        std::uint8_t opacity;
        BlendMode blend;
    };
    const Case cases[] = {
        {{200, 100, 50}, 255, BlendMode::Alpha},
        {{0, 0, 0}, 255, BlendMode::Alpha},
        {{255, 255, 255}, 128, BlendMode::Alpha},
        {{90, 180, 220}, 200, BlendMode::Alpha},
        {{255, 67, 186}, 77, BlendMode::Alpha},
        {{1, 254, 128}, 1, BlendMode::Alpha},
        {{200, 100, 50}, 255, BlendMode::Premultiplied},
        {{60, 200, 120}, 160, BlendMode::Premultiplied},
    };
    constexpr int kCases = static_cast<int>(std::size(cases));
    auto cell = [](int i) { return SDL_Point{(i % 6) * 40 + 4, (i / 6) * 40 + 4}; };
    auto texture = gradient();
    const Rect whole(0, 0, 32, 32);
    auto draw = [&](SdlRenderer& r) {
        for (int i = 0; i < kCases; ++i) {
            SDL_Point p = cell(i);
            r.drawTexture(*texture, whole, kToPixels, pixels(p.x, p.y, 32, 32), cases[i].color,
                          cases[i].opacity, cases[i].blend);
        }
        // Stretched and flipped draws stay modulated.
        r.drawTexture(*texture, whole, kToPixels, pixels(100, 90, 64, 64), {30, 60, 90}, 255);
        r.drawTexture(*texture, whole, kToPixels * Transform{-1, 1, 232, 0}, pixels(0, 90, 32, 32),
                      {70, 80, 90}, 255);
    };

    Target t;
    ASSERT_TRUE(t.renderer->cachesTints());
    std::vector<Uint8> modulated = t.frame(draw);
    EXPECT_EQ(t.renderer->tintCacheCopies(), 0u);
    std::vector<Uint8> copied = t.frame(draw);
    EXPECT_EQ(t.renderer->tintCacheCopies(), static_cast<std::size_t>(kCases));
    EXPECT_EQ(t.renderer->tintCacheBytes(), static_cast<std::size_t>(kCases) * 32 * 32 * 4);

    int worst = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) worst = std::max(worst, channelDiff(modulated, copied, x, y));
    EXPECT_LE(worst, 1);
    for (int i = 0; i < kCases; ++i) {
        if (cases[i].opacity != 255) continue;
        SDL_Point p = cell(i);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x)
                ASSERT_EQ(channelDiff(modulated, copied, p.x + x, p.y + y), 0)
                    << "case " << i << " at " << x << "," << y;
    }
    for (int y = 90; y < 154; ++y)
        for (int x = 100; x < 232; ++x)
            ASSERT_EQ(channelDiff(modulated, copied, x, y), 0) << x << "," << y;
}

// While the colour changes every frame the pixels are those of a renderer without the cache and
// nothing is copied; once it holds for a frame, a copy is drawn.
TEST(TintCache, ATintInProgressDrawsModulatedUntilItsColourHolds) {
    Target cached;
    Target plain(SDL_PIXELFORMAT_ARGB8888, 0);
    ASSERT_FALSE(plain.renderer->cachesTints());
    auto texture = gradient();
    for (int f = 0; f < 14; ++f) {
        const auto step = static_cast<std::uint8_t>(std::min(f, 10) * 20);
        auto draw = [&](SdlRenderer& r) {
            for (int i = 0; i < 5; ++i)
                r.drawTexture(*texture, {0, 0, 32, 32}, kToPixels, pixels(i * 40, 10, 32, 32),
                              {static_cast<std::uint8_t>(40 + step), 90,
                               static_cast<std::uint8_t>(250 - step)},
                              255);
        };
        std::vector<Uint8> a = cached.frame(draw), b = plain.frame(draw);
        if (f <= 10) {
            EXPECT_EQ(cached.renderer->tintCacheCopies(), 0u) << "frame " << f;
            EXPECT_EQ(a, b) << "frame " << f;
        } else {
            EXPECT_EQ(cached.renderer->tintCacheCopies(), 1u) << "frame " << f;
        }
    }
}

TEST(TintCache, NewPixelsOfATextureAreNotDrawnFromAnOldCopy) {
    Target t;
    auto texture = solid(8, 8, {255, 0, 0, 255});
    auto draw = [&](SdlRenderer& r) {
        r.drawTexture(*texture, {0, 0, 8, 8}, kToPixels, pixels(20, 20, 8, 8), {128, 128, 128},
                      255);
    };
    t.frame(draw);
    t.frame(draw);
    ASSERT_EQ(t.renderer->tintCacheCopies(), 1u);
    SDL_FillRect(texture->surface(), nullptr,
                 SDL_MapRGBA(texture->surface()->format, 0, 255, 0, 255));
    texture->touch();
    std::vector<Uint8> px = t.frame(draw);
    const std::size_t i = (24u * kW + 24u) * 4;
    EXPECT_EQ((Color4B{px[i], px[i + 1], px[i + 2], 255}), (Color4B{0, 128, 0, 255}));
}

TEST(TintCache, CopiesGoWhenIdleOrWithTheirTexture) {
    Target t;
    auto texture = solid(16, 16, {10, 200, 30, 255});
    auto draw = [&](SdlRenderer& r) {
        if (texture)
            r.drawTexture(*texture, {0, 0, 16, 16}, kToPixels, pixels(0, 0, 16, 16), {9, 9, 9},
                          255);
    };
    t.frame(draw);
    t.frame(draw);
    ASSERT_EQ(t.renderer->tintCacheBytes(), 16u * 16 * 4);

    TintCache idle(t.sdl);
    auto other = solid(8, 8, {1, 2, 3, 255});
    for (std::uint64_t f = 0; f < 2 + TintCache::kIdleFrames; ++f) {
        idle.copyFor(*texture, false, {9, 9, 9, 255});  // drawn every frame: kept
        if (f < 2) idle.copyFor(*other, false, {9, 9, 9, 255});
        idle.endFrame();
        if (f + 1 == TintCache::kIdleFrames) EXPECT_EQ(idle.copies(), 2u);
    }
    EXPECT_EQ(idle.copies(), 1u);

    texture.reset();
    t.frame(draw);
    EXPECT_EQ(t.renderer->tintCacheCopies(), 0u);
    EXPECT_EQ(t.renderer->tintCacheBytes(), 0u);
}

TEST(TintCache, EveryHeldColourGetsItsCopy) {
    Target t;
    TintCache cache(t.sdl);
    auto texture = solid(4, 4, {200, 200, 200, 255});
    auto color = [](int i) {
        return Color4B{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i / 3), 7, 255};
    };
    for (int f = 0; f < 2; ++f) {
        for (int i = 0; i < 250; ++i) cache.copyFor(*texture, false, color(i));
        cache.endFrame();
    }
    EXPECT_EQ(cache.copies(), 250u);
}

// Budget of three 16 × 16 copies.
class TintCacheBudget : public ::testing::Test {
  protected:
    Target target;
    TintCache cache{target.sdl, 3 * 16 * 16 * 4};
    std::shared_ptr<Texture> texture = solid(16, 16, {200, 200, 200, 255});

    static Color4B color(int i) { return {static_cast<std::uint8_t>(i * 30), 1, 2, 255}; }
    // Draws the colours `ids` for one frame; the copies handed out.
    std::vector<SDL_Texture*> frame(std::initializer_list<int> ids) {
        std::vector<SDL_Texture*> got;
        for (int i : ids) got.push_back(cache.copyFor(*texture, false, color(i)));
        cache.endFrame();
        EXPECT_LE(cache.bytes(), cache.budget());
        return got;
    }
};

TEST_F(TintCacheBudget, TheLeastRecentlyDrawnCopiesGoFirst) {
    frame({0, 1, 2});
    EXPECT_EQ(cache.copies(), 0u);
    frame({0, 1, 2});
    EXPECT_EQ(cache.copies(), 3u);
    frame({0});  // 0 is now the most recent
    frame({3});
    frame({3});  // drops 1 or 2
    frame({4});
    frame({4});  // drops the other, not 0
    EXPECT_EQ(cache.copies(), 3u);
    std::vector<SDL_Texture*> got = frame({0, 1, 2});
    EXPECT_NE(got[0], nullptr);  // kept: drawn at once
    EXPECT_EQ(got[1], nullptr);  // dropped: wait for the colour to hold again
    EXPECT_EQ(got[2], nullptr);
}

TEST_F(TintCacheBudget, CopiesInUseAreNotTradedForOthers) {
    std::vector<SDL_Texture*> first;
    for (int f = 0; f < 6; ++f) {
        std::vector<SDL_Texture*> got = frame({0, 1, 2, 3});
        if (f == 1) first = got;
        if (f >= 1) {
            EXPECT_EQ(got, first) << "frame " << f;
            EXPECT_EQ(got[3], nullptr);
        }
    }
    EXPECT_NE(first[0], nullptr);

    auto large = solid(64, 64, {1, 2, 3, 255});  // larger than the whole budget
    for (int f = 0; f < 3; ++f) {
        EXPECT_EQ(cache.copyFor(*large, false, color(1)), nullptr);
        cache.endFrame();
    }
}

// Copies are made only where the unmodulated blend is known to match: software targets of the
// formats the probe accepts, the display's headless target among them.
TEST(TintCache, OnlyTargetsThatBlendLikeTheCopiesUseThem) {
    struct Case {
        std::uint32_t told;
        bool caches;
    };
    const Case cases[] = {
        {0, false},
        {SDL_PIXELFORMAT_ARGB8888, true},
        {SDL_PIXELFORMAT_RGB888, true},
    };
    for (const Case& c : cases) {
        Target t(SDL_PIXELFORMAT_ARGB8888, c.told);
        EXPECT_EQ(t.renderer->cachesTints(), c.caches) << SDL_GetPixelFormatName(c.told);
    }

    rendertest::Stage st;
    st.dir.writeSolidPng("img.png", 20, 20, {200, 100, 50, 255});
    auto sprite = Sprite::create("img.png");
    sprite->setPosition(50, 100);
    sprite->setColor({128, 255, 0});
    st.scene->addChild(sprite);
    st.frame(2);
    EXPECT_EQ(static_cast<SdlRenderer&>(st.display->renderer()).tintCacheCopies(), 1u);
    EXPECT_TRUE(rendertest::near(st.at(50.5f, 100.5f), {100, 100, 0, 255}, 0));
}

// An opaque fill writes its colour (and full alpha) where blending it would: the same bytes.
TEST(SdlRendererFill, OpaqueFillsWriteWhatABlendedFillWould) {
    Target mine, blended;
    auto fill = [](SdlRenderer& r) {
        r.fillRect(kToPixels * Transform{1, 1, 10, 20}, {100, 50}, {30, 140, 250}, 255);
        r.fillRect(kToPixels * Transform{1, 1, 60, 40}, {100, 50}, {250, 0, 90}, 130);
    };
    auto sdlFill = [&](SdlRenderer&) {
        SDL_SetRenderDrawBlendMode(blended.sdl, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(blended.sdl, 30, 140, 250, 255);
        SDL_FRect a{10, kH - 20.0f - 50, 100, 50};
        SDL_RenderFillRectF(blended.sdl, &a);
        SDL_SetRenderDrawColor(blended.sdl, 250, 0, 90, 130);
        SDL_FRect b{60, kH - 40.0f - 50, 100, 50};
        SDL_RenderFillRectF(blended.sdl, &b);
    };
    EXPECT_EQ(mine.frame(fill), blended.frame(sdlFill));
}
