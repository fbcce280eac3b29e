#pragma once

#include <string>

#include "engine/base/PathResolver.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

// Fonts installed on the system, found by name through fontconfig and opened with SDL_ttf.
// Names may be PostScript-like ("Arial-BoldMT": family Arial, style Bold), a family ("Arial"),
// or a font file found through `resolve`, the resource search paths ("fonts/x.ttf").
class SystemFonts {
  public:
    // The font file for a name; with `cjk` one that covers Chinese. "" when nothing matches.
    static std::string findFile(const std::string& name, bool cjk,
                                const PathResolver& resolve = {});
    // An open font, cached per (file, size); nullptr (after an error line) on failure.
    static TTF_Font* font(const std::string& name, float size, bool cjk,
                          const PathResolver& resolve = {});
    // Whether UTF-8 text holds CJK characters.
    static bool hasCjk(const std::string& utf8);
};

}  // namespace engine
