#pragma once

#include <memory>
#include <vector>

#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"

namespace engine {
class Label;
class LayerColor;
}  // namespace engine

class ShopLayer;

// The title screen laid over a fresh play scene: the two play modes, rating, the sound switch,
// more games, and the shop one screen down and to the left, reached by sliding the overlay.
class TitleLayer : public engine::Layer {
  public:
    TitleLayer();
    std::string className() const override { return "TitleLayer"; }

    // Shows the stored "coinCount"; the label keeps the scale it was built with.
    void rushCoin();
    void onOK(engine::ui::Widget* sender, engine::ui::TouchEventType type);
    void shareButtonPressed(int steps);
    void iconShake();

    std::shared_ptr<engine::LayerColor> colorLayer;
    std::shared_ptr<engine::Node> _uiNode;
    std::shared_ptr<ShopLayer> shopLayer;
    std::shared_ptr<engine::Label> coinLab;
    std::vector<engine::Node*> arr_shake;
    std::shared_ptr<engine::ui::Widget> layoutRoot;

  private:
    engine::ui::Widget* soundButton_ = nullptr;
};
