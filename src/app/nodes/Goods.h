#pragma once

#include <memory>

#include "engine/base/Color.h"
#include "engine/scene/Node.h"

namespace engine {
class Sprite;
}

// One cell of the shop: a ball colour with its price and lock.
class Goods : public engine::Node {
  public:
    Goods() = default;
    std::string className() const override { return "Goods"; }
    // Nothing calls it; kept as the cell's per-frame hook.
    void onUpdate(float dt);
    void describe(nlohmann::json& out) const override;

    int Id = 0;
    engine::Color3B color{255, 255, 255};
    int price = 0;
    bool isLock = true;
    // False when the record's colour, or the price of a colour to be bought, cannot be read:
    // such a cell stays locked and is not for sale.
    bool readable = true;
    std::shared_ptr<engine::Sprite> selectItem;
};
