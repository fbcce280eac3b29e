/*
 * Grows the path upward, placing each new part relative to the newest tile in arr_box. createScene
 * sets the step size and lays the platform and the first stretch; later calls of addNewBox add a
 * single tile or, in game mode 2, a fork laid by roadMode. A tile's childMode holds the direction
 * of what follows it. arr_box runs from bottom to top, which the run loop's scans depend on, while
 * z falls as the path climbs.
 */
#include "app/scenes/PathBuilder.h"

#include <algorithm>

#include "app/MyApp.h"
#include "app/scenes/MainScene.h"
#include "engine/action/MoveBy.h"
#include "engine/action/RepeatForever.h"
#include "engine/action/ScaleTo.h"
#include "engine/action/Sequence.h"
#include "engine/base/Random.h"
#include "engine/scene/Sprite.h"

using engine::Vec2;

namespace {

constexpr int kUp = -1;     // an up-left step in a shape
constexpr int kRight = +1;  // an up-right step

int randomBetween(int low, int high) {
    return app->context().random.between(low, high);
}

}  // namespace

// The left branch must end one up-right step short of the join. In the first shape the left steps
// sum to -1 after three rows and the right ones to 0 after four, so the branches close; a changed
// shape that breaks this leaves a gap.
const PathBuilder::RoadShape PathBuilder::ROAD_SHAPES[6] = {
    {10, {kUp, kUp, kRight}, {kRight, kRight, kUp, kUp}},
    {10, {kUp, kUp, kRight, kRight}, {kRight, kRight, kRight, kUp, kUp}},
    {10, {kUp, kUp, kUp, kRight}, {kRight, kRight, kUp, kUp, kUp}},
    {12, {kUp, kUp, kUp, kRight, kRight}, {kRight, kRight, kRight, kUp, kUp, kUp}},
    {12, {kUp, kUp, kUp, kRight, kRight}, {kRight, kRight, kUp, kRight, kUp, kUp}},
    {12, {kUp, kUp, kRight, kUp, kRight}, {kRight, kRight, kRight, kUp, kUp, kUp}},
};

std::shared_ptr<Box> PathBuilder::infoBox() {
    ++scene_.boxNum;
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

    // The first 20 tiles carry no coin. The coin hangs under the top face, so it moves and is
    // removed with its tile.
    if (scene_.boxNum > 20 && randomBetween(1, 10) == 1) {
        auto coin = engine::Node::create();
        coin->setPosition(w1 / 2, h1 / 2 + 30);
        top->addChild(coin, 1);
        scene_.arr_coin.push_back(coin);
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
    // Corners relative to the tile's position, its top vertex: left, bottom, right, top. A 96 by
    // 56 face gives (-48, -28), (0, -56), (48, -28) and (0, 0). arr_reality needs its four slots
    // because the collision test fills existing slots and adds none.
    tile->arr_original = {{-w1 / 2, -h1 / 2}, {0, -h1}, {w1 / 2, -h1 / 2}, {0, 0}};
    tile->arr_reality.assign(4, Vec2());
    tile->vertex = 4;
    for (auto& face : tile->children()) face->setColor(scene_.bgColor(scene_.colorMode));
    return tile;
}

void PathBuilder::infoFirstBox() {
    auto platform = Box::create();
    platform->setTag(kPlatformTag);
    auto image = engine::Sprite::create("Sp_QvFangKuai04.png");
    image->setPosition(0, 0);
    image->setAnchorPoint({0.5f, 1});
    image->setColor(scene_.bgColor(scene_.colorMode));
    platform->addChild(image);
    platform->setPosition(app->cx(), app->cy() + 200);
    scene_.centerNode->addChild(platform, scene_.z);
    scene_.arr_box.push_back(platform);
    const float hw = image->contentSize().width / 2;
    platform->arr_original = {{-hw, -238}, {0, -476}, {hw, -238}, {0, 0}};
    platform->childMode = randomBetween(1, 2);
}

void PathBuilder::createScene() {
    // The lattice steps follow from the top face's size.
    auto top = engine::Sprite::create("Sp_QvFangKuai01.png");
    // Without a usable image size the default 96 by 56 stays, which gives steps of 47 and 27.
    if (top->contentSize().width > 0) {
        topW_ = top->contentSize().width;
        topH_ = top->contentSize().height;
    }
    stepX_ = topW_ / 2 - 1;
    stepY_ = topH_ / 2 - 1;
    // The platform has to come first, since addNewBox returns at once on an empty arr_box.
    infoFirstBox();
    for (int i = 0; i < 20; ++i) addNewBox();
}

void PathBuilder::placeTile(const std::shared_ptr<Box>& tile, Vec2 topVertex, int zOrder) {
    tile->setPosition(topVertex);
    scene_.centerNode->addChild(tile, zOrder);
}

void PathBuilder::addNewBox() {
    if (scene_.arr_box.empty()) return;
    ++scene_.boxrecord;
    --scene_.z;
    Box& newest = *scene_.arr_box.back();
    const float x = newest.position().x;
    const float W = app->width();
    // Near a side the random direction is overruled to turn the path back: with a width of 640, a
    // tile beyond x 512 leads left and one under 128 leads right.
    if (x > 4 * W / 5) {
        newest.childMode = 1;
    } else if (x < W / 5) {
        newest.childMode = 2;
    } else if (app->_gameMode == 2 && 3 * W / 8 < x && x < 5 * W / 8) {
        newest.childMode = randomBetween(1, 2);
        // A fork needs more than five calls since the last one, counted in calls and not in tiles,
        // and a newest tile in the middle quarter of the width.
        if (scene_.boxrecord > 5) {
            scene_.boxrecord = 0;
            newest.childMode = 3;
        }
    }
    const Vec2 from = newest.position();
    if (newest.childMode == 1 || newest.childMode == 2) {
        Vec2 at = from + Vec2(newest.childMode == 1 ? -stepX_ : stepX_, stepY_);
        auto tile = infoBox();
        placeTile(tile, at, scene_.z);
        scene_.arr_box.push_back(tile);
        return;
    }
    int builder = randomBetween(1, 6);
    int side = randomBetween(1, 2);
    Vec2 head = from + Vec2(side == 1 ? -stepX_ : stepX_, stepY_);
    roadMode(ROAD_SHAPES[std::clamp(builder, 1, 6) - 1], scene_.z, head);
}

void PathBuilder::roadMode(const RoadShape& shape, int headZ, Vec2 pos) {
    // z drops by more than the number of rows, so later tiles stay under the fork's z orders. With
    // z and headZ at 100 and a zDrop of 10, four rows take 99 to 96 and the next single tile gets
    // 89.
    scene_.z -= shape.zDrop;
    auto head = infoBox();
    placeTile(head, pos, headZ);
    scene_.arr_box.push_back(head);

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
        // Going row by row keeps the heights in arr_box from falling, and with the join last the
        // next addNewBox continues from it.
        if (row < left.size()) scene_.arr_box.push_back(left[row]);
        scene_.arr_box.push_back(right[row]);
    }
}
