/*
 * Gives both vertex lists four entries and reports the tile's state as JSON, each vertex as an [x,
 * y] pair.
 */
#include "app/nodes/Box.h"

#include <nlohmann/json.hpp>

Box::Box() : arr_original(4), arr_reality(4) {}

void Box::onUpdate(float) {}

void Box::describe(nlohmann::json& out) const {
    nlohmann::json rhombus = nlohmann::json::array();
    for (auto& p : arr_original) rhombus.push_back({p.x, p.y});
    out["state"] = {{"childMode", childMode}, {"arr_original", rhombus}, {"vertex", vertex}};
}
