/*
 * Builds the result overlay, slides its layout in and answers its buttons and touches. The
 * constructor creates the node and the rating prompt, runs the advert rule, then loads the layout;
 * score, buttons and diamonds depend on that layout, and without it the overlay stays bare. The
 * score step runs at construction and again on entering, reusing its labels. Leaving works through
 * flags on the app object, set before enterMainScene() is called.
 */
#include "app/scenes/GameOverLayer.h"

#include "app/MyApp.h"
#include "app/scenes/LayoutButtons.h"
#include "app/scenes/RatingPrompt.h"
#include "app/scenes/ScreenLayout.h"
#include "engine/action/EaseSineOut.h"
#include "engine/action/MoveBy.h"
#include "engine/action/RepeatForever.h"
#include "engine/action/ScaleTo.h"
#include "engine/action/Sequence.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/platform/Preferences.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/LayoutReader.h"

namespace ui = engine::ui;

namespace {
// The wiring in the constructor pairs these with the layout's button names, and onOK() switches on
// them.
enum Tag { REPLAY = 1, LEADERBOARD = 2, SHARE = 3, HOME = 4 };
constexpr std::int64_t kInterstitialGap = 45;
}  // namespace

GameOverLayer::GameOverLayer() {
    MASK_LAYER_TAG = 0;
    _btns.clear();
    _uiNode = engine::Node::create();
    addChild(_uiNode);
    // Made before the layout can fail to load, because onEnter() calls the prompt even when there
    // is no _widget.
    prompt_ = std::make_unique<RatingPrompt>(*_uiNode, _btns, "anniu01.mp3", "Button.mp3");
    interstitialRule();

    const float W = app->width(), H = app->height(), cx = app->cx();
    const std::string file = ScreenLayout::file("resultLy", H);
    _widget = ScreenLayout::load(file, "result overlay");
    if (!_widget) return;
    _uiNode->addChild(_widget);
    _widget->setAnchorPoint({0.5f, 1});
    // Starts one screen width to the right and moves back by W: with W = 640 and cx = 320, from x
    // = 960 to 320. The anchor at the top middle keeps it hanging from the upper edge.
    _widget->setPosition(3 * cx, H);
    _widget->runAction(engine::EaseSineOut::create(engine::MoveBy::create(0.2, {-W, 0})));

    _btns = LayoutButtons::wire(
        *_widget,
        {{"Bt_QvKaiShi01", REPLAY},
         {"Bt_QvPaiMing01", LEADERBOARD},
         {"Bt_QvFenXiang01", SHARE},
         {"Bt_QvZhuYe01", HOME}},
        [this](ui::Widget* s, ui::TouchEventType t) { onOK(s, t); }, "result overlay", file);

    scoreAndRating();

    // Reached only with a loaded layout, so the corner tap in onTouch() is not wired up without
    // one.
    setTouchListener(ScreenLayout::forwardTouches(
        [this](const std::string& event, float x, float y) { return onTouch(event, x, y); }));

    auto count = ScreenLayout::addDiamondCounter(*_widget, W, H,
                                                 app->context().prefs.getInteger("coinCount", 0));
    auto gem = engine::Sprite::create("Sp_QvZuanShi01.png");
    gem->setPosition(count->position() - engine::Vec2(60, 0));
    // A child of _widget, so the gem slides in together with the counter it stands beside.
    _widget->addChild(gem, 1);
    gem->runAction(engine::RepeatForever::create(engine::Sequence::create(
        {engine::ScaleTo::create(0.5, 1.2f), engine::ScaleTo::create(0.5, 0.8f)})));
}

// Defined here, where RatingPrompt is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
GameOverLayer::~GameOverLayer() = default;

void GameOverLayer::onEnter() {
    engine::Scene::onEnter();
    scoreAndRating();
}

void GameOverLayer::scoreAndRating() {
    setScore(app->_gameScore);
    PingFenON();
}

std::optional<std::int64_t> GameOverLayer::interstitialDue() {
    const std::int64_t now = app->context().clock.nowSeconds();
    // Exactly 45 seconds is still too soon, 46 is due. With nothing stored the time counts as 0,
    // so the first check passes. If the clock is set back, the difference turns negative and
    // nothing is due until it has caught up.
    if (now - app->context().prefs.getInteger("interstitialTime", 0) <= kInterstitialGap)
        return std::nullopt;
    return now;
}

void GameOverLayer::interstitialRule() {
    auto now = interstitialDue();
    if (!now) return;
    app->native().showInterstitial();
    // GameOverScene reads and writes the same key, so an advert asked for on either screen holds
    // back the other.
    app->context().prefs.setInteger("interstitialTime", static_cast<int>(*now));
}

void GameOverLayer::setScore(int score) {
    // Without a layout the whole step is skipped, the leaderboard submission included.
    if (!_widget) return;
    // Each run of the step leaves one score label and one best label.
    if (ui::Widget* plate = ui::seekByName(*_widget, "Sp_QvFenShu01")) {
        // Created once and kept, so a second run only replaces the text and does not stack labels
        // on the plate.
        if (!scoreLabel_) {
            scoreLabel_ = engine::Label::createWithBMFont("Qvziti.fnt", "");
            scoreLabel_->setScale(0.8f);
            scoreLabel_->setColor({0, 0, 0});
            engine::Size s = plate->contentSize();
            scoreLabel_->setPosition(s.width / 2, s.height * 2 / 3);
            plate->addChild(scoreLabel_, 1);
        }
        scoreLabel_->setString(std::to_string(score));
    }
    // Each mode has its own best, "score0" for mode 0. It is only read here, so a new record must
    // be stored before this runs.
    const std::string key = "score" + std::to_string(app->_gameMode);
    const int best = app->context().prefs.getInteger(key, 0);
    if (ui::Widget* plate = ui::seekByName(*_widget, "Sp_QvZuiGaoFen01")) {
        if (!bestLabel_) {
            bestLabel_ = engine::Label::createWithBMFont("Qvziti.fnt", "");
            bestLabel_->setScale(0.45f);
            bestLabel_->setColor({0, 0, 0});
            bestLabel_->setPosition(200, 18);
            plate->addChild(bestLabel_, 1);
        }
        bestLabel_->setString(std::to_string(best));
    }
    // Submits the stored best, not the score passed in, to the board named after the mode.
    if (app->_newRecord && app->native().isIOS())
        app->native().submitLeaderboard("submitLeaderboard" + std::to_string(app->_gameMode), best);
}

bool GameOverLayer::onTouch(const std::string& event, float x, float y) {
    if (event != "began") return false;
    // The right quarter and top eighth when cx and cy are the screen's middle: with cx = 320 and
    // cy = 480, x above 480 and y above 840.
    if (x > 3 * app->cx() / 2 && y > 7 * app->cy() / 4) {
        // The opposite of what HOME sets; the other two flags are reset alike in both.
        app->_shopHide = false;
        app->_coutinue = false;
        app->_gameMode = 0;
        app->enterMainScene();
    }
    // A "began" is claimed wherever it lands, not just in the corner.
    return true;
}

void GameOverLayer::onOK(ui::Widget* sender, ui::TouchEventType type) {
    // Acts on the press, not the release, and ignores the later events of the same touch.
    if (type != ui::TouchEventType::Began || !sender) return;
    app->playEffect("anniu01.mp3");
    switch (sender->tag()) {
        // Leaves the flags and _gameMode alone, so the mode just played stays set.
        case REPLAY: app->enterMainScene(); break;
        case LEADERBOARD:
            if (app->native().isIOS()) app->native().showGameCenter();
            break;
        case SHARE: shareButtonPressed(app->_gameScore); break;
        case HOME:
            app->_shopHide = true;
            app->_coutinue = false;
            app->_gameMode = 0;
            app->enterMainScene();
            break;
        default: break;
    }
}

void GameOverLayer::shareButtonPressed(int steps) {
    app->native().shareScore(steps);
}

// ---------------------------------------------------------------- the rating prompt

void GameOverLayer::PingFenON() {
    prompt_->PingFenON();
}
void GameOverLayer::PingFen() {
    prompt_->PingFen();
}
void GameOverLayer::onPingFenOK() {
    prompt_->onPingFenOK();
}
void GameOverLayer::onPingFenCancel() {
    prompt_->onPingFenCancel();
}
