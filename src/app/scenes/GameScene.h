#pragma once

#include "engine/scene/Scene.h"

// A scene of the game. Overlays that come from outside a scene (the promotion banner) ask it for
// the node that holds its interface.
class GameScene : public engine::Scene {
  public:
    virtual engine::Node* uiRoot() = 0;
};
