/*
 * Builds the JSON depth first: a node's common fields, then those of its class, then a nested
 * object for each child in drawing order.
 */
#include "engine/scene/NodeSnapshot.h"

#include "engine/scene/Node.h"

namespace engine {

nlohmann::json snapshotNode(const Node& node) {
    using nlohmann::json;
    json out;
    out["class"] = node.className();
    out["name"] = node.name();
    out["tag"] = node.tag();
    out["z"] = node.localZOrder();
    out["pos"] = {node.position().x, node.position().y};
    Vec2 world = node.worldPosition();
    out["world"] = {world.x, world.y};
    out["anchor"] = {node.anchorPoint().x, node.anchorPoint().y};
    out["size"] = {node.contentSize().width, node.contentSize().height};
    out["scale"] = {node.scaleX(), node.scaleY()};
    out["visible"] = node.isVisible();
    out["opacity"] = node.opacity();
    out["color"] = {node.color().r, node.color().g, node.color().b};
    out["paused"] = node.isPaused();
    // Comes after the common fields, so a class can overwrite them, and before "children", which
    // is assigned last and replaces any key of that name.
    node.describe(out);
    json children = json::array();
    for (auto& child : node.sortedChildren()) children.push_back(snapshotNode(*child));
    out["children"] = std::move(children);
    return out;
}

}  // namespace engine
