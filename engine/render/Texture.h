#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

struct SDL_Surface;

namespace engine {

// A decoded image in memory (32-bit RGBA). Renderers make their own GPU or software copies
// from it on first use and keep them keyed by `id()`.
class Texture {
  public:
    // Takes ownership of the surface, converting it to RGBA32.
    explicit Texture(SDL_Surface* surface, std::string name = {});
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    [[nodiscard]] static std::shared_ptr<Texture> loadFromFile(const std::string& path);
    // A copy of width × height RGBA32 pixels, rows top first; nullptr (after an error line) when
    // the size does not match or the image cannot be made.
    [[nodiscard]] static std::shared_ptr<Texture> fromPixels(int width, int height,
                                                             std::span<const std::uint8_t> rgba,
                                                             std::string name = {});

    int width() const { return width_; }
    int height() const { return height_; }
    SDL_Surface* surface() const { return surface_; }
    const std::string& name() const { return name_; }
    std::uint64_t id() const { return id_; }
    // Bumped when the pixels change (render targets), so renderers refresh their copies.
    std::uint64_t version() const { return version_; }
    void touch() { ++version_; }
    // Expires with the texture, so that copies kept elsewhere by id() can go with it.
    std::weak_ptr<const void> lifetime() const { return alive_; }

  private:
    SDL_Surface* surface_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    std::string name_;
    std::uint64_t id_;
    std::uint64_t version_ = 1;
    std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
};

}  // namespace engine
