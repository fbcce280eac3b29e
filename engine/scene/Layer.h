#pragma once

#include <memory>

#include "engine/scene/Node.h"

namespace engine {

// A full-screen container node; its content size is the design size.
class Layer : public Node {
  public:
    Layer();
    static std::shared_ptr<Layer> create() { return std::make_shared<Layer>(); }
    std::string className() const override { return "Layer"; }
};

}  // namespace engine
