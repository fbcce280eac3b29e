#pragma once

#include <memory>
#include <vector>

#include "engine/scene/Touch.h"

namespace engine {

class Node;

// Delivers single touches to node listeners: the node drawn on top is asked first; listeners
// that claim began get the later phases; a swallowing claim hides the touch from those below.
// Listeners of paused or hidden nodes are skipped.
class TouchDispatcher {
  public:
    void dispatch(Node& root, TouchPhase phase, Vec2 location);
    // Ends the current touch for every claimant (the scene is going away).
    void cancelAll();
    bool isTouching() const { return !claimed_.empty(); }

  private:
    static void collect(const std::shared_ptr<Node>& node, std::vector<std::shared_ptr<Node>>& out);

    std::vector<std::weak_ptr<Node>> claimed_;
    Vec2 start_;
};

}  // namespace engine
