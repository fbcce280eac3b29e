#pragma once

#include <memory>
#include <string>

#include "engine/base/Rect.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace engine {

class Texture;

// An image; its content size is the image's size. Anchored at its centre by default.
class Sprite : public Node {
  public:
    Sprite();
    explicit Sprite(std::shared_ptr<Texture> texture, std::string file = {});
    // Found through the resource search paths. A missing image logs an error and gives an
    // empty sprite, so that a missing asset never stops the game.
    static std::shared_ptr<Sprite> create(const std::string& file);
    static std::shared_ptr<Sprite> createWithTexture(std::shared_ptr<Texture> texture);

    std::string className() const override { return "Sprite"; }
    const std::string& file() const { return file_; }
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    void setTexture(std::shared_ptr<Texture> texture);
    void setTexture(const std::string& file);
    void setFlippedY(bool flipped) { flippedY_ = flipped; }
    void setBlendMode(BlendMode mode) { blend_ = mode; }

    void draw(Renderer& renderer, const Transform& world) const override;
    void describe(nlohmann::json& out) const override;

  private:
    std::shared_ptr<Texture> texture_;
    std::string file_;
    bool flippedY_ = false;
    BlendMode blend_ = BlendMode::Alpha;
};

}  // namespace engine
