/*
 * Loads the layout, routes its six buttons to one handler by tag, fills the score boxes and runs
 * the repeating icon shake. A subclass calls loadLayout first, because widget and showScores
 * search the tree it attaches. startShake only records a wish that onEnter turns into a timer, and
 * the Play button cancels both. App-wide state such as the score and the record flag is read from
 * the global app.
 */
#include "app/scenes/SecondaryScene.h"

#include "app/MyApp.h"
#include "app/scenes/CommonButtons.h"
#include "app/scenes/LayoutButtons.h"
#include "app/scenes/ScreenLayout.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/platform/Preferences.h"
#include "engine/scene/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutReader.h"

namespace ui = engine::ui;

SecondaryScene::SecondaryScene() {
    _uiNode = engine::Node::create();
    addChild(_uiNode);
}

std::shared_ptr<ui::Widget> SecondaryScene::loadLayout() {
    const std::string file =
        ScreenLayout::secondaryFile(static_cast<int>(app->director().frameSize().height));
    layout_ = ScreenLayout::load(file, className());
    if (!layout_) return nullptr;
    _uiNode->addChild(layout_);
    // uiNode stays null when loading failed above; widget then answers null, and showScores skips
    // the boxes instead of failing.
    uiNode = _uiNode->getChildByTag(3);
    _btns = LayoutButtons::wire(
        *layout_,
        {{"Bt_KdPingFen01", RATE},
         {"Bt_KdKaiShi01", PLAY},
         {"Bt_KdShengYin_ON01", SOUND},
         {"Bt_KdPaiMing01", LEADERBOARD},
         {"Bt_KdGenDuo01", MORE},
         {"Bt_KdFenXiang01", SHARE}},
        [this](ui::Widget* s, ui::TouchEventType t) { onOK(s, t); }, className(), file);
    // The order here is the order of the shake: share at once, rating after 0.5 s, more games
    // after 1 s. A button the layout lacks is skipped and the later ones move up. The pointers are
    // not owning, so they hold only while the layout's tree does.
    for (const char* name : {"Bt_KdFenXiang01", "Bt_KdPingFen01", "Bt_KdGenDuo01"})
        if (ui::Widget* w = ui::seekByName(*layout_, name)) arr_shake.push_back(w);
    return layout_;
}

engine::ui::Widget* SecondaryScene::widget(const char* name) const {
    return uiNode ? ui::seekByName(*uiNode, name) : nullptr;
}

std::shared_ptr<engine::Node> SecondaryScene::scoreLabel(int value, engine::Vec2 at) {
    auto label = engine::Label::createWithSystemFont(std::to_string(value), "Arial-BoldMT", 38);
    label->setColor({0, 0, 0});
    label->setScale(0.7f);
    // With the right edge fixed at `at`, longer numbers grow to the left.
    label->setAnchorPoint({1, 0});
    label->setPosition(at);
    return label;
}

bool SecondaryScene::showScores(int score, float labelY, int z) {
    engine::Preferences& prefs = app->context().prefs;
    // Read before a new record is stored, so the best box shows the earlier best: with 40 stored
    // and a record of 55, it shows 40 now and 55 on a later call.
    const int best = prefs.getInteger("score", 0);
    if (engine::Node* box = widget("Sp_KdBeiJing02"))
        box->addChild(scoreLabel(score, {170, labelY}), z);
    if (engine::Node* box = widget("Sp_KdBeiJing01"))
        box->addChild(scoreLabel(best, {150, labelY}), z);
    if (!app->_newRecord) return false;
    // Stores the run's own score, not the `score` argument, which is only for display: the title
    // scene passes 0, and that must not overwrite the best.
    prefs.setInteger("score", app->_gameScore);
    if (app->native().isIOS())
        app->native().submitLeaderboard("submitLeaderboard1", app->_gameScore);
    return true;
}

void SecondaryScene::startShake() {
    shakeWanted_ = true;
}

// The test on _shake keeps a second entry from adding a second timer while one is held.
void SecondaryScene::onEnter() {
    engine::Scene::onEnter();
    // The shake is the scene's own timer, so it can only start once the scene is on the stage.
    if (shakeWanted_ && !_shake) _shake = schedule([this](float) { iconShake(); }, 3.0);
}

void SecondaryScene::iconShake() {
    ScreenLayout::shakeIcons(arr_shake);
}

void SecondaryScene::shareButtonPressed(int steps) {
    app->native().shareScore(steps);
}

void SecondaryScene::onOK(ui::Widget* sender, ui::TouchEventType type) {
    // Acting on touch-down alone makes one press run its action once, whatever phases follow.
    if (type != ui::TouchEventType::Began || !sender) return;
    app->playEffect("anniu.mp3");
    switch (sender->tag()) {
        case RATE: CommonButtons::rate(); break;
        case PLAY:
            app->enterMainScene();
            // The handle and the wish are both cleared; with the wish left set, a later onEnter
            // would start the shake again.
            if (_shake) unschedule(*_shake);
            _shake.reset();
            shakeWanted_ = false;
            break;
        case SOUND:
            CommonButtons::flipSound(sender, "Bt_KdShengYin_ON01.png", "Bt_KdShengYin_OFF01.png");
            break;
        case LEADERBOARD:
            if (app->native().isIOS()) app->native().showGameCenter();
            break;
        case MORE:
            if (app->native().isAndroid()) app->native().gotoMore();
            break;
        case SHARE: shareButtonPressed(app->_gameScore); break;
        default: break;
    }
}
