/*
 * Serves ready-tinted copies of textures, so that a steady tint can be drawn without modulation.
 * copyFor looks in copies_ first; on a miss it calls make when seen_ holds the same version and
 * the frame before this one, and otherwise notes the draw there and returns null. make finds room
 * in the budget, straightens premultiplied pixels and has makeCopy write the texture. endFrame
 * advances frame_, on which idleness, eviction and the test for consecutive draws all rest, so it
 * has to run once per frame. bytes_ is the sum over copies_: make adds to it and drop subtracts.
 */
#include "engine/render/TintCache.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "engine/render/Texture.h"

namespace engine {

namespace {

// SDL's software blits, as measured (2.26, onto ARGB8888 and XRGB8888 targets), per colour
// channel with source value s and alpha a over the target value d:
//   modulated by colour m and alpha mod o:  s' = s*m/255, a' = a*o/255, then
//                                           s'*a'/255 + d*(255-a')/255
//   unmodulated:                            s if a is 255, d if 0, else (s*a + d*(256-a)) >> 8
// A copy holding a' and, for 0 < a' < 255, S = (s'*a'/255) * 256 / a' makes the second land
// within one level of the first for every d (no copy does better for all d).
struct LiftTable {
    std::array<std::uint8_t, 256 * 256> v{};  // [a' * 256 + s']
    LiftTable() {
        for (int a = 0; a < 256; ++a)
            for (int s = 0; s < 256; ++s) {
                int lifted = s;
                // Alpha 0 needs its own case, as the formula below would divide by zero. Row 255
                // keeps s, which the unmodulated blend stores directly.
                if (a == 0)
                    lifted = 0;
                else if (a < 255)
                    lifted = std::min(255, (s * a / 255) * 256 / a);
                // With a = 100 and s = 200, 200*100/255 is 78 and 78*256/100 is 199; over black
                // the blend then gives 199*100 >> 8 = 77, one level off 78. With a = 128 and s =
                // 255 the quotient is 256, which would wrap to 0 in a byte without the clamp.
                v[static_cast<std::size_t>(a * 256 + s)] = static_cast<std::uint8_t>(lifted);
            }
    }
};

const LiftTable& lift() {
    // Filled on the first call and shared by all copies afterwards.
    static const LiftTable table;
    return table;
}

// One byte per channel with alpha lowest, so different colours give different keys: {200, 100, 50,
// 255} becomes 0xC86432FF.
std::uint32_t packed(Color4B c) {
    return static_cast<std::uint32_t>(c.r) << 24 | static_cast<std::uint32_t>(c.g) << 16 |
           static_cast<std::uint32_t>(c.b) << 8 | c.a;
}

// Draws `texture` over a clear `background`, returns the target's colours as RGBA32 bytes.
std::vector<Uint8> drawOver(SDL_Renderer* r, SDL_Surface* target, SDL_Texture* texture,
                            Color4B background) {
    SDL_SetRenderDrawColor(r, background.r, background.g, background.b, 255);
    SDL_RenderClear(r);
    SDL_RenderCopy(r, texture, nullptr, nullptr);
    // SDL may queue draw commands; the flush carries them out before the target's pixels are read.
    SDL_RenderFlush(r);
    std::vector<Uint8> out;
    // A failed conversion leaves the result empty, which probe counts as a mismatch.
    if (SDL_Surface* s = SDL_ConvertSurfaceFormat(target, SDL_PIXELFORMAT_RGBA32, 0)) {
        for (int y = 0; y < s->h; ++y) {
            // Rows are stepped by pitch, since a surface may pad them beyond w * 4 bytes.
            const Uint8* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
            out.insert(out.end(), row, row + s->w * 4);
        }
        SDL_FreeSurface(s);
    }
    return out;
}

// Draws one test image both ways, modulated and as a baked copy, and compares the targets byte by
// byte. A failure to create a surface, renderer or texture also gives false, so the caller falls
// back on modulation.
bool probe(std::uint32_t format) {
    constexpr int kSide = 64;
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(
        0, kSide, kSide, static_cast<int>(SDL_BITSPERPIXEL(format)), format);
    SDL_Renderer* r = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
    SDL_Surface* source =
        SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_RGBA32);
    bool ok = r && source;
    // Every alpha level, and colours spread over the range.
    for (int y = 0; ok && y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            Uint8* p = static_cast<Uint8*>(source->pixels) + y * source->pitch + x * 4;
            p[0] = static_cast<Uint8>(x * 4 + (y & 3));
            p[1] = static_cast<Uint8>(255 - p[0]);
            p[2] = static_cast<Uint8>(x * 37 + y * 11);
            // y * 4 + (x & 3) runs from 0 to 255 over the 64 rows, so each alpha level appears 16
            // times, beside different colours.
            p[3] = static_cast<Uint8>(y * 4 + (x & 3));
        }
    SDL_Texture* plain = ok ? SDL_CreateTextureFromSurface(r, source) : nullptr;
    ok = plain != nullptr;
    if (ok) SDL_SetTextureBlendMode(plain, SDL_BLENDMODE_BLEND);
    const Color4B colors[] = {{200, 100, 50, 255}, {0, 0, 0, 255}, {90, 180, 220, 128}};
    const Color4B backgrounds[] = {{0, 0, 0, 255}, {255, 255, 255, 255}, {17, 130, 240, 255}};
    for (Color4B c : colors) {
        if (!ok) break;
        // The copy comes from the same function the cache uses, so the probe tests the real baked
        // values.
        SDL_Texture* copy = TintCache::makeCopy(r, source, c);
        ok = copy != nullptr;
        for (Color4B bg : backgrounds) {
            if (!ok) break;
            SDL_SetTextureColorMod(plain, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(plain, c.a);
            std::vector<Uint8> want = drawOver(r, target, plain, bg);
            std::vector<Uint8> got = drawOver(r, target, copy, bg);
            ok = !want.empty() && want.size() == got.size();
            for (std::size_t i = 0; ok && i < want.size(); ++i)
                ok = i % 4 == 3 || std::abs(want[i] - got[i]) <= 1;
        }
        if (copy) SDL_DestroyTexture(copy);
    }
    // Textures go before their renderer, which would destroy them itself, and the renderer goes
    // before the surface it draws into.
    if (plain) SDL_DestroyTexture(plain);
    if (source) SDL_FreeSurface(source);
    if (r) SDL_DestroyRenderer(r);
    if (target) SDL_FreeSurface(target);
    return ok;
}

}  // namespace

SDL_Surface* straightenedCopy(SDL_Surface* src) {
    SDL_Surface* copy = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_RGBA32, 0);
    if (!copy) return nullptr;
    SDL_LockSurface(copy);
    for (int y = 0; y < copy->h; ++y) {
        auto* p = static_cast<Uint8*>(copy->pixels) + y * copy->pitch;
        for (int x = 0; x < copy->w; ++x, p += 4) {
            unsigned a = p[3];
            // Alpha 0 cannot be divided by, and at 255 the division would change nothing.
            if (a == 0 || a == 255) continue;
            // A stored 64 at alpha 128 becomes 64*255/128 = 127. The clamp catches colours greater
            // than their alpha, whose quotient would not fit a byte.
            for (int c = 0; c < 3; ++c) p[c] = static_cast<Uint8>(std::min(255u, p[c] * 255u / a));
        }
    }
    SDL_UnlockSurface(copy);
    return copy;
}

TintCache::TintCache(SDL_Renderer* renderer, std::size_t budgetBytes)
    : renderer_(renderer), budget_(budgetBytes) {}

TintCache::~TintCache() {
    for (auto& [key, copy] : copies_) SDL_DestroyTexture(copy.texture);
}

bool TintCache::matchesModulationOn(std::uint32_t targetFormat) {
    static std::unordered_map<std::uint32_t, bool> known;
    auto it = known.find(targetFormat);
    // A negative result is remembered too, so a format that failed is not probed again.
    if (it == known.end()) it = known.emplace(targetFormat, probe(targetFormat)).first;
    return it->second;
}

SDL_Texture* TintCache::makeCopy(SDL_Renderer* renderer, SDL_Surface* source, Color4B color) {
    SDL_Surface* owned = nullptr;
    if (source->format->format != SDL_PIXELFORMAT_RGBA32) {
        owned = SDL_ConvertSurfaceFormat(source, SDL_PIXELFORMAT_RGBA32, 0);
        if (!owned) return nullptr;
        source = owned;
    }
    // The same format as the texture's own drawable copy, so that both blit alike. Written in
    // place: the software renderer locks a streaming texture's own pixels.
    SDL_Texture* copy = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32,
                                          SDL_TEXTUREACCESS_STREAMING, source->w, source->h);
    void* pixels = nullptr;
    int pitch = 0;
    if (copy && SDL_LockTexture(copy, nullptr, &pixels, &pitch) == 0) {
        // One table per channel holds v * by / 255 for each byte value, so the pixel loop needs
        // lookups and no division. A factor of 100 turns 200 into 78.
        std::array<std::array<std::uint8_t, 256>, 4> times{};
        const std::uint8_t by[4] = {color.r, color.g, color.b, color.a};
        for (int c = 0; c < 4; ++c)
            for (int v = 0; v < 256; ++v) times[c][v] = static_cast<std::uint8_t>(v * by[c] / 255);
        const std::uint8_t* lifted = lift().v.data();
        SDL_LockSurface(source);
        for (int y = 0; y < source->h; ++y) {
            const Uint8* p = static_cast<const Uint8*>(source->pixels) + y * source->pitch;
            Uint8* q = static_cast<Uint8*>(pixels) + y * pitch;
            for (int x = 0; x < source->w; ++x, p += 4, q += 4) {
                // The modulated alpha comes first because it selects the row of the lift table.
                // For red 200 and opacity 128, an opaque white pixel gets alpha 128, then row 128
                // at index 200, which is again 200.
                const std::uint8_t a = times[3][p[3]];
                const std::uint8_t* row = lifted + a * 256;
                q[0] = row[times[0][p[0]]];
                q[1] = row[times[1][p[1]]];
                q[2] = row[times[2][p[2]]];
                q[3] = a;
            }
        }
        SDL_UnlockSurface(source);
        SDL_UnlockTexture(copy);
        SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(copy, SDL_ScaleModeLinear);
    } else if (copy) {
        // A texture that cannot be locked is given up, so the caller gets a fully written copy or
        // null.
        SDL_DestroyTexture(copy);
        copy = nullptr;
    }
    if (owned) SDL_FreeSurface(owned);
    return copy;
}

SDL_Texture* TintCache::copyFor(const Texture& texture, bool premultiplied, Color4B color) {
    // Full white at full opacity changes nothing, so the plain texture will do; without a surface
    // there are no pixels to bake.
    if (color == Color4B{255, 255, 255, 255} || !texture.surface()) return nullptr;
    const Key key{texture.id() * 2 + (premultiplied ? 1 : 0), packed(color)};
    if (auto it = copies_.find(key); it != copies_.end()) {
        if (it->second.version == texture.version()) {
            it->second.lastDrawn = frame_;
            return it->second.texture;
        }
        drop(it);  // the pixels changed
    }
    Seen& seen = seen_[key];
    // A key noted in frame 41 and drawn in frame 42 gets its copy. A second draw within frame 42
    // of a key first noted there does not, as 42 + 1 is not 42.
    if (seen.version == texture.version() && seen.frame + 1 == frame_) {
        if (SDL_Texture* copy = make(key, texture, premultiplied, color)) {
            seen_.erase(key);
            return copy;
        }
    }
    // A failed make ends here as well, so the same key is not tried again until the next frame.
    seen = {texture.version(), frame_};
    return nullptr;
}

SDL_Texture* TintCache::make(const Key& key, const Texture& texture, bool premultiplied,
                             Color4B color) {
    const std::size_t bytes =
        static_cast<std::size_t>(texture.width()) * static_cast<std::size_t>(texture.height()) * 4;
    // Room is made before the copy exists; what was evicted for it stays gone even if a later step
    // fails.
    if (bytes == 0 || !makeRoom(bytes)) return nullptr;
    SDL_Surface* straight = premultiplied ? straightenedCopy(texture.surface()) : nullptr;
    if (premultiplied && !straight) return nullptr;
    SDL_Texture* copy = makeCopy(renderer_, straight ? straight : texture.surface(), color);
    if (straight) SDL_FreeSurface(straight);
    if (!copy) return nullptr;
    // The key must not be in copies_ at this point, or the old texture would be lost without being
    // destroyed; copyFor has found it absent or dropped it. The lifetime is held weakly, so the
    // cache does not keep the source alive.
    copies_[key] = {copy, texture.version(), bytes, frame_, texture.lifetime()};
    bytes_ += bytes;
    return copy;
}

bool TintCache::makeRoom(std::size_t bytes) {
    // A copy larger than the whole budget is refused before anything is evicted for it.
    if (bytes > budget_) return false;
    if (bytes_ + bytes <= budget_) return true;
    // Copies drawn in this frame or the last are kept: dropping them would only make them again.
    using It = decltype(copies_)::iterator;
    std::vector<It> old;
    std::size_t freeable = 0;
    for (auto it = copies_.begin(); it != copies_.end(); ++it)
        if (it->second.lastDrawn + 1 < frame_) {
            old.push_back(it);
            freeable += it->second.bytes;
        }
    // Checked before the first drop, so that nothing is evicted in vain: with a budget of 100, 90
    // in use and 30 freeable, a request for 50 would still need 110. freeable is part of bytes_,
    // so the subtraction cannot wrap.
    if (bytes_ - freeable + bytes > budget_) return false;
    std::sort(old.begin(), old.end(),
              [](It a, It b) { return a->second.lastDrawn < b->second.lastDrawn; });
    // Erasing from an unordered_map leaves iterators to other entries valid, so the collected ones
    // survive each drop.
    for (It it : old) {
        if (bytes_ + bytes <= budget_) break;
        drop(it);
    }
    return true;
}

void TintCache::drop(std::unordered_map<Key, Copy, KeyHash>::iterator it) {
    SDL_DestroyTexture(it->second.texture);
    bytes_ -= it->second.bytes;
    copies_.erase(it);
}

void TintCache::endFrame() {
    // Must come before the increment: it keeps the keys noted in the frame now ending, which
    // copyFor compares with in the next one.
    std::erase_if(seen_, [this](const auto& entry) { return entry.second.frame != frame_; });
    ++frame_;
    for (auto it = copies_.begin(); it != copies_.end();) {
        // Taken before the drop, which invalidates it. A copy last drawn in frame 100 goes once
        // frame_ reaches 401.
        auto next = std::next(it);
        if (it->second.source.expired() || it->second.lastDrawn + kIdleFrames < frame_) drop(it);
        it = next;
    }
}

}  // namespace engine
