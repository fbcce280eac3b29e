#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/nodes/Goods.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"

namespace engine {
class Label;
namespace ui {
class Button;
class ListView;
}  // namespace ui
}  // namespace engine

// The shop of ball colours: 24 cells in a scrolling list of 8 rows of 3, inside the title overlay.
class ShopLayer : public engine::Layer {
  public:
    ShopLayer();
    std::string className() const override { return "ShopLayer"; }

    void hideSelect();
    void infoListView();
    // The cell of list position n (1 to 24), or nothing when the Ball table has no such record.
    std::shared_ptr<Goods> infoGoods(int n);
    void touchListener(const std::string& eventName);
    void onOK(engine::ui::Widget* sender, engine::ui::TouchEventType type);
    void describe(nlohmann::json& out) const override;

    int coinCount = 0;
    std::shared_ptr<engine::Node> _uiNode;
    std::shared_ptr<engine::ui::Widget> _widget;
    std::shared_ptr<engine::Label> coinTTF;
    std::vector<std::shared_ptr<Goods>> arr_goods;
    std::shared_ptr<engine::ui::ListView> lvGoods;

  private:
    struct Cell {
        std::shared_ptr<Goods> goods;
        std::shared_ptr<engine::ui::Button> button;
        std::shared_ptr<engine::Node> cover;
        bool locked;
        bool forSale;
    };
    void buildCell(engine::Node& content, int n, float x);
    void onCell(Cell& cell);
    void select(Cell& cell);

    std::vector<std::shared_ptr<Cell>> cells_;
};
