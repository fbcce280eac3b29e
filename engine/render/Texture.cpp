/*
 * Brings images from files or raw bytes into an RGBA32 surface that the Texture owns and frees.
 * Both factories log a failure and return nullptr before reaching the constructor, which itself
 * accepts a null surface and then leaves an empty 0 by 0 image. Each object takes a fresh id from
 * an atomic counter, so ids stay distinct across threads.
 */
#include "engine/render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <atomic>
#include <cstring>

#include "engine/base/Log.h"

namespace engine {

namespace {
// Starts at 1, so SdlRenderer's keys (id * 2, plus 1 for premultiplied) begin at 2, clear of its
// reset value of 0.
std::atomic<std::uint64_t> nextId{1};
}

Texture::Texture(SDL_Surface* surface, std::string name) : name_(std::move(name)), id_(nextId++) {
    if (!surface) return;
    if (surface->format->format != SDL_PIXELFORMAT_RGBA32) {
        // A failed conversion yields null; the original is freed either way, and the texture then
        // stays empty.
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(surface);
        surface = converted;
    }
    surface_ = surface;
    if (surface_) {
        width_ = surface_->w;
        height_ = surface_->h;
    }
}

Texture::~Texture() {
    if (surface_) SDL_FreeSurface(surface_);
}

std::shared_ptr<Texture> Texture::loadFromFile(const std::string& path) {
    SDL_Surface* s = IMG_Load(path.c_str());
    if (!s) {
        Log::error("cannot load image " + path + ": " + IMG_GetError());
        return nullptr;
    }
    return std::make_shared<Texture>(s, path);
}

std::shared_ptr<Texture> Texture::fromPixels(int width, int height,
                                             std::span<const std::uint8_t> rgba, std::string name) {
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        Log::error("image " + name + ": " + std::to_string(rgba.size()) +
                   " bytes are not the RGBA pixels of " + std::to_string(width) + "x" +
                   std::to_string(height));
        return nullptr;
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        Log::error("cannot make the image " + name + ": " + SDL_GetError());
        return nullptr;
    }
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    // Copied row by row, because a surface's pitch may exceed width * 4.
    for (int y = 0; y < height; ++y)
        std::memcpy(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch, rgba.data() + y * row,
                    row);
    return std::make_shared<Texture>(s, std::move(name));
}

}  // namespace engine
