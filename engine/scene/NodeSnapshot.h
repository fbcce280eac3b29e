#pragma once

#include <nlohmann/json.hpp>

namespace engine {

class Node;

// A JSON picture of a node and its children, for the harness's snapshots: class, name, tag,
// z-order, position, world position, anchor, size, scale, visibility, opacity, colour, pause,
// plus what the node's own class adds (describe()).
nlohmann::json snapshotNode(const Node& node);

}  // namespace engine
