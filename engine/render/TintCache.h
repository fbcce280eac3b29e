#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/base/Color.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace engine {

class Texture;

// Copies of textures with a colour and opacity already multiplied in, for SDL's software
// renderer. It blends a colour- or alpha-modulated copy through a generic per-pixel path about
// five times slower than an unmodulated one, while most sprites keep one colour for many frames:
// a copy made once draws them at the unmodulated speed.
//
// A copy is made only for a texture and colour that were drawn in the previous frame as well, so
// a colour that changes every frame (a tint in progress, a fade) costs a hash probe per draw and
// is drawn modulated as before. Copies stay within a byte budget, the least recently drawn going
// first but never one drawn in this frame or the last (past the budget, more colours are simply
// drawn modulated). Copies not drawn for kIdleFrames go, so do those of a destroyed texture, at
// a frame's end: the colours a tint passed through do not stay until the budget is full.
//
// The copies hold the pixel values that make SDL's unmodulated blend land on the colours of the
// modulated one: exactly where the modulated alpha is 0 or 255, within one level elsewhere (the
// two blends round differently). Only targets whose blending a probe confirms use the cache.
class TintCache {
  public:
    static constexpr std::size_t kDefaultBudget = std::size_t{32} << 20;
    static constexpr std::uint64_t kIdleFrames = 300;

    // `renderer` must outlive the cache.
    explicit TintCache(SDL_Renderer* renderer, std::size_t budgetBytes = kDefaultBudget);
    ~TintCache();
    TintCache(const TintCache&) = delete;
    TintCache& operator=(const TintCache&) = delete;

    // The copy to draw without modulation in place of `texture` multiplied by `color` (alpha is
    // the opacity), or nullptr to draw it modulated. `premultiplied` textures are copied from
    // their straightened pixels. The copy stays valid for the rest of the frame.
    SDL_Texture* copyFor(const Texture& texture, bool premultiplied, Color4B color);
    void endFrame();

    std::size_t bytes() const { return bytes_; }
    std::size_t copies() const { return copies_.size(); }
    std::size_t budget() const { return budget_; }

    // Whether baked copies drawn unmodulated onto a software target of this SDL pixel format
    // give the modulated colours within one level. Probed once per format.
    static bool matchesModulationOn(std::uint32_t targetFormat);
    // A texture of `source` with `color` multiplied in, in the form the unmodulated blend expects.
    static SDL_Texture* makeCopy(SDL_Renderer* renderer, SDL_Surface* source, Color4B color);

  private:
    struct Key {
        std::uint64_t texture = 0;  // id * 2, plus 1 for the straightened pixels
        std::uint32_t color = 0;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            std::uint64_t x = k.texture * 0x9E3779B97F4A7C15ull + k.color;
            x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
            x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
            return static_cast<std::size_t>(x ^ (x >> 31));
        }
    };
    struct Copy {
        SDL_Texture* texture = nullptr;
        std::uint64_t version = 0;
        std::size_t bytes = 0;
        std::uint64_t lastDrawn = 0;  // frame
        std::weak_ptr<const void> source;
    };
    // The frame a key without a copy was last drawn in; only this frame's stay past endFrame.
    struct Seen {
        std::uint64_t version = 0;
        std::uint64_t frame = 0;
    };

    SDL_Texture* make(const Key& key, const Texture& texture, bool premultiplied, Color4B color);
    // Drops copies not drawn in this frame or the last, oldest first, until `bytes` more fit.
    bool makeRoom(std::size_t bytes);
    void drop(std::unordered_map<Key, Copy, KeyHash>::iterator it);

    SDL_Renderer* renderer_;
    std::size_t budget_;
    std::size_t bytes_ = 0;
    std::uint64_t frame_ = 1;
    std::unordered_map<Key, Copy, KeyHash> copies_;
    std::unordered_map<Key, Seen, KeyHash> seen_;
};

// A copy of a premultiplied image with its colour divided by alpha again; the caller frees it.
SDL_Surface* straightenedCopy(SDL_Surface* premultiplied);

}  // namespace engine
