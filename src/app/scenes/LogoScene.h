#pragma once

#include "engine/scene/Scene.h"

// The first scene on Android: the launch image for half a second, then the play scene.
class LogoScene : public engine::Scene {
  public:
    LogoScene() = default;
    std::string className() const override { return "LogoScene"; }
    void onEnter() override;
    void onExit() override;
};
