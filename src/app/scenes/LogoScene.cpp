/*
 * Shows the launch image centred, then hands over to the play scene.
 */
#include "app/scenes/LogoScene.h"

#include "app/MyApp.h"
#include "engine/action/CallFunc.h"
#include "engine/action/DelayTime.h"
#include "engine/action/Sequence.h"
#include "engine/scene/Sprite.h"

void LogoScene::onEnter() {
    engine::Scene::onEnter();
    auto image = engine::Sprite::create("Default-568h.png");
    image->setPosition(app->cx(), app->cy());
    addChild(image);
    // The steps run in order, so the scene changes only once the half-second delay has passed.
    image->runAction(engine::Sequence::create({
        engine::DelayTime::create(0.5),
        engine::CallFunc::create([] { app->enterScene("MainScene"); }),
    }));
}

void LogoScene::onExit() {
    engine::Scene::onExit();
}
