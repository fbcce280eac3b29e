/*
 * Turns BMFont text descriptions into glyph metrics, kerning pairs and page textures, and shares
 * one read-only font per path. On a cache miss, load reads the whole file and hands parse the text
 * together with a loader that finds page images; parse works line by line and settles each glyph's
 * page at the end. Lookups afterwards only search the finished maps. The cache has no lock, so
 * load and clearCache must not run on two threads at once.
 */
#include "engine/render/BitmapFont.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"

namespace engine {

namespace {

// A static inside the function is built on first use, so the map is ready even for a call made
// while other statics are still being set up.
std::map<std::string, std::shared_ptr<const BitmapFont>>& cache() {
    static std::map<std::string, std::shared_ptr<const BitmapFont>> fonts;
    return fonts;
}

// key=value pairs of one line; values may be quoted.
std::map<std::string, std::string> fields(const std::string& line, std::size_t from) {
    // With from just past the tag, page id=0 file="a b.png" gives id as 0 and file as a b.png;
    // only a quoted value can hold a blank.
    std::map<std::string, std::string> out;
    std::size_t i = from;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        // Everything up to the next = is the key, so trailing text without one ends the loop and
        // is dropped.
        std::size_t eq = line.find('=', i);
        if (eq == std::string::npos) break;
        std::string key = line.substr(i, eq - i);
        i = eq + 1;
        std::string value;
        if (i < line.size() && line[i] == '"') {
            std::size_t end = line.find('"', i + 1);
            // With no closing quote the value runs to the end of the line, and i then lands past
            // the end, which stops the loop.
            if (end == std::string::npos) end = line.size();
            value = line.substr(i + 1, end - i - 1);
            i = end + 1;
        } else {
            std::size_t end = line.find_first_of(" \t\r", i);
            if (end == std::string::npos) end = line.size();
            value = line.substr(i, end - i);
            i = end;
        }
        out[key] = value;
    }
    return out;
}

// stof reads a leading number and ignores what follows it; it throws on text without a number or
// beyond float's range, and both give the fallback, as a missing key does. Ids pass through float
// unharmed, since it holds whole numbers exactly up to 16777216 and the last Unicode code point is
// 1114111.
float number(const std::map<std::string, std::string>& f, const char* key, float fallback = 0) {
    auto it = f.find(key);
    if (it == f.end()) return fallback;
    try {
        return std::stof(it->second);
    } catch (...) {
        return fallback;
    }
}

}  // namespace

std::shared_ptr<BitmapFont> BitmapFont::parse(
    const std::string& text, const std::string& file,
    const std::function<std::shared_ptr<Texture>(const std::string&)>& pageLoader) {
    auto font = std::make_shared<BitmapFont>();
    std::istringstream in(text);
    std::string line;
    bool sawCommon = false;
    while (std::getline(in, line)) {
        // The tag is the line's first word. Lines with other tags, and lines that start with a
        // blank (their tag is empty), are skipped.
        std::size_t sp = line.find_first_of(" \t");
        std::string tag = line.substr(0, sp);
        if (sp == std::string::npos) sp = line.size();
        if (tag == "common") {
            auto f = fields(line, sp);
            font->lineHeight_ = number(f, "lineHeight");
            font->base_ = number(f, "base");
            sawCommon = true;
        } else if (tag == "page") {
            auto f = fields(line, sp);
            int id = static_cast<int>(number(f, "id"));
            // The id becomes an index into pages_, so this bound keeps the list to 256 entries. A
            // page line without an id counts as page 0.
            if (id < 0 || id > 255) {
                Log::error("bitmap font " + file + ": bad page id; fix the page lines");
                return nullptr;
            }
            auto texture = pageLoader(f["file"]);
            if (!texture) {
                Log::error("bitmap font " + file + ": page image \"" + f["file"] +
                           "\" not found; put it next to the .fnt file");
                return nullptr;
            }
            // Pages may come in any order: if id 2 comes first, the list grows to three and
            // entries 0 and 1 stay null until their own lines fill them.
            if (font->pages_.size() <= static_cast<std::size_t>(id)) font->pages_.resize(id + 1);
            font->pages_[id] = std::move(texture);
        } else if (tag == "char") {
            auto f = fields(line, sp);
            Glyph g;
            g.source =
                Rect(number(f, "x"), number(f, "y"), number(f, "width"), number(f, "height"));
            g.xoffset = number(f, "xoffset");
            g.yoffset = number(f, "yoffset");
            g.xadvance = number(f, "xadvance");
            g.page = static_cast<int>(number(f, "page"));
            font->glyphs_[static_cast<std::uint32_t>(number(f, "id", -1))] = g;
        } else if (tag == "kerning") {
            auto f = fields(line, sp);
            auto a = static_cast<std::uint64_t>(number(f, "first"));
            auto b = static_cast<std::uint64_t>(number(f, "second"));
            font->kerning_[(a << 32) | b] = number(f, "amount");
        }
    }
    if (!sawCommon || font->pages_.empty()) {
        Log::error("bitmap font " + file +
                   " has no common or page line; is it a BMFont text-format .fnt file?");
        return nullptr;
    }
    // This waits for the whole text because a char line may come before its page line, and gaps in
    // the ids leave null pages. Afterwards page is either -1 or the index of a loaded texture.
    for (auto& [id, g] : font->glyphs_)
        if (g.page < 0 || static_cast<std::size_t>(g.page) >= font->pages_.size() ||
            !font->pages_[g.page])
            g.page = -1;  // drawn as empty space
    return font;
}

std::shared_ptr<const BitmapFont> BitmapFont::load(const std::string& fullPath,
                                                   const PathResolver& resolve) {
    // The key is the path as spelled, so two spellings of one file load twice. On a hit, resolve
    // is not used: the pages found by the first successful load stay.
    auto it = cache().find(fullPath);
    if (it != cache().end()) return it->second;
    std::ifstream in(fullPath, std::ios::binary);
    if (!in) {
        Log::error("cannot read the bitmap font " + fullPath);
        return nullptr;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::filesystem::path folder = std::filesystem::path(fullPath).parent_path();
    // An image beside the font wins over resolve, even if it then fails to load. The error_code
    // overload of exists reports trouble as false where the plain one would throw.
    auto pageLoader = [&](const std::string& name) -> std::shared_ptr<Texture> {
        std::filesystem::path beside = folder / name;
        std::error_code ec;
        if (std::filesystem::exists(beside, ec))
            return TextureCache::shared().load(beside.string());
        if (resolve) {
            std::string found = resolve(name);
            if (!found.empty()) return TextureCache::shared().load(found);
        }
        return nullptr;
    };
    std::shared_ptr<const BitmapFont> font = parse(buffer.str(), fullPath, pageLoader);
    // Failures are not cached, so a later call tries the file again.
    if (font) cache().emplace(fullPath, font);
    return font;
}

// Fonts still held elsewhere live on through their shared_ptr; the next load of the same path
// makes a new object.
void BitmapFont::clearCache() {
    cache().clear();
}

// The pointer leads into the font's own map, so it is good only as long as the font is.
const BitmapFont::Glyph* BitmapFont::glyph(std::uint32_t codePoint) const {
    auto it = glyphs_.find(codePoint);
    return it == glyphs_.end() ? nullptr : &it->second;
}

// The key must be packed as parse packs it, first in the upper 32 bits: the pair 65, 86 is 65 *
// 4294967296 + 86 = 279172874326. Swapping the two gives a different pair.
float BitmapFont::kerning(std::uint32_t first, std::uint32_t second) const {
    if (kerning_.empty()) return 0;
    auto it = kerning_.find((static_cast<std::uint64_t>(first) << 32) | second);
    return it == kerning_.end() ? 0 : it->second;
}

}  // namespace engine
