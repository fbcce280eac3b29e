/*
 * Shows the result as a full screen on top of SecondaryScene, which supplies the node, the buttons
 * and the layout. The constructor applies the advert rule and dresses the layout; scores and the
 * rating prompt follow in onEnter(), after the base class has entered.
 */
#include "app/scenes/GameOverScene.h"

#include "app/MyApp.h"
#include "app/scenes/GameOverLayer.h"
#include "app/scenes/RatingPrompt.h"
#include "engine/action/ScaleTo.h"
#include "engine/base/Clock.h"
#include "engine/platform/Preferences.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"

GameOverScene::GameOverScene() {
    // Uses _uiNode at once, so the base constructor must already have created it.
    prompt_ = std::make_unique<RatingPrompt>(*_uiNode, _btns, "anniu.mp3", "Button.wav");
    if (auto now = GameOverLayer::interstitialDue()) {
        if (app->native().isAndroid()) {
            // From 0, the first due check only counts to 1; the second reaches 2, shows the advert
            // and starts over.
            if (++_NumForADS % 2 == 0) {
                app->native().showInterstitial();
                _NumForADS = 0;
            }
        } else if (app->native().isIOS()) {
            app->native().showInterstitial();
        }
        // Stored even when no advert was asked for, so a skipped turn on Android also begins a new
        // wait.
        app->context().prefs.setInteger("interstitialTime", static_cast<int>(*now));
    }

    auto layout = loadLayout();
    const float W = app->width(), H = app->height();
    if (layout) {
        layout->setAnchorPoint({0.5f, 1});
        layout->setPosition(app->cx(), H);
        layout->setScale(0.001f);
        layout->runAction(engine::ScaleTo::create(0.3, 1));
    }
    auto background = engine::LayerColor::create({247, 243, 231, 255}, W, H);
    _uiNode->addChild(background, -1, 10);
    if (engine::Node* title = widget("Sp_KdBiaoTi01")) {
        // Hidden rather than removed: its position and parent are still needed to put the
        // replacement in the same spot.
        title->setVisible(false);
        auto replacement = engine::Sprite::create("Sp_KdBeiJing03.png");
        replacement->setPosition(title->position());
        if (engine::Node* parent = title->parent()) parent->addChild(replacement, 9);
    }
    startShake();
}

GameOverScene::~GameOverScene() = default;

void GameOverScene::onEnter() {
    SecondaryScene::onEnter();
    setScore(app->_gameScore);
    PingFenON();
}

// Ignores its argument and shows app->_gameScore, so a different score has to be set there first.
void GameOverScene::setScore(int) {
    showScores(app->_gameScore, -7, 1);
}

void GameOverScene::PingFenON() {
    prompt_->PingFenON();
}
void GameOverScene::PingFen() {
    prompt_->PingFen();
}
void GameOverScene::onPingFenOK() {
    prompt_->onPingFenOK();
}
void GameOverScene::onPingFenCancel() {
    prompt_->onPingFenCancel();
}
