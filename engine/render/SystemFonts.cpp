/*
 * Turns a font name, a size and a need for Chinese into an open SDL_ttf font, asking fontconfig
 * for the nearest installed face. A call to `font` looks first for the exact request, then has
 * `findFile` choose a file, decides whether bold must be synthesised, and opens the file unless an
 * equal font is already open. Open fonts stay in one process-wide store until exit, so callers
 * borrow the pointer and must not close it.
 */
#include "engine/render/SystemFonts.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <filesystem>
#include <map>

#include "engine/base/Log.h"
#include "engine/base/Utf8.h"

namespace engine {

namespace {

struct FontStore {
    std::map<std::string, std::string> files;  // name + cjk flag -> file
    std::map<std::string, TTF_Font*> fonts;    // file + size + style -> font
    std::map<std::string, TTF_Font*> named;    // name + size + cjk flag -> font
    bool ttfStarted = false;

    // Closes through `fonts` alone, since `named` points at the same fonts and would close them
    // twice. Fonts must be closed before TTF_Quit shuts the library down.
    ~FontStore() {
        for (auto& [key, f] : fonts)
            if (f) TTF_CloseFont(f);
        if (ttfStarted) TTF_Quit();
    }
};

FontStore& store() {
    static FontStore s;
    return s;
}

struct Request {
    std::string family;
    bool bold = false;
    bool italic = false;
};

// "Arial-BoldMT" -> Arial, bold; "Helvetica-Oblique" -> Helvetica, italic.
Request parseName(const std::string& name) {
    Request r;
    // Only the last dash splits, so "Noto-Sans-Bold" gives the family "Noto-Sans" and the style
    // "bold"; without a dash the whole name is the family.
    std::size_t dash = name.rfind('-');
    r.family = dash == std::string::npos ? name : name.substr(0, dash);
    std::string style = dash == std::string::npos ? "" : name.substr(dash + 1);
    for (auto& c : style) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    r.bold = style.find("bold") != std::string::npos || style.find("black") != std::string::npos;
    r.italic =
        style.find("italic") != std::string::npos || style.find("oblique") != std::string::npos;
    return r;
}

// Fontconfig offers its nearest face rather than failing on an unknown family, so the file may
// belong to another font. `weightOut` receives the weight of the face found and is left untouched
// when there is none.
std::string match(const Request& r, bool cjk, int* weightOut) {
    if (!FcInit()) return {};
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(r.family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, r.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, r.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    if (cjk) {
        // Coverage outranks the family in fontconfig's matching, so the family's look is kept
        // where it can be and a Chinese font is chosen where it cannot.
        FcCharSet* cs = FcCharSetCreate();
        for (FcChar32 c : {0x4E2Du, 0x6587u, 0x70B9u, 0x51FBu, 0x5F00u, 0x59CBu})
            FcCharSetAddChar(cs, c);
        FcPatternAddCharSet(pattern, FC_CHARSET, cs);
        FcCharSetDestroy(cs);
        FcLangSet* ls = FcLangSetCreate();
        FcLangSetAdd(ls, reinterpret_cast<const FcChar8*>("zh-cn"));
        FcPatternAddLangSet(pattern, FC_LANG, ls);
        FcLangSetDestroy(ls);
    }
    // FcFontMatch expects both substitutions first: they apply the configured aliases and fill in
    // properties left unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, pattern, &result);
    std::string file;
    if (found) {
        FcChar8* path = nullptr;
        if (FcPatternGetString(found, FC_FILE, 0, &path) == FcResultMatch && path)
            file = reinterpret_cast<const char*>(path);
        int weight = FC_WEIGHT_REGULAR;
        FcPatternGetInteger(found, FC_WEIGHT, 0, &weight);
        if (weightOut) *weightOut = weight;
        FcPatternDestroy(found);
    }
    FcPatternDestroy(pattern);
    return file;
}

bool isFontFile(const std::string& name) {
    auto ext = std::filesystem::path(name).extension().string();
    for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".ttf" || ext == ".otf" || ext == ".ttc";
}

}  // namespace

bool SystemFonts::hasCjk(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::uint32_t cp = nextCodePoint(s, i);
        // CJK radicals and punctuation up to the Hangul block, compatibility forms, full width.
        if ((cp >= 0x2E80 && cp <= 0xABFF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
            (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x20000 && cp <= 0x3FFFF))
            return true;
    }
    return false;
}

std::string SystemFonts::findFile(const std::string& name, bool cjk, const PathResolver& resolve) {
    std::string key = name + (cjk ? "|zh" : "");
    auto& files = store().files;
    auto it = files.find(key);
    if (it != files.end()) return it->second;
    std::string file;
    if (isFontFile(name) && !cjk && resolve) file = resolve(name);
    // Reached for plain names, for CJK requests even when a file is named, and when `resolve` is
    // absent or finds nothing. A file name is cut to its stem: "fonts/Arial-Bold.ttf" asks for
    // Arial in bold.
    if (file.empty())
        file =
            match(parseName(isFontFile(name) ? std::filesystem::path(name).stem().string() : name),
                  cjk, nullptr);
    // An empty result is stored too, so a name without a match is searched for once.
    files[key] = file;
    return file;
}

TTF_Font* SystemFonts::font(const std::string& name, float size, bool cjk,
                            const PathResolver& resolve) {
    FontStore& s = store();
    if (!s.ttfStarted) {
        if (!TTF_WasInit() && TTF_Init() != 0) {
            Log::error(std::string("cannot start SDL_ttf: ") + TTF_GetError());
            return nullptr;
        }
        s.ttfStarted = true;
    }
    // Sizes round to whole points, at least 1: 12.5 becomes 13 and 0.3 becomes 1.
    int points = std::max(1, static_cast<int>(std::lround(size)));
    std::string nameKey = name + "|" + std::to_string(points) + (cjk ? "|zh" : "");
    if (auto n = s.named.find(nameKey); n != s.named.end()) return n->second;
    std::string file = findFile(name, cjk, resolve);
    if (file.empty()) {
        Log::error("no font found for \"" + name +
                   "\"; install fonts-liberation2 and fonts-wqy-microhei");
        return nullptr;
    }
    // A requested bold the chosen face lacks (Chinese faces) is made by SDL_ttf.
    Request r = parseName(name);
    int weight = FC_WEIGHT_REGULAR;
    // findFile gives only a path, so the match is repeated to learn the face's weight.
    if (r.bold) match(r, cjk, &weight);
    bool synthBold = r.bold && weight < FC_WEIGHT_DEMIBOLD;
    // The bold style is set on the font object itself, so it needs its own key; sharing one would
    // embolden plain text drawn from the same file.
    std::string key = file + "|" + std::to_string(points) + (synthBold ? "|b" : "");
    auto it = s.fonts.find(key);
    // Another name may already have opened this file; remembering the font under this name too
    // skips the lookups next time.
    if (it != s.fonts.end()) return s.named[nameKey] = it->second;
    TTF_Font* f = TTF_OpenFont(file.c_str(), points);
    if (!f) {
        Log::error("cannot open the font " + file + ": " + TTF_GetError());
        return nullptr;
    }
    if (synthBold) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
    s.fonts[key] = f;
    s.named[nameKey] = f;
    return f;
}

}  // namespace engine
