/*
 * Builds the play scene and keeps the state of one run. The constructor resets that state, puts
 * the interface under _uiNode, calls createScene() and createBall(), and then deals with the
 * promotion client; onEnter() starts the frame timer. The handles Update_ and _color stand for the
 * frame update and the colour cycle. Values shared between scenes, such as the chosen ball and the
 * title flag, sit in app.
 */
#include "app/scenes/MainScene.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "app/MyApp.h"
#include "app/data/DataMgr.h"
#include "app/promo/HTTP.h"
#include "app/scenes/ScreenLayout.h"
#include "app/scenes/TitleLayer.h"
#include "engine/action/TintTo.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/platform/Preferences.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"

using engine::Color3B;

namespace {

constexpr double kColourInterval = 15;

}  // namespace

const Color3B MainScene::BG_COLOR_TABLE[10] = {
    {92, 155, 229},  {218, 213, 71},  {147, 220, 78},  {57, 199, 176},  {65, 170, 225},
    {134, 117, 218}, {218, 117, 187}, {218, 186, 117}, {227, 113, 107}, {145, 145, 145},
};

// Reversing puts the fastest-changing digits first, so scenes made a second apart get widely
// spaced seeds: 1700000123 reverses to 3210000071 and gives 321000, and one second later gives
// 421000. Leading zeros drop out, so 1700000120 gives 21000.
std::uint64_t MainScene::seedFromTime(std::int64_t unixSeconds) {
    std::string digits = std::to_string(unixSeconds);
    std::reverse(digits.begin(), digits.end());
    return std::stoull(digits.substr(0, 6));
}

// Rows count from 1. With the ten-entry table, row 1 is {92, 155, 229}, while 0 or 11 falls back
// to the last entry, {145, 145, 145}. The empty check keeps back() off an empty table.
Color3B MainScene::bgColor(int row) const {
    if (row < 1 || row > static_cast<int>(BG_COLOR.size()))
        return BG_COLOR.empty() ? Color3B() : BG_COLOR.back();
    return BG_COLOR[static_cast<std::size_t>(row - 1)];
}

MainScene::MainScene() {
    // Has to come before the title branch, which replaces the firstKick of 1 set here with 2.
    reset();
    if (!app->_coutinue) {
        firstKick = 2;
        titleLayer = std::make_shared<TitleLayer>();
        titleLayer->setPosition(0, 0);
        addChild(titleLayer, 999);
        app->_coutinue = true;
        if (!app->_shopHide) titleLayer->setPosition(app->width(), app->height());
    }
    _uiNode = engine::Node::create();
    addChild(_uiNode);

    app->context().random.seed(seedFromTime(app->context().clock.nowSeconds()));

    const float W = app->width(), H = app->height(), cx = app->cx(), cy = app->cy();
    bgNode = engine::LayerColor::create({255, 255, 255, 255}, W, H);
    bgNode->setAnchorPoint({0.5f, 0.5f});  // scaled about its centre
    bgNode->setPosition(cx, cy);
    // At 1.2 times about the centre, the backdrop overhangs each edge by a tenth of the screen's
    // size.
    bgNode->setScale(1.2f);
    _uiNode->addChild(bgNode, -1, 10);

    centerNode = engine::Node::create();
    centerNode->setPosition(0, 0);
    _uiNode->addChild(centerNode, 1);

    scoreLab = engine::Label::createWithBMFont("Qvziti.fnt", "0");
    scoreLab->setScale(0.5f);
    scoreLab->setColor({0, 0, 0});
    scoreLab->setAnchorPoint({1, 0.5f});
    scoreLab->setPosition(W - 20, H - 50);
    _uiNode->addChild(scoreLab, 9);

    bool chinese = app->context().device.language == "zh";
    _explain = engine::Label::createWithSystemFont(chinese ? "点击开始" : "TAP TO START",
                                                   "Arial-BoldMT", 40);
    _explain->setPosition(cx, 1.5f * cy);
    _explain->setColor({0, 0, 0});
    _uiNode->addChild(_explain, 9);

    setTouchListener(ScreenLayout::forwardTouches(
        [this](const std::string& event, float x, float y) { return onTouch(event, x, y); }));

    createScene();
    createBall();

    // One promotion client per process; the list is fetched at most once per launch, and not
    // at the very first play scene on a device.
    if (!app->isObjectExists(MyApp::INSTANCE_HTTP)) {
        // The app holds the client because its request callbacks keep a raw pointer to it and may
        // run after this scene is gone.
        app->setObject(MyApp::INSTANCE_HTTP, std::make_shared<HTTP>());
        engine::Log::info("create http");
    }
    engine::Preferences& prefs = app->context().prefs;
    const bool firstPush = prefs.getBool("firstPush", true);
    // On a device's first play scene only the flags change. The next one reads firstPush as false
    // and _first as true, clears _first and requests the list.
    if (!firstPush && app->_first) {
        app->_first = false;
        app->getObjectAs<HTTP>(MyApp::INSTANCE_HTTP)->GetAppList();
    } else if (firstPush) {
        prefs.setBool("firstPush", false);
        app->_first = true;
    }
}

// Forgets the timer handles without unscheduling them, so a running timer has to go through
// stopTimer() first. Also resumes a director left paused by the previous run.
void MainScene::reset() {
    engine::Director& director = app->director();
    if (director.isPaused()) director.resume();
    firstKick = 1;
    isOver = false;
    score = 0;
    ballSpeed = 0;
    ballSpeed2 = 280;
    resetTime = 1;
    z = 200000;
    boxNum = 0;
    boxrecord = 0;
    arr_box.clear();
    arr_coin.clear();
    boxLock = true;
    deadPos = 0;
    colorMode = 1;
    coinNum = 0;
    ballColor = {255, 255, 255};
    BG_COLOR.assign(std::begin(BG_COLOR_TABLE), std::end(BG_COLOR_TABLE));
    Update_.reset();
    _color.reset();
    pauseUiLayer.reset();
    app->_newRecord = false;
    app->_gameScore = 0;
}

// Entering again while Update_ is held adds no second timer, and a finished run gets none.
void MainScene::onEnter() {
    engine::Scene::onEnter();
    // The per-frame update belongs to the scene, so it stands still while the scene is paused.
    if (!Update_ && !isOver) Update_ = schedule([this](float dt) { Update(dt); }, 0);
}

void MainScene::onExit() {
    engine::Scene::onExit();
}

void MainScene::createBall() {
    _ball = engine::Sprite::create("Sp_QvJueSe01.png");
    upBall = engine::Sprite::create("Sp_QvJueSe00.png");
    upBall->setPosition(19, 19);
    _ball->addChild(upBall, 9);
    _ball->setPosition(app->cx(), app->cy() + 20);
    _uiNode->addChild(_ball, 9);
    // changeBallColor() reads _ballNum, so the stored choice is loaded first, with 1 as the
    // default.
    app->_ballNum = app->context().prefs.getInteger("itemSelect", 1);
    changeBallColor();
}

// A missing record or one without a colour gives white; ballColor is kept equal to the sprite's
// tint.
void MainScene::changeBallColor() {
    DataMgr data;
    const nlohmann::json* record = data.record(DataMgr::BALL, app->_ballNum.value_or(0));
    const Color3B colour =
        (record ? DataMgr::colourField(*record) : std::nullopt).value_or(Color3B{255, 255, 255});
    _ball->setColor(colour);
    ballColor = colour;
}

// Acts on the first phase alone, so one press counts once. Tag 1 resumes the game; another tag, or
// a null event, leaves for the title.
void MainScene::pauseButtonKick(engine::Node* event, engine::TouchPhase eventType) {
    if (eventType != engine::TouchPhase::Began) return;
    app->playEffect("anniu.mp3");
    if (event && event->tag() == 1) {
        if (pauseUiLayer) pauseUiLayer->setVisible(false);
        app->director().resume();
    } else {
        stopTimer(Update_);
        app->enterTitleScene();
    }
}

void MainScene::rushTitleCoin() {
    if (titleLayer) titleLayer->rushCoin();
}

void MainScene::startColourCycle() {
    _color = schedule([this](float) { changeColor(); }, kColourInterval);
}

// Clearing the handle as well lets onEnter() schedule the update again.
void MainScene::stopTimer(std::optional<engine::TimerHandle>& timer) {
    if (timer) unschedule(*timer);
    timer.reset();
}

void MainScene::changeColor() {
    ++colorMode;
    // During play the mode runs 2 to 9 and wraps to 1, so a round takes 9 x 15 = 135 seconds and
    // skips row 10. Once isOver is set it climbs past 9, and bgColor() keeps giving the last
    // entry.
    if (colorMode > 9 && !isOver) colorMode = 1;
    const Color3B colour = bgColor(colorMode);
    for (auto& tile : arr_box)
        for (auto& face : tile->children()) face->runAction(engine::TintTo::create(1.0, colour));
}

// Timers are reported as held or not, and the tile and coin lists by size.
void MainScene::describe(nlohmann::json& out) const {
    auto colour = [](Color3B c) { return nlohmann::json::array({c.r, c.g, c.b}); };
    nlohmann::json table = nlohmann::json::array();
    for (auto& c : BG_COLOR) table.push_back(colour(c));
    out["state"] = {
        {"firstKick", firstKick},
        {"isOver", isOver},
        {"score", score},
        {"ballSpeed", ballSpeed},
        {"ballSpeed2", ballSpeed2},
        {"resetTime", resetTime},
        {"z", z},
        {"boxNum", boxNum},
        {"boxrecord", boxrecord},
        {"arr_box", arr_box.size()},
        {"arr_coin", arr_coin.size()},
        {"boxLock", boxLock},
        {"deadPos", deadPos},
        {"colorMode", colorMode},
        {"coinNum", coinNum},
        {"ballColor", colour(ballColor)},
        {"BG_COLOR", table},
        {"_Update", Update_.has_value()},
        {"_color", _color.has_value()},
        {"shareNumber", end_.lastBannerNumber() ? nlohmann::json(*end_.lastBannerNumber())
                                                : nlohmann::json(nullptr)},
    };
}
