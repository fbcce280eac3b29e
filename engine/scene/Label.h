#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace engine {

class BitmapFont;
class Texture;

// Text in a bitmap font (.fnt) or a system font. Its content size is the text's size; anchored
// at its centre by default. Glyphs are white in the image and take the node's colour.
class Label : public Node {
  public:
    Label();
    // A missing or broken font logs an error and gives a label that draws nothing.
    static std::shared_ptr<Label> createWithBMFont(const std::string& fntFile,
                                                   const std::string& text);
    static std::shared_ptr<Label> createWithSystemFont(const std::string& text,
                                                       const std::string& fontName, float size);

    std::string className() const override { return "Label"; }
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    bool hasFont() const { return bitmapFont_ != nullptr || systemFont_; }

    void draw(Renderer& renderer, const Transform& world) const override;
    void describe(nlohmann::json& out) const override;

  private:
    void layout();
    void layoutBitmap();
    void layoutSystem();

    std::string text_;
    std::shared_ptr<const BitmapFont> bitmapFont_;
    std::string fontName_;
    float fontSize_ = 0;
    bool systemFont_ = false;
    std::shared_ptr<Texture> rendered_;                         // system font: the whole text
    mutable std::vector<std::vector<TexturedQuad>> pageQuads_;  // bitmap font: glyphs per page
    mutable Color4B quadColor_{255, 255, 255, 255};
};

}  // namespace engine
