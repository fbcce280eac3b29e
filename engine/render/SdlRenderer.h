#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/Renderer.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_FRect;

namespace engine {

class TintCache;

// The Renderer over an SDL_Renderer (a window's, or a software one on a surface). Every target
// draws through this one class, so the same inputs give the same pixels on each software target.
// The world transform must already map to the target's pixels (y down). Node transforms only
// scale and move, so quads are drawn as texture copies with colour and alpha modulation, which
// the software renderer blits directly (its triangle path is much slower). On a software
// renderer whose target format is given, colours held from one frame to the next are drawn from
// tinted copies (TintCache), since its modulated blits cost several times a plain one.
class SdlRenderer : public Renderer {
  public:
    // Does not own `renderer`; it must outlive this object. `targetFormat` is the SDL pixel
    // format of what it draws into, 0 when unknown (then every colour is modulated).
    explicit SdlRenderer(SDL_Renderer* renderer, std::uint32_t targetFormat = 0);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    void fillRect(const Transform& world, Size size, Color3B color, std::uint8_t opacity) override;
    void drawTexture(const Texture& texture, const Rect& source, const Transform& world,
                     const Rect& dest, Color3B color, std::uint8_t opacity,
                     BlendMode blend = BlendMode::Alpha) override;
    void drawQuads(const Texture& texture, const TexturedQuad* quads, std::size_t count,
                   const Transform& world, BlendMode blend = BlendMode::Alpha) override;
    // Nested clips intersect; popping the last one restores the clip that was set before the
    // first push (the display's design area).
    void pushClip(const Transform& world, const Rect& contentRect) override;
    void popClip() override;

    // Marks the end of a frame; copies of textures not drawn for a while are dropped.
    void endFrame();
    std::size_t cachedTextureCount() const { return textures_.size(); }
    // The tinted copies: none on a GPU or an unknown target.
    bool cachesTints() const { return tint_ != nullptr; }
    std::size_t tintCacheBytes() const;
    std::size_t tintCacheCopies() const;
    SDL_Renderer* sdl() const { return renderer_; }

  private:
    struct Cached {
        SDL_Texture* texture = nullptr;
        std::uint64_t version = 0;
        std::uint64_t lastUsed = 0;
    };
    SDL_Texture* textureFor(const Texture& texture, BlendMode blend);
    // The quad's rectangle in target pixels; false when it covers nothing.
    bool pixelRect(const Transform& world, const Rect& dest, SDL_FRect& out, int* flip) const;

    struct ClipState {
        bool enabled = false;
        int x = 0, y = 0, w = 0, h = 0;
    };
    void applyClip(const ClipState& c);

    SDL_Renderer* renderer_;
    std::vector<ClipState> clips_;  // the state before each push
    std::unordered_map<std::uint64_t, Cached> textures_;
    std::uint64_t frame_ = 1;
    std::uint64_t lastKey_ = 0;
    Cached* lastCached_ = nullptr;
    std::unique_ptr<TintCache> tint_;
};

}  // namespace engine
