/*
 * Reports the shop cell's state as JSON; a cell whose selectItem is not set counts as not
 * selected.
 */
#include "app/nodes/Goods.h"

#include <nlohmann/json.hpp>

#include "engine/scene/Sprite.h"

void Goods::onUpdate(float) {}

void Goods::describe(nlohmann::json& out) const {
    out["state"] = {{"Id", Id},
                    {"color", {color.r, color.g, color.b}},
                    {"price", price},
                    {"isLock", isLock},
                    {"selected", selectItem && selectItem->isVisible()}};
}
