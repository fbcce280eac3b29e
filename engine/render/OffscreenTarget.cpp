/*
 * Draws into a texture's own surface with a software SDL renderer, so the result can be shown,
 * read back or saved from the same pixels. Both clear and draw finish by flushing SDL's queued
 * commands and only then touch the texture, so the surface is complete by the time the texture is
 * told of the change.
 */
#include "engine/render/OffscreenTarget.h"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/base/Log.h"
#include "engine/render/Drawable.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/Texture.h"

namespace engine {

std::unique_ptr<OffscreenTarget> OffscreenTarget::create(int widthPx, int heightPx) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, widthPx, heightPx, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        Log::error(std::string("cannot make an off-screen image: ") + SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<OffscreenTarget> target(new OffscreenTarget());
    // The texture owns the surface and the software renderer draws straight into it.
    target->texture_ = std::make_shared<Texture>(surface, "RenderTexture");
    target->sdl_ = SDL_CreateSoftwareRenderer(target->texture_->surface());
    if (!target->sdl_) {
        Log::error(std::string("cannot draw into an off-screen image: ") + SDL_GetError());
        // The destructor runs on this return and copes with the null sdl_ and renderer_.
        return nullptr;
    }
    target->renderer_ = std::make_unique<SdlRenderer>(target->sdl_);
    return target;
}

OffscreenTarget::~OffscreenTarget() {
    // The wrapper goes first, then the SDL renderer. The texture_ member is released after this
    // body, so the surface outlives the renderer that draws into it.
    renderer_.reset();
    if (sdl_) SDL_DestroyRenderer(sdl_);
}

int OffscreenTarget::width() const {
    return texture_->width();
}

int OffscreenTarget::height() const {
    return texture_->height();
}

void OffscreenTarget::clear(Color4B c) {
    SDL_SetRenderDrawColor(sdl_, c.r, c.g, c.b, c.a);
    SDL_RenderClear(sdl_);
    SDL_RenderFlush(sdl_);
    texture_->touch();
}

void OffscreenTarget::draw(const Drawable& drawable, const Transform& toPixels) {
    drawable.visit(*renderer_, toPixels);
    renderer_->endFrame();
    SDL_RenderFlush(sdl_);
    texture_->touch();
}

Color4B OffscreenTarget::readPixel(int x, int y) const {
    SDL_Surface* s = texture_->surface();
    if (x < 0 || y < 0 || x >= s->w || y >= s->h) return {0, 0, 0, 0};
    // RGBA32 fixes the byte order as r, g, b, a on every platform, so the bytes need no unpacking.
    // With a pitch of 40, pixel (2, 1) starts at byte 1 * 40 + 2 * 4 = 48.
    const auto* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

bool OffscreenTarget::save(const std::string& path, bool jpg) const {
    SDL_Surface* image = texture_->surface();
    bool ok = false;
    if (jpg) {
        SDL_Surface* flat =
            SDL_CreateRGBSurfaceWithFormat(0, image->w, image->h, 24, SDL_PIXELFORMAT_RGB24);
        if (flat) {
            SDL_FillRect(flat, nullptr, SDL_MapRGB(flat->format, 0, 0, 0));
            // Blending weighs each colour by its alpha over the black fill: white at alpha 128
            // becomes grey 128. A plain copy would bring out the colours stored under clear
            // pixels.
            SDL_SetSurfaceBlendMode(image, SDL_BLENDMODE_BLEND);
            SDL_BlitSurface(image, nullptr, flat, nullptr);
            ok = IMG_SaveJPG(flat, path.c_str(), 90) == 0;
            SDL_FreeSurface(flat);
        }
    } else {
        ok = IMG_SavePNG(image, path.c_str()) == 0;
    }
    if (!ok)
        Log::error("cannot save the image " + path +
                   " (is the folder there and writable?): " + IMG_GetError());
    return ok;
}

}  // namespace engine
