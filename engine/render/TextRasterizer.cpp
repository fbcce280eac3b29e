/*
 * Picks one font to suit the whole string, draws it in white with SDL_ttf and hands the surface to
 * a new Texture, which owns it from then on.
 */
#include "engine/render/TextRasterizer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include "engine/base/Log.h"
#include "engine/render/SystemFonts.h"
#include "engine/render/Texture.h"

namespace engine {

std::shared_ptr<Texture> TextRasterizer::rasterize(const std::string& utf8,
                                                   const std::string& fontName, float size,
                                                   const PathResolver& resolve) {
    TTF_Font* font = SystemFonts::font(fontName, size, SystemFonts::hasCjk(utf8), resolve);
    if (!font) return nullptr;
    const SDL_Color white{255, 255, 255, 255};
    // The wrapped call is the one that breaks lines; its width of 0 makes it break at '\n' and
    // nowhere else.
    SDL_Surface* s = utf8.find('\n') != std::string::npos
                         ? TTF_RenderUTF8_Blended_Wrapped(font, utf8.c_str(), white, 0)
                         : TTF_RenderUTF8_Blended(font, utf8.c_str(), white);
    if (!s) {
        Log::error("cannot draw the text \"" + utf8 + "\" in " + fontName + ": " + TTF_GetError());
        return nullptr;
    }
    return std::make_shared<Texture>(s, "text:" + fontName);
}

}  // namespace engine
