// Long runs under the autoplay driver: the run survives, and what lives stays bounded.
#include <gtest/gtest.h>

#include "app/scenes/MainScene.h"
#include "harness/Autoplay.h"
#include "support/GameFixture.h"

namespace {

std::size_t countNodes(const engine::Node& node) {
    std::size_t n = 1;
    for (auto& c : node.children()) n += countNodes(*c);
    return n;
}

}  // namespace

TEST(Soak, TenMinutesPerModeStayBounded) {
    for (int mode : {1, 2}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        GameWorld world;
        world.makeApp();
        world.files.addSearchPath("res/");
        app->_gameMode = mode;
        app->_coutinue = true;  // as built by replay: no title overlay
        auto scene = std::make_shared<MainScene>();
        world.director.runWithScene(scene);
        Autoplay autoplay(600);
        std::size_t maxTiles = 0, maxCoins = 0, maxNodes = 0, maxActions = 0;
        bool forked = false;
        for (int frame = 0; frame < 600 * 60; ++frame) {
            autoplay.beforeFrame(world.director);
            world.director.frame(1.0 / 60);
            if (frame % 60 != 0) continue;
            maxTiles = std::max(maxTiles, scene->arr_box.size());
            maxCoins = std::max(maxCoins, scene->arr_coin.size());
            maxNodes = std::max(maxNodes, countNodes(*scene));
            maxActions = std::max(maxActions, world.director.actionManager().actionCount());
            for (auto& t : scene->arr_box) forked = forked || t->childMode == 3;
            ASSERT_FALSE(scene->isOver) << "the ball left the path at frame " << frame;
        }
        EXPECT_GT(scene->score, 1000);
        EXPECT_EQ(forked, mode == 2);
        // A screen's worth of path, its diamonds and their effects; nothing piles up.
        EXPECT_LT(maxTiles, 90u);
        EXPECT_LT(maxCoins, 30u);
        EXPECT_LT(maxNodes, 600u);
        EXPECT_LT(maxActions, 400u);  // a colour change tints every face for a second
        EXPECT_LT(world.director.scheduler().timerCount(), 10u);
        // Once it stops tapping, the ball soon leaves the path.
        world.frames(600);
        EXPECT_TRUE(scene->isOver);
    }
}
