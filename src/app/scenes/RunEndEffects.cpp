/*
 * Ends a run in two stages and can put the ball back on the path. endOfRun freezes the play
 * through isOver, shows the burst and the shake, and on iOS calls screen for the share image; 0.8
 * seconds later a scene action calls gameOver, which stops the update timer, stores the scores and
 * adds the result layer. resurrection returns the ball to the tile at deadPos, the index last
 * written by the collision test, and lets the speed build up again.
 */
#include "app/scenes/RunEndEffects.h"

#include "app/MyApp.h"
#include "app/scenes/GameOverLayer.h"
#include "app/scenes/MainScene.h"
#include "engine/action/CallFunc.h"
#include "engine/action/DelayTime.h"
#include "engine/action/MoveBy.h"
#include "engine/action/Sequence.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/platform/Files.h"
#include "engine/platform/Preferences.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"

using engine::Color3B;
using engine::Vec2;

void RunEndEffects::endOfRun() {
    MainScene& s = scene_;
    // Stopped before colorMode becomes 9, so that no tick of the cycle replaces that row
    // afterwards.
    s.stopTimer(s._color);
    app->playEffect("siwang01.mp3");

    auto burst = engine::ParticleSystem::create("baoza01.plist");
    const Color3B ball = s.ballColor;
    engine::Color4F colour(ball.r / 255.f, ball.g / 255.f, ball.b / 255.f, 1);
    burst->setStartColor(colour);
    burst->setEndColor(colour);
    burst->setPosition(s._ball->position());
    burst->setAutoRemoveOnFinish(true);
    s.addChild(burst, 9);

    s.ballSpeed = 0;
    s.isOver = true;
    s._ball->setVisible(false);
    shakeScene(2.5f);
    s.colorMode = 9;
    s.changeColor();
    if (app->native().isIOS()) screen();
    // The raw pointer relies on scoreLab still holding the label when the delay ends.
    engine::Label* label = s.scoreLab.get();
    s.runAction(engine::Sequence::create({
        engine::DelayTime::create(0.8),
        engine::CallFunc::create([this, label] {
            label->setVisible(false);
            gameOver();
        }),
    }));
}

void RunEndEffects::shakeScene(float force) {
    std::vector<std::shared_ptr<engine::ActionInterval>> moves;
    // Each pair of moves returns to its start, so the shake leaves no offset. A force of 2.5 gives
    // swings of 15, 12.5, 10, 7.5 and 5 units, ten moves in 0.4 seconds.
    for (int k = 6; k >= 2; --k) {
        moves.push_back(engine::MoveBy::create(0.04, {k * force, 0}));
        moves.push_back(engine::MoveBy::create(0.04, {-k * force, 0}));
    }
    scene_.runAction(engine::Sequence::create(std::move(moves)));
}

void RunEndEffects::screen() {
    const float W = app->width();
    engine::Scene* running = app->director().runningScene();
    if (!running) return;
    auto banner = engine::LayerColor::create({240, 240, 240, 255}, W, 120);
    banner->setPosition(0, 0);

    auto icon = engine::Sprite::create("Icon-100.png");
    icon->setPosition(W / 2 - 220, 60);
    banner->addChild(icon);

    auto name = engine::Label::createWithSystemFont(app->context().settings.shortName, "Arial", 35);
    name->setAnchorPoint({0, 0.5f});
    name->setPosition(W / 2 - 135, 80);
    name->setColor({30, 30, 30});
    banner->addChild(name);

    auto pill = engine::Sprite::create("Sp_YbBeiJing02.png");
    pill->setAnchorPoint({0, 0});
    pill->setPosition(W / 2 - 135, 25);
    banner->addChild(pill);

    engine::Random& random = app->context().random;
    // This reseeds the generator that the path also draws from, so tiles laid after a resurrection
    // follow from this seed too.
    random.seed(MainScene::seedFromTime(app->context().clock.nowSeconds()));
    int n = random.between(12500, 27896);
    std::string text = "(";
    text += std::to_string(n);
    text += ")";
    auto number = engine::Label::createWithSystemFont(text, "Arial", 25);
    number->setAnchorPoint({0, 0});
    number->setPosition(W / 2 - 135 + pill->contentSize().width + 15, 23);
    number->setColor({30, 30, 30});
    banner->addChild(number);

    auto panel = engine::Sprite::create("Sp_YbBeiJing01.png");
    panel->setAnchorPoint({1, 0});
    panel->setPosition(W, 0);
    banner->addChild(panel);

    // The banner joins the running scene just for the capture and is removed again before the
    // method returns.
    running->addChild(banner, 20000, 0);
    lastBannerNumber_ = n;

    const engine::Size screenPx = app->director().frameSize();
    const int pw = static_cast<int>(screenPx.width), ph = static_cast<int>(screenPx.height);
    // Drawn at full frame size first, then halved into a second texture: 1080 by 1920 becomes a
    // 540 by 960 image.
    auto first = engine::RenderTexture::create(pw, ph);
    first->drawScene(*running, app->director().designSize());
    auto copy = first->sprite();
    copy->setAnchorPoint({0, 0});
    copy->setPosition(0, 0);
    copy->setScale(0.5f);
    auto second = engine::RenderTexture::create(pw / 2, ph / 2);
    second->draw(*copy);

    banner->removeFromParent();

    engine::Files& files = app->context().files;
    if (second->saveToFile("share.jpg", files.writablePath()))
        engine::Log::plain(files.writablePath() + "share.jpg");
}

void RunEndEffects::gameOver() {
    MainScene& s = scene_;
    s.stopTimer(s.Update_);
    engine::Preferences& prefs = app->context().prefs;
    const std::string key = "score" + std::to_string(app->_gameMode);
    // An equal score is no new record. The record flag and the score are set before the result
    // layer is constructed, so they are in place from its start.
    if (s.score > prefs.getInteger(key, 0)) {
        app->_newRecord = true;
        prefs.setInteger(key, s.score);
    }
    app->_gameScore = s.score;
    auto result = std::make_shared<GameOverLayer>();
    result->setPosition(0, 0);
    s.addChild(result, 999);
    prefs.setInteger("coinNum", s.coinNum);
}

void RunEndEffects::resurrection() {
    MainScene& s = scene_;
    if (s.deadPos < 0 || s.deadPos >= static_cast<int>(s.arr_box.size())) return;
    Box& tile = *s.arr_box[static_cast<std::size_t>(s.deadPos)];
    Vec2 world = tile.worldPosition();
    // The ball goes 30 under the top vertex; the collision test looks 15 lower, at 45, which is
    // still inside a face 56 high.
    s._ball->setPosition(s._uiNode->convertToNodeSpace({world.x, world.y - 30}));
    s._ball->setVisible(true);
    s.isOver = false;
    s.startColourCycle();
    // Update adds 0.01 each time, so full speed returns after 100 updates; with ballSpeed2 at 280
    // the first one runs at about 2.8.
    s.resetTime = 0.0001;
    bool nextIsRight =
        s.deadPos + 1 < static_cast<int>(s.arr_box.size()) &&
        s.arr_box[static_cast<std::size_t>(s.deadPos + 1)]->worldPosition().x > world.x;
    // Just the sign counts, as the next Update recomputes the size. Without a later tile the ball
    // goes left.
    s.ballSpeed = nextIsRight ? 300 : -300;
}
