#include "app/scenes/MainScene.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "app/MyApp.h"
#include "app/data/DataMgr.h"
#include "app/scenes/GameOverLayer.h"
#include "app/scenes/HTTP.h"
#include "app/scenes/ScreenLayout.h"
#include "app/scenes/TitleLayer.h"
#include "engine/action/CallFunc.h"
#include "engine/action/DelayTime.h"
#include "engine/action/FadeOut.h"
#include "engine/action/MoveBy.h"
#include "engine/action/RepeatForever.h"
#include "engine/action/ScaleTo.h"
#include "engine/action/Sequence.h"
#include "engine/action/Spawn.h"
#include "engine/action/TintTo.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/platform/Audio.h"
#include "engine/platform/Files.h"
#include "engine/platform/Preferences.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"

using engine::Color3B;
using engine::Vec2;

namespace {

constexpr double kTimeStep = 1.0 / 60;
constexpr double kScrollFactor = 0.5776;
constexpr float kPickUpRadius = 45;
constexpr float kLookAhead = 100;
constexpr float kTestDrop = 15;
constexpr double kColourInterval = 15;
constexpr int kPlatformTag = 999;
constexpr int kUp = -1;     // an up-left step in a shape
constexpr int kRight = +1;  // an up-right step

engine::Random& rng() {
    return app->context().random;
}
int randomBetween(int low, int high) {
    return rng().between(low, high);
}

}  // namespace

const MainScene::RoadShape MainScene::ROAD_SHAPES[6] = {
    {10, {kUp, kUp, kRight}, {kRight, kRight, kUp, kUp}},
    {10, {kUp, kUp, kRight, kRight}, {kRight, kRight, kRight, kUp, kUp}},
    {10, {kUp, kUp, kUp, kRight}, {kRight, kRight, kUp, kUp, kUp}},
    {12, {kUp, kUp, kUp, kRight, kRight}, {kRight, kRight, kRight, kUp, kUp, kUp}},
    {12, {kUp, kUp, kUp, kRight, kRight}, {kRight, kRight, kUp, kRight, kUp, kUp}},
    {12, {kUp, kUp, kRight, kUp, kRight}, {kRight, kRight, kRight, kUp, kUp, kUp}},
};

const Color3B MainScene::BG_COLOR_TABLE[10] = {
    {92, 155, 229},  {218, 213, 71},  {147, 220, 78},  {57, 199, 176},  {65, 170, 225},
    {134, 117, 218}, {218, 117, 187}, {218, 186, 117}, {227, 113, 107}, {145, 145, 145},
};

std::uint64_t MainScene::seedFromTime(std::int64_t unixSeconds) {
    std::string digits = std::to_string(unixSeconds);
    std::reverse(digits.begin(), digits.end());
    return std::stoull(digits.substr(0, 6));
}

Color3B MainScene::bgColor(int row) const {
    if (row < 1 || row > static_cast<int>(BG_COLOR.size()))
        return BG_COLOR.empty() ? Color3B() : BG_COLOR.back();
    return BG_COLOR[static_cast<std::size_t>(row - 1)];
}

MainScene::MainScene() {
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

    rng().seed(seedFromTime(app->context().clock.nowSeconds()));

    const float W = app->width(), H = app->height(), cx = app->cx(), cy = app->cy();
    bgNode = engine::LayerColor::create({255, 255, 255, 255}, W, H);
    bgNode->setAnchorPoint({0.5f, 0.5f});  // scaled about its centre
    bgNode->setPosition(cx, cy);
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
        app->setObject(MyApp::INSTANCE_HTTP, std::make_shared<HTTP>());
        engine::Log::info("create http");
    }
    engine::Preferences& prefs = app->context().prefs;
    const bool firstPush = prefs.getBool("firstPush", true);
    if (!firstPush && app->_first) {
        app->_first = false;
        app->getObjectAs<HTTP>(MyApp::INSTANCE_HTTP)->GetAppList();
    } else if (firstPush) {
        prefs.setBool("firstPush", false);
        app->_first = true;
    }
}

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
    app->_ballNum = app->context().prefs.getInteger("itemSelect", 1);
    changeBallColor();
}

void MainScene::changeBallColor() {
    DataMgr data;
    Color3B colour{255, 255, 255};
    auto table = data.tbDatas.find(DataMgr::BALL);
    int position = app->_ballNum.value_or(0);
    if (table != data.tbDatas.end() && table->second.is_array() && position >= 1 &&
        position <= static_cast<int>(table->second.size())) {
        const auto& record = table->second[static_cast<std::size_t>(position - 1)];
        auto channel = [&](const char* key) {
            return static_cast<std::uint8_t>(std::clamp(record.value(key, 255), 0, 255));
        };
        if (record.is_object()) colour = {channel("R"), channel("G"), channel("B")};
    }
    _ball->setColor(colour);
    ballColor = colour;
}

void MainScene::pauseButtonKick(engine::Node* event, engine::TouchPhase eventType) {
    if (eventType != engine::TouchPhase::Began) return;
    if (app->_isPlayingMusic) app->context().audio.playEffect("anniu.mp3");
    if (event && event->tag() == 1) {
        if (pauseUiLayer) pauseUiLayer->setVisible(false);
        app->director().resume();
    } else {
        if (Update_) unschedule(*Update_);
        Update_.reset();
        app->enterTitleScene();
    }
}

// ---------------------------------------------------------------- the path

std::shared_ptr<Box> MainScene::infoBox() {
    ++boxNum;
    auto tile = Box::create();
    auto top = engine::Sprite::create("Sp_QvFangKuai01.png");
    auto left = engine::Sprite::create("Sp_QvFangKuai02.png");
    auto right = engine::Sprite::create("Sp_QvFangKuai03.png");
    const float w1 = top->contentSize().width, h1 = top->contentSize().height;
    top->setAnchorPoint({0.5f, 1});
    top->setPosition(0, 0);
    left->setAnchorPoint({1, 1});
    left->setPosition(0, -h1 / 2);
    right->setAnchorPoint({0, 1});
    right->setPosition(0, -h1 / 2);
    tile->addChild(top, 1);
    tile->addChild(left, 1);
    tile->addChild(right, 1);

    if (boxNum > 20 && randomBetween(1, 10) == 1) {
        auto coin = engine::Node::create();
        coin->setPosition(w1 / 2, h1 / 2 + 30);
        top->addChild(coin, 1);
        arr_coin.push_back(coin);
        auto gem = engine::Sprite::create("Sp_QvZhuanShi01.png");
        auto shadow = engine::Sprite::create("Sp_QvYinZi01.png");
        coin->addChild(gem, 1);
        coin->addChild(shadow, 1);
        gem->runAction(engine::RepeatForever::create(engine::Sequence::create(
            {engine::MoveBy::create(0.8, {0, 10}), engine::MoveBy::create(0.8, {0, -10})})));
        shadow->runAction(engine::RepeatForever::create(engine::Sequence::create(
            {engine::ScaleTo::create(0.8, 0.8f), engine::ScaleTo::create(0.8, 1.0f)})));
    }

    tile->childMode = randomBetween(1, 2);
    tile->arr_original = {{-w1 / 2, -h1 / 2}, {0, -h1}, {w1 / 2, -h1 / 2}, {0, 0}};
    tile->arr_reality.assign(4, Vec2());
    tile->vertex = 4;
    for (auto& face : tile->children()) face->setColor(bgColor(colorMode));
    return tile;
}

void MainScene::infoFirstBox() {
    auto platform = Box::create();
    platform->setTag(kPlatformTag);
    auto image = engine::Sprite::create("Sp_QvFangKuai04.png");
    image->setPosition(0, 0);
    image->setAnchorPoint({0.5f, 1});
    image->setColor(bgColor(colorMode));
    platform->addChild(image);
    platform->setPosition(app->cx(), app->cy() + 200);
    centerNode->addChild(platform, z);
    arr_box.push_back(platform);
    const float hw = image->contentSize().width / 2;
    platform->arr_original = {{-hw, -238}, {0, -476}, {hw, -238}, {0, 0}};
    platform->childMode = randomBetween(1, 2);
}

void MainScene::createScene() {
    // The lattice steps follow from the top face's size.
    auto top = engine::Sprite::create("Sp_QvFangKuai01.png");
    if (top->contentSize().width > 0) {
        topW_ = top->contentSize().width;
        topH_ = top->contentSize().height;
    }
    stepX_ = topW_ / 2 - 1;
    stepY_ = topH_ / 2 - 1;
    infoFirstBox();
    for (int i = 0; i < 20; ++i) addNewBox();
}

void MainScene::placeTile(const std::shared_ptr<Box>& tile, Vec2 topVertex, int zOrder) {
    tile->setPosition(topVertex);
    centerNode->addChild(tile, zOrder);
}

void MainScene::addNewBox() {
    if (arr_box.empty()) return;
    ++boxrecord;
    --z;
    Box& newest = *arr_box.back();
    const float x = newest.position().x;
    const float W = app->width();
    if (x > 4 * W / 5) {
        newest.childMode = 1;
    } else if (x < W / 5) {
        newest.childMode = 2;
    } else if (app->_gameMode == 2 && 3 * W / 8 < x && x < 5 * W / 8) {
        newest.childMode = randomBetween(1, 2);
        if (boxrecord > 5) {
            boxrecord = 0;
            newest.childMode = 3;
        }
    }
    const Vec2 from = newest.position();
    if (newest.childMode == 1 || newest.childMode == 2) {
        Vec2 at = from + Vec2(newest.childMode == 1 ? -stepX_ : stepX_, stepY_);
        auto tile = infoBox();
        placeTile(tile, at, z);
        arr_box.push_back(tile);
        return;
    }
    int builder = randomBetween(1, 6);
    int side = randomBetween(1, 2);
    Vec2 head = from + Vec2(side == 1 ? -stepX_ : stepX_, stepY_);
    switch (builder) {
        case 1: roadModeA(z, head); break;
        case 2: roadModeB(z, head); break;
        case 3: roadModeC(z, head); break;
        case 4: roadModeD(z, head); break;
        case 5: roadModeE(z, head); break;
        default: roadModeF(z, head); break;
    }
}

void MainScene::roadMode(const RoadShape& shape, int headZ, Vec2 pos) {
    z -= shape.zDrop;
    auto head = infoBox();
    placeTile(head, pos, headZ);
    arr_box.push_back(head);

    auto branch = [&](const std::vector<int>& steps) {
        std::vector<std::shared_ptr<Box>> tiles;
        Vec2 at = pos;
        int row = 0;
        for (int step : steps) {
            at += Vec2(step * stepX_, stepY_);
            ++row;
            auto tile = infoBox();
            placeTile(tile, at, headZ - row);
            tiles.push_back(tile);
        }
        return tiles;
    };
    auto left = branch(shape.left);
    auto right = branch(shape.right);
    // Row by row: the left tile, then the right one; the join alone in the last row.
    for (std::size_t row = 0; row < right.size(); ++row) {
        if (row < left.size()) arr_box.push_back(left[row]);
        arr_box.push_back(right[row]);
    }
}

// ---------------------------------------------------------------- the run

Vec2 MainScene::ballPosition() const {
    return _ball->worldPosition();
}

void MainScene::Update(float) {
    const double dt = kTimeStep;
    if (firstKick > 0 || isOver) return;
    if (resetTime < 1) {
        resetTime += 0.01;
        if (resetTime > 1) resetTime = 1;
    }
    if (ballSpeed > 0)
        ballSpeed = ballSpeed2 * resetTime;
    else if (ballSpeed < 0)
        ballSpeed = -ballSpeed2 * resetTime;

    Vec2 c = centerNode->position();
    centerNode->setPosition(c.x,
                            static_cast<float>(c.y - std::abs(ballSpeed) * dt * kScrollFactor));

    const float cy = app->cy();
    if (!arr_box.empty()) {
        if (arr_box.back()->worldPosition().y < 3 * cy) addNewBox();
        std::shared_ptr<Box> oldest = arr_box.front();
        if (oldest->worldPosition().y < 0.6f * cy) {
            if (oldest->tag() == kPlatformTag) boxLock = false;
            arr_box.erase(arr_box.begin());
            Box* raw = oldest.get();
            oldest->runAction(engine::Sequence::create({
                engine::MoveBy::create(0.5, {0, -cy}),
                engine::CallFunc::create([raw] {
                    raw->removeAllChildren();
                    raw->removeFromParent();
                }),
            }));
        }
    }

    const Vec2 ball = ballPosition();
    for (std::size_t i = 0; i < arr_coin.size(); ++i) {
        Vec2 d = arr_coin[i]->worldPosition();
        if (d.y > ball.y + kLookAhead) break;
        if (d.y < 0.6f * cy) {
            arr_coin.erase(arr_coin.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
        if (ball.distance(d) < kPickUpRadius) {
            pickUp(i);
            break;
        }
    }

    Vec2 p = _ball->position();
    _ball->setPosition(static_cast<float>(p.x + ballSpeed * dt), p.y);
    if (!ballCollision()) endOfRun();
}

void MainScene::playEffect(const std::string& file) {
    if (app->_isPlayingMusic) app->context().audio.playEffect(file);
}

void MainScene::pickUp(std::size_t coinIndex) {
    engine::Preferences& prefs = app->context().prefs;
    prefs.setInteger("coinCount", prefs.getInteger("coinCount", 0) + 1);
    rushScore(2);
    playEffect("zuanshi01.mp3");
    const Vec2 at = _ball->position();

    auto sparkle = engine::ParticleSystem::create("xiaoshi01.plist");
    sparkle->setPosition(at);
    sparkle->setAutoRemoveOnFinish(true);
    addChild(sparkle, 9);

    auto plus = engine::Label::createWithSystemFont("+2", "Arial-BoldMT", 40);
    plus->setColor({255, 67, 186});
    plus->setPosition(at);
    addChild(plus, 10);
    float side = randomBetween(1, 2) == 1 ? -40.f : 40.f;
    engine::Label* raw = plus.get();
    plus->runAction(engine::Sequence::create({
        engine::Spawn::create(
            {engine::MoveBy::create(1.0, {side, 90}), engine::FadeOut::create(1.0)}),
        engine::CallFunc::create([raw] { raw->removeFromParent(); }),
    }));

    std::shared_ptr<engine::Node> coin = arr_coin[coinIndex];
    coin->removeFromParent();
    arr_coin.erase(arr_coin.begin() + static_cast<std::ptrdiff_t>(coinIndex));
}

bool MainScene::onTouch(const std::string& event, float, float) {
    if (isOver) return false;
    if (firstKick > 0) {
        --firstKick;
        if (firstKick > 0) return false;
    }
    if (firstKick == 0) {
        _explain->setVisible(false);
        _color = schedule([this](float) { changeColor(); }, kColourInterval);
        ballSpeed = randomBetween(1, 2) == 1 ? 280 : -280;
        firstKick = -1;
        return false;
    }
    if (event != "began") return false;
    playEffect("dianji01.mp3");
    ballSpeed = -ballSpeed;
    rushScore(1);
    return true;
}

bool MainScene::ballCollision() {
    const int hit = lastTileUnder(ballPosition(), 0, true);
    if (hit >= 0) deadPos = hit;
    return hit >= 0;
}

int MainScene::lastTileUnder(Vec2 ball, float drop, bool refill) const {
    const float upper = ball.y + (boxLock ? 300.f : 100.f);
    const float lower = ball.y - kTestDrop;
    const Vec2 test(ball.x, ball.y - kTestDrop);
    int hit = -1;
    std::vector<Vec2> scratch;
    for (std::size_t i = 0; i < arr_box.size(); ++i) {
        Box& tile = *arr_box[i];
        Vec2 p = tile.worldPosition();
        p.y -= drop;
        if (p.y >= upper) break;
        if (p.y <= lower) continue;
        const std::size_t n =
            std::min(static_cast<std::size_t>(std::max(tile.vertex, 0)), tile.arr_original.size());
        std::vector<Vec2>& rhombus = refill ? tile.arr_reality : scratch;
        if (!refill) rhombus.assign(n, Vec2());
        for (std::size_t v = 0; v < n && v < rhombus.size(); ++v)
            rhombus[v] = tile.arr_original[v] + p;
        if (isCollidePolygonAndPoint(test, rhombus)) hit = static_cast<int>(i);
    }
    return hit;
}

bool MainScene::isCollidePolygonAndPoint(Vec2 t, const std::vector<Vec2>& v) {
    if (v.empty()) return false;
    bool inside = false;
    std::size_t j = v.size() - 1;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const Vec2 a = v[i], b = v[j];
        bool straddles = (a.y < t.y && b.y >= t.y) || (b.y < t.y && a.y >= t.y);
        if (straddles && (a.x <= t.x || b.x <= t.x)) {
            double xc = a.x + (static_cast<double>(t.y) - a.y) / (static_cast<double>(b.y) - a.y) *
                                  (b.x - a.x);
            if (std::abs(xc - t.x) < 0.01) return true;
            if (xc < t.x) inside = !inside;
        }
        j = i;
    }
    return inside;
}

void MainScene::rushScore(int n) {
    score += n;
    scoreLab->setString(std::to_string(score));
}

void MainScene::rushTitleCoin() {
    if (auto* title = dynamic_cast<TitleLayer*>(titleLayer.get())) title->rushCoin();
}

// ---------------------------------------------------------------- the end of a run

void MainScene::endOfRun() {
    if (_color) unschedule(*_color);
    _color.reset();
    playEffect("siwang01.mp3");

    auto burst = engine::ParticleSystem::create("baoza01.plist");
    engine::Color4F colour(ballColor.r / 255.f, ballColor.g / 255.f, ballColor.b / 255.f, 1);
    burst->setStartColor(colour);
    burst->setEndColor(colour);
    burst->setPosition(_ball->position());
    burst->setAutoRemoveOnFinish(true);
    addChild(burst, 9);

    ballSpeed = 0;
    isOver = true;
    _ball->setVisible(false);
    shakeScene(2.5f);
    colorMode = 9;
    changeColor();
    if (app->native().isIOS()) screen();
    engine::Label* label = scoreLab.get();
    runAction(engine::Sequence::create({
        engine::DelayTime::create(0.8),
        engine::CallFunc::create([this, label] {
            label->setVisible(false);
            gameOver();
        }),
    }));
}

void MainScene::changeColor() {
    ++colorMode;
    if (colorMode > 9 && !isOver) colorMode = 1;
    const Color3B colour = bgColor(colorMode);
    for (auto& tile : arr_box)
        for (auto& face : tile->children()) face->runAction(engine::TintTo::create(1.0, colour));
}

void MainScene::shakeScene(float force) {
    std::vector<std::shared_ptr<engine::ActionInterval>> moves;
    for (int k = 6; k >= 2; --k) {
        moves.push_back(engine::MoveBy::create(0.04, {k * force, 0}));
        moves.push_back(engine::MoveBy::create(0.04, {-k * force, 0}));
    }
    runAction(engine::Sequence::create(std::move(moves)));
}

void MainScene::screen() {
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

    rng().seed(seedFromTime(app->context().clock.nowSeconds()));
    int n = randomBetween(12500, 27896);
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

    running->addChild(banner, 20000, 0);
    lastBannerNumber_ = n;

    const engine::Size screenPx = app->director().frameSize();
    const int pw = static_cast<int>(screenPx.width), ph = static_cast<int>(screenPx.height);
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

void MainScene::gameOver() {
    if (Update_) unschedule(*Update_);
    Update_.reset();
    engine::Preferences& prefs = app->context().prefs;
    const std::string key = "score" + std::to_string(app->_gameMode);
    if (score > prefs.getInteger(key, 0)) {
        app->_newRecord = true;
        prefs.setInteger(key, score);
    }
    app->_gameScore = score;
    auto result = std::make_shared<GameOverLayer>();
    result->setPosition(0, 0);
    addChild(result, 999);
    prefs.setInteger("coinNum", coinNum);
}

void MainScene::resurrection() {
    if (deadPos < 0 || deadPos >= static_cast<int>(arr_box.size())) return;
    Box& tile = *arr_box[static_cast<std::size_t>(deadPos)];
    Vec2 world = tile.worldPosition();
    _ball->setPosition(_uiNode->convertToNodeSpace({world.x, world.y - 30}));
    _ball->setVisible(true);
    isOver = false;
    _color = schedule([this](float) { changeColor(); }, kColourInterval);
    resetTime = 0.0001;
    bool nextIsRight = deadPos + 1 < static_cast<int>(arr_box.size()) &&
                       arr_box[static_cast<std::size_t>(deadPos + 1)]->worldPosition().x > world.x;
    ballSpeed = nextIsRight ? 300 : -300;
}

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
        {"shareNumber",
         lastBannerNumber_ ? nlohmann::json(*lastBannerNumber_) : nlohmann::json(nullptr)},
    };
}
