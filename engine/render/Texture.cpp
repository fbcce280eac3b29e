#include "engine/render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <atomic>

#include "engine/base/Log.h"

namespace engine {

namespace {
std::atomic<std::uint64_t> nextId{1};
}

Texture::Texture(SDL_Surface* surface, std::string name) : name_(std::move(name)), id_(nextId++) {
    if (!surface) return;
    if (surface->format->format != SDL_PIXELFORMAT_RGBA32) {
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

}  // namespace engine
