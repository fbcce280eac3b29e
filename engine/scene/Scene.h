#pragma once

#include <memory>

#include "engine/scene/Node.h"

namespace engine {

// The root of a stage. Its content size is the design size.
class Scene : public Node {
  public:
    Scene();
    static std::shared_ptr<Scene> create() { return std::make_shared<Scene>(); }
    std::string className() const override { return "Scene"; }
};

}  // namespace engine
