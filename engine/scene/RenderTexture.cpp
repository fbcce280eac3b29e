#include "engine/scene/RenderTexture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <filesystem>

#include "engine/base/Log.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Sprite.h"

namespace engine {

std::shared_ptr<RenderTexture> RenderTexture::create(int widthPx, int heightPx) {
    if (widthPx <= 0 || heightPx <= 0) {
        Log::error("RenderTexture::create: the size must be positive, not " +
                   std::to_string(widthPx) + "x" + std::to_string(heightPx));
        return nullptr;
    }
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, widthPx, heightPx, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        Log::error(std::string("cannot make an off-screen image: ") + SDL_GetError());
        return nullptr;
    }
    auto rt = std::make_shared<RenderTexture>();
    // The texture owns the surface and the software renderer draws straight into it.
    rt->texture_ = std::make_shared<Texture>(surface, "RenderTexture");
    rt->sdl_ = SDL_CreateSoftwareRenderer(rt->texture_->surface());
    if (!rt->sdl_) {
        Log::error(std::string("cannot draw into an off-screen image: ") + SDL_GetError());
        return nullptr;
    }
    rt->renderer_ = std::make_unique<SdlRenderer>(rt->sdl_);
    rt->setContentSize({static_cast<float>(widthPx), static_cast<float>(heightPx)});
    rt->clear({0, 0, 0, 0});
    return rt;
}

RenderTexture::~RenderTexture() {
    renderer_.reset();
    if (sdl_) SDL_DestroyRenderer(sdl_);
}

int RenderTexture::pixelWidth() const {
    return texture_->width();
}
int RenderTexture::pixelHeight() const {
    return texture_->height();
}

void RenderTexture::clear(Color4B c) {
    SDL_SetRenderDrawColor(sdl_, c.r, c.g, c.b, c.a);
    SDL_RenderClear(sdl_);
    SDL_RenderFlush(sdl_);
    texture_->touch();
}

void RenderTexture::drawWith(Node& node, const Transform& toPixels) {
    node.visit(*renderer_, toPixels);
    renderer_->endFrame();
    SDL_RenderFlush(sdl_);
    texture_->touch();
}

void RenderTexture::draw(Node& node) {
    draw(node, Transform{});
}

void RenderTexture::draw(Node& node, const Transform& base) {
    const float h = static_cast<float>(pixelHeight());
    drawWith(node, Transform{1, -1, 0, h} * base);
}

void RenderTexture::drawScene(Node& scene, Size designSize) {
    if (designSize.width <= 0 || designSize.height <= 0) return;
    const float w = static_cast<float>(pixelWidth()), h = static_cast<float>(pixelHeight());
    float scale = std::min(w / designSize.width, h / designSize.height);
    float offX = (w - designSize.width * scale) * 0.5f;
    float offY = (h - designSize.height * scale) * 0.5f;
    drawWith(scene, Transform{scale, -scale, offX, offY + designSize.height * scale});
}

std::shared_ptr<Sprite> RenderTexture::sprite() const {
    return Sprite::createWithTexture(texture_);
}

Color4B RenderTexture::readPixel(int x, int y) const {
    SDL_Surface* s = texture_->surface();
    if (x < 0 || y < 0 || x >= s->w || y >= s->h) return {0, 0, 0, 0};
    const auto* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

bool RenderTexture::saveToFile(const std::string& fileName, const std::string& writableDir) const {
    std::string ext = std::filesystem::path(fileName).extension().string();
    for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool jpg = ext == ".jpg" || ext == ".jpeg";
    if (!jpg && ext != ".png") {
        Log::error("RenderTexture::saveToFile: \"" + fileName +
                   "\" must end in .png, .jpg or .jpeg");
        return false;
    }
    std::string path = writableDir;
    if (!path.empty() && path.back() != '/') path += '/';
    path += fileName;
    SDL_Surface* image = texture_->surface();
    bool ok = false;
    if (jpg) {
        SDL_Surface* flat =
            SDL_CreateRGBSurfaceWithFormat(0, image->w, image->h, 24, SDL_PIXELFORMAT_RGB24);
        if (flat) {
            SDL_FillRect(flat, nullptr, SDL_MapRGB(flat->format, 0, 0, 0));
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

void RenderTexture::draw(Renderer& renderer, const Transform& world) const {
    if (opacity() == 0) return;
    Rect all(0, 0, static_cast<float>(pixelWidth()), static_cast<float>(pixelHeight()));
    renderer.drawTexture(*texture_, all, world, all, color(), opacity());
}

}  // namespace engine
