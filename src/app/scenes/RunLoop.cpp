/*
 * Runs the play step by step and judges whether the ball is still on the path. The ball itself
 * moves sideways, and the climb comes from centerNode sliding down. Update scrolls, adds and drops
 * tiles, handles coins, moves the ball and then tests it; the test comes last so that it sees the
 * new positions, and a miss hands over to endOfRun. Touches set the sign of ballSpeed, while
 * firstKick and isOver decide whether Update and onTouch act.
 */
#include "app/scenes/RunLoop.h"

#include <algorithm>
#include <cmath>

#include "app/MyApp.h"
#include "app/scenes/MainScene.h"
#include "app/scenes/PathBuilder.h"
#include "app/scenes/RunEndEffects.h"
#include "engine/action/CallFunc.h"
#include "engine/action/FadeOut.h"
#include "engine/action/MoveBy.h"
#include "engine/action/Sequence.h"
#include "engine/action/Spawn.h"
#include "engine/base/Random.h"
#include "engine/platform/Preferences.h"
#include "engine/scene/Label.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"

using engine::Vec2;

namespace {

constexpr float kPickUpRadius = 45;
constexpr float kLookAhead = 100;
constexpr float kTestDrop = 15;

}  // namespace

Vec2 RunLoop::ballPosition() const {
    return scene_._ball->worldPosition();
}

void RunLoop::Update(float) {
    MainScene& s = scene_;
    const double dt = kTimeStep;
    if (s.firstKick > 0 || s.isOver) return;
    if (s.resetTime < 1) {
        s.resetTime += 0.01;
        if (s.resetTime > 1) s.resetTime = 1;
    }
    // The size of the speed is rebuilt here; from the old value just the sign survives.
    if (s.ballSpeed > 0)
        s.ballSpeed = s.ballSpeed2 * s.resetTime;
    else if (s.ballSpeed < 0)
        s.ballSpeed = -s.ballSpeed2 * s.resetTime;

    Vec2 c = s.centerNode->position();
    s.centerNode->setPosition(c.x,
                              static_cast<float>(c.y - std::abs(s.ballSpeed) * dt * kScrollFactor));

    const float cy = app->cy();
    if (!s.arr_box.empty()) {
        if (s.arr_box.back()->worldPosition().y < 3 * cy) path_.addNewBox();
        std::shared_ptr<Box> oldest = s.arr_box.front();
        if (oldest->worldPosition().y < 0.6f * cy) {
            // The platform is far deeper than a tile, so boxLock keeps the collision window at 300
            // above the ball until the platform is dropped, and 100 after that.
            if (oldest->tag() == PathBuilder::kPlatformTag) s.boxLock = false;
            s.arr_box.erase(s.arr_box.begin());
            // A raw pointer keeps the action from owning its own node; after the erase, the parent
            // keeps the tile alive while it falls.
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
    // At most one coin leaves the list per update; the loop breaks after an erase, since the index
    // no longer fits.
    for (std::size_t i = 0; i < s.arr_coin.size(); ++i) {
        Vec2 d = s.arr_coin[i]->worldPosition();
        if (d.y > ball.y + kLookAhead) break;
        // A coin left behind is dropped from the list alone; its node goes with the tile.
        if (d.y < 0.6f * cy) {
            s.arr_coin.erase(s.arr_coin.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
        if (ball.distance(d) < kPickUpRadius) {
            pickUp(i);
            break;
        }
    }

    Vec2 p = s._ball->position();
    s._ball->setPosition(static_cast<float>(p.x + s.ballSpeed * dt), p.y);
    if (!ballCollision()) end_.endOfRun();
}

void RunLoop::pickUp(std::size_t coinIndex) {
    engine::Preferences& prefs = app->context().prefs;
    prefs.setInteger("coinCount", prefs.getInteger("coinCount", 0) + 1);
    rushScore(2);
    app->playEffect("zuanshi01.mp3");
    const Vec2 at = scene_._ball->position();

    auto sparkle = engine::ParticleSystem::create("xiaoshi01.plist");
    sparkle->setPosition(at);
    sparkle->setAutoRemoveOnFinish(true);
    scene_.addChild(sparkle, 9);

    auto plus = engine::Label::createWithSystemFont("+2", "Arial-BoldMT", 40);
    plus->setColor({255, 67, 186});
    plus->setPosition(at);
    scene_.addChild(plus, 10);
    float side = app->context().random.between(1, 2) == 1 ? -40.f : 40.f;
    engine::Label* raw = plus.get();
    plus->runAction(engine::Sequence::create({
        engine::Spawn::create(
            {engine::MoveBy::create(1.0, {side, 90}), engine::FadeOut::create(1.0)}),
        engine::CallFunc::create([raw] { raw->removeFromParent(); }),
    }));

    std::shared_ptr<engine::Node> coin = scene_.arr_coin[coinIndex];
    coin->removeFromParent();
    scene_.arr_coin.erase(scene_.arr_coin.begin() + static_cast<std::ptrdiff_t>(coinIndex));
}

bool RunLoop::onTouch(const std::string& event, float, float) {
    MainScene& s = scene_;
    if (s.isOver) return false;
    // firstKick is the number of touches needed to start. From 1, the first touch lowers it to 0,
    // starts the ball in a random direction and leaves -1, without scoring.
    if (s.firstKick > 0) {
        --s.firstKick;
        if (s.firstKick > 0) return false;
    }
    if (s.firstKick == 0) {
        s._explain->setVisible(false);
        s.startColourCycle();
        s.ballSpeed = app->context().random.between(1, 2) == 1 ? 280 : -280;
        s.firstKick = -1;
        return false;
    }
    if (event != "began") return false;
    app->playEffect("dianji01.mp3");
    s.ballSpeed = -s.ballSpeed;
    rushScore(1);
    return true;
}

bool RunLoop::ballCollision() {
    const int hit = lastTileUnder(ballPosition(), 0, true);
    // A miss keeps the old deadPos, which resurrection needs.
    if (hit >= 0) scene_.deadPos = hit;
    return hit >= 0;
}

int RunLoop::lastTileUnder(Vec2 ball, float drop, bool refill) const {
    const float upper = ball.y + (scene_.boxLock ? 300.f : 100.f);
    const float lower = ball.y - kTestDrop;
    const Vec2 test(ball.x, ball.y - kTestDrop);
    int hit = -1;
    std::vector<Vec2> scratch;
    for (std::size_t i = 0; i < scene_.arr_box.size(); ++i) {
        Box& tile = *scene_.arr_box[i];
        Vec2 p = tile.worldPosition();
        p.y -= drop;
        // arr_box rises in y, so the tiles after this one are out of reach too. With the ball at
        // 500, drop 0 and boxLock off, tiles with a top vertex between 485 and 600 are tested.
        if (p.y >= upper) break;
        if (p.y <= lower) continue;
        const std::size_t n =
            std::min(static_cast<std::size_t>(std::max(tile.vertex, 0)), tile.arr_original.size());
        std::vector<Vec2>& rhombus = refill ? tile.arr_reality : scratch;
        if (!refill) rhombus.assign(n, Vec2());
        for (std::size_t v = 0; v < n && v < rhombus.size(); ++v)
            rhombus[v] = tile.arr_original[v] + p;
        // No break on a hit: where tiles overlap, the later one wins.
        if (isCollidePolygonAndPoint(test, rhombus)) hit = static_cast<int>(i);
    }
    return hit;
}

bool RunLoop::isCollidePolygonAndPoint(Vec2 t, const std::vector<Vec2>& v) {
    if (v.empty()) return false;
    bool inside = false;
    std::size_t j = v.size() - 1;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const Vec2 a = v[i], b = v[j];
        // Counts edge crossings to the left of the point; an odd number means inside. The
        // half-open comparison skips level edges, so the division is never by zero. For corners
        // (-48, -28), (0, -56), (48, -28), (0, 0) and the point (0, -45), the crossings are at
        // about -18.9 and 18.9; one lies to the left, so the point is inside.
        bool straddles = (a.y < t.y && b.y >= t.y) || (b.y < t.y && a.y >= t.y);
        if (straddles && (a.x <= t.x || b.x <= t.x)) {
            double xc = a.x + (static_cast<double>(t.y) - a.y) / (static_cast<double>(b.y) - a.y) *
                                  (b.x - a.x);
            // A point within 0.01 of an edge counts as inside, whatever the parity so far.
            if (std::abs(xc - t.x) < 0.01) return true;
            if (xc < t.x) inside = !inside;
        }
        j = i;
    }
    return inside;
}

void RunLoop::rushScore(int n) {
    scene_.score += n;
    scene_.scoreLab->setString(std::to_string(scene_.score));
}
