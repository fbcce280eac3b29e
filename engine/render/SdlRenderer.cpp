#include "engine/render/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/render/Texture.h"
#include "engine/render/TintCache.h"

namespace engine {

namespace {

constexpr std::uint64_t kPurgeAfterFrames = 300;

SDL_BlendMode sdlBlend(BlendMode mode) {
    // Premultiplied textures are drawn from a straightened copy, since the software renderer
    // knows no custom blend modes and every target must blend alike.
    return mode == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, std::uint32_t targetFormat) : renderer_(renderer) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    // A GPU modulates for free; only the software blitters pay for it.
    SDL_RendererInfo info;
    if (targetFormat != 0 && SDL_GetRendererInfo(renderer_, &info) == 0 &&
        (info.flags & SDL_RENDERER_SOFTWARE) != 0 && TintCache::matchesModulationOn(targetFormat))
        tint_ = std::make_unique<TintCache>(renderer_);
}

SdlRenderer::~SdlRenderer() {
    tint_.reset();
    for (auto& [key, c] : textures_)
        if (c.texture) SDL_DestroyTexture(c.texture);
}

SDL_Texture* SdlRenderer::textureFor(const Texture& texture, BlendMode blend) {
    std::uint64_t key = texture.id() * 2 + (blend == BlendMode::Premultiplied ? 1 : 0);
    Cached* c = nullptr;
    if (key == lastKey_ && lastCached_) {
        c = lastCached_;
    } else {
        c = &textures_[key];
        lastKey_ = key;
        lastCached_ = c;
    }
    if (!c->texture || c->version != texture.version()) {
        if (c->texture) SDL_DestroyTexture(c->texture);
        SDL_Surface* source = texture.surface();
        SDL_Surface* owned = blend == BlendMode::Premultiplied ? straightenedCopy(source) : nullptr;
        c->texture = SDL_CreateTextureFromSurface(renderer_, owned ? owned : source);
        if (owned) SDL_FreeSurface(owned);
        c->version = texture.version();
        if (!c->texture) {
            Log::error("cannot make a drawable copy of the image " + texture.name() + ": " +
                       SDL_GetError());
            return nullptr;
        }
        SDL_SetTextureScaleMode(c->texture, SDL_ScaleModeLinear);
    }
    c->lastUsed = frame_;
    SDL_SetTextureBlendMode(c->texture, sdlBlend(blend));
    return c->texture;
}

bool SdlRenderer::pixelRect(const Transform& world, const Rect& dest, SDL_FRect& out,
                            int* flip) const {
    // Transforms only scale and move, so every quad stays an axis-aligned rectangle; the
    // content frame's top edge maps to the smaller pixel y (y down).
    Vec2 a = world.apply({dest.minX(), dest.maxY()});
    Vec2 b = world.apply({dest.maxX(), dest.minY()});
    int f = SDL_FLIP_NONE;
    if (b.x < a.x) {
        std::swap(a.x, b.x);
        f |= SDL_FLIP_HORIZONTAL;
    }
    if (b.y < a.y) {
        std::swap(a.y, b.y);
        f |= SDL_FLIP_VERTICAL;
    }
    if (b.x - a.x <= 0 || b.y - a.y <= 0) return false;
    out = {a.x, a.y, b.x - a.x, b.y - a.y};
    if (flip) *flip = f;
    return true;
}

void SdlRenderer::fillRect(const Transform& world, Size size, Color3B color, std::uint8_t opacity) {
    if (opacity == 0 || size.width == 0 || size.height == 0) return;
    SDL_FRect r;
    if (!pixelRect(world, Rect(0, 0, size.width, size.height), r, nullptr)) return;
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, opacity);
    // An opaque fill blends to its own colour: writing it is exact and many times faster on
    // the software renderer, where a blended screen-sized fill costs more than all the sprites.
    if (opacity == 255) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_RenderFillRectF(renderer_, &r);
    if (opacity == 255) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void SdlRenderer::drawTexture(const Texture& texture, const Rect& source, const Transform& world,
                              const Rect& dest, Color3B color, std::uint8_t opacity,
                              BlendMode blend) {
    TexturedQuad q{source, dest, {color.r, color.g, color.b, opacity}};
    drawQuads(texture, &q, 1, world, blend);
}

void SdlRenderer::drawQuads(const Texture& texture, const TexturedQuad* quads, std::size_t count,
                            const Transform& world, BlendMode blend) {
    if (count == 0 || !texture.surface() || texture.width() == 0 || texture.height() == 0) return;
    SDL_Texture* sdlTexture = textureFor(texture, blend);
    if (!sdlTexture) return;
    // Tinted copies stand in only for blended blits at the source's size: additive draws (the
    // particles) fade every frame and add by another rule, and a stretched copy goes through a
    // scaling pass that costs the same either way and rounds differently.
    const bool tintable = tint_ && blend != BlendMode::Additive;
    int outW = 0, outH = 0;
    if (tintable) SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    Color4B current{255, 255, 255, 255};  // the modulation set on sdlTexture
    SDL_SetTextureColorMod(sdlTexture, 255, 255, 255);
    SDL_SetTextureAlphaMod(sdlTexture, 255);
    for (std::size_t i = 0; i < count; ++i) {
        const TexturedQuad& q = quads[i];
        if (q.color.a == 0) continue;
        SDL_FRect d;
        int flip = SDL_FLIP_NONE;
        if (!pixelRect(world, q.dest, d, &flip)) continue;
        SDL_Rect src{static_cast<int>(std::lround(q.source.origin.x)),
                     static_cast<int>(std::lround(q.source.origin.y)),
                     static_cast<int>(std::lround(q.source.size.width)),
                     static_cast<int>(std::lround(q.source.size.height))};
        SDL_Texture* drawn = sdlTexture;
        // SDL truncates the destination's size to whole pixels. Nothing is copied for a quad
        // off the target, whose blit costs nothing.
        if (tintable && flip == SDL_FLIP_NONE && !(q.color == Color4B{255, 255, 255, 255}) &&
            static_cast<int>(d.w) == src.w && static_cast<int>(d.h) == src.h && d.x < outW &&
            d.y < outH && d.x + d.w > 0 && d.y + d.h > 0) {
            if (SDL_Texture* copy =
                    tint_->copyFor(texture, blend == BlendMode::Premultiplied, q.color))
                drawn = copy;
        }
        if (drawn == sdlTexture && !(q.color == current)) {
            SDL_SetTextureColorMod(sdlTexture, q.color.r, q.color.g, q.color.b);
            SDL_SetTextureAlphaMod(sdlTexture, q.color.a);
            current = q.color;
        }
        if (flip == SDL_FLIP_NONE)
            SDL_RenderCopyF(renderer_, drawn, &src, &d);
        else
            SDL_RenderCopyExF(renderer_, drawn, &src, &d, 0, nullptr,
                              static_cast<SDL_RendererFlip>(flip));
    }
}

void SdlRenderer::applyClip(const ClipState& c) {
    if (!c.enabled) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    SDL_Rect r{c.x, c.y, c.w, c.h};
    SDL_RenderSetClipRect(renderer_, &r);
}

void SdlRenderer::pushClip(const Transform& world, const Rect& contentRect) {
    ClipState before;
    before.enabled = SDL_RenderIsClipEnabled(renderer_) == SDL_TRUE;
    if (before.enabled) {
        SDL_Rect r;
        SDL_RenderGetClipRect(renderer_, &r);
        before = {true, r.x, r.y, r.w, r.h};
    }
    clips_.push_back(before);

    // Whole pixels whose centres lie inside the rectangle.
    Vec2 a = world.apply({contentRect.minX(), contentRect.maxY()});
    Vec2 b = world.apply({contentRect.maxX(), contentRect.minY()});
    int x0 = static_cast<int>(std::lround(std::min(a.x, b.x)));
    int x1 = static_cast<int>(std::lround(std::max(a.x, b.x)));
    int y0 = static_cast<int>(std::lround(std::min(a.y, b.y)));
    int y1 = static_cast<int>(std::lround(std::max(a.y, b.y)));
    if (before.enabled) {
        x0 = std::max(x0, before.x);
        y0 = std::max(y0, before.y);
        x1 = std::min(x1, before.x + before.w);
        y1 = std::min(y1, before.y + before.h);
    }
    // SDL treats an empty clip rectangle as no clip at all: keep one pixel far outside instead.
    if (x1 <= x0 || y1 <= y0) {
        x0 = -2;
        y0 = -2;
        x1 = -1;
        y1 = -1;
    }
    applyClip({true, x0, y0, x1 - x0, y1 - y0});
}

void SdlRenderer::popClip() {
    if (clips_.empty()) return;
    ClipState before = clips_.back();
    clips_.pop_back();
    applyClip(before);
}

std::size_t SdlRenderer::tintCacheBytes() const {
    return tint_ ? tint_->bytes() : 0;
}

std::size_t SdlRenderer::tintCacheCopies() const {
    return tint_ ? tint_->copies() : 0;
}

void SdlRenderer::endFrame() {
    clips_.clear();  // a frame cut short by an exception leaves no clip behind
    if (tint_) tint_->endFrame();
    ++frame_;
    if (frame_ % kPurgeAfterFrames != 0) return;
    lastCached_ = nullptr;
    lastKey_ = 0;
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.lastUsed + kPurgeAfterFrames < frame_) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
