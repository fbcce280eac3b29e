#include "app/promo/PromoImageCache.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "app/MyApp.h"
#include "app/promo/ServerText.h"
#include "engine/base/Log.h"
#include "engine/platform/Files.h"

namespace {

// Decoding happens on the frame thread, and its time and memory follow the pixel count, not the
// file's size: a small PNG can claim a vast area. The overlay shows the image one pixel to a
// design unit, and the largest design area (768 x 1024) is below a million units.
constexpr std::uint64_t kMaxImagePixels = 1024 * 1024;

}  // namespace

std::optional<std::string> PromoImageCache::localName(const std::string& imgName) {
    const std::string token = app->context().device.language == "zh" ? "cn" : "en";
    const std::size_t slash = imgName.find('/', 1);
    const std::size_t dot = imgName.find('.');
    if (slash == std::string::npos || dot == std::string::npos) return std::nullopt;
    const std::string base =
        dot > slash ? imgName.substr(slash + 1, dot - slash - 1) : std::string();
    const std::string name = base + "_" + token + "." + imgName.substr(dot + 1);
    // The file always lies directly in the writable directory.
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos)
        return std::nullopt;
    return name;
}

std::string PromoImageCache::pathOf(const std::string& name) {
    return app->context().files.writablePath() + name;
}

bool PromoImageCache::has(const std::string& path) {
    return app->context().files.isFileExist(path);
}

void PromoImageCache::store(const std::string& name, const std::string& bytes) {
    engine::Files& files = app->context().files;
    (void)files.writeText(files.writablePath() + name, bytes);
}

std::string PromoImageCache::problemWith(const std::string& path) {
    unsigned char head[24] = {};
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(head), sizeof head);
    static constexpr unsigned char kSignature[12] = {0x89, 'P',  'N', 'G', '\r', '\n',
                                                     0x1a, '\n', 0,   0,   0,    13};
    if (in.gcount() < static_cast<std::streamsize>(sizeof head) ||
        !std::equal(std::begin(kSignature), std::end(kSignature), head) ||
        std::string_view(reinterpret_cast<const char*>(head) + 12, 4) != "IHDR")
        return "is not a PNG image";
    auto word = [&](int at) {
        return std::uint64_t{head[at]} << 24 | std::uint64_t{head[at + 1]} << 16 |
               std::uint64_t{head[at + 2]} << 8 | head[at + 3];
    };
    const std::uint64_t width = word(16), height = word(20);
    if (width == 0 || height == 0 || width * height > kMaxImagePixels)
        return "is " + std::to_string(width) + "x" + std::to_string(height) +
               " pixels, which a promotion image cannot be (1 to " +
               std::to_string(kMaxImagePixels) + " pixels)";
    return {};
}

void PromoImageCache::drop(const std::string& path, const std::string& problem) {
    // A file that does not load never will, so it leaves the cache: the next launch that picks
    // this entry downloads it again.
    std::error_code error;
    std::filesystem::remove(path, error);
    engine::Log::error(ServerText::forLog(
        "the promotion image " + path + " " + problem + "; " +
        (error ? "it could not be deleted (" + error.message() + ")" : "it is deleted")));
}
