// The play scene: set-up, the path and its forks, the run loop and the end of a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "app/scenes/GameOverLayer.h"
#include "app/scenes/MainScene.h"
#include "engine/base/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "support/GameFixture.h"

using engine::Platform;
using engine::Vec2;

namespace {

// A play scene on the stage of a launch, its run not started.
struct Play {
    // Declared before the scene, so it is built first and is still there when this pointer to the
    // scene is released.
    GameWorld world;
    std::shared_ptr<MainScene> scene;
    // A scene as the replay button builds it: no title overlay.
    explicit Play(Platform platform = Platform::Linux, int mode = 0, std::string lang = "en")
        : world(platform, 0, 0, lang) {
        world.makeApp();
        for (const char* p : {"res/", "res/UI/", "res/UI2/"}) world.files.addSearchPath(p);
        // The mode and the replay flag are set before the scene is constructed, so that its set-up
        // already sees them.
        app->_gameMode = mode;
        app->_coutinue = true;
        scene = std::make_shared<MainScene>();
        world.director.runWithScene(scene);
        world.frames(1);
    }
    // Touches are only queued here and take effect with the next frame, which lets a test put
    // several taps into one frame.
    void touch(int times = 1) {
        for (int i = 0; i < times; ++i) {
            world.director.queueTouch(engine::TouchPhase::Began, {320, 500});
            world.director.queueTouch(engine::TouchPhase::Ended, {320, 500});
        }
    }
    // The first touch only sets the ball rolling and scores nothing. The frame delivers it, so the
    // run is under way on return.
    void start() {
        touch();
        world.frames(1);
    }
    // The files handed to the audio engine, oldest first, so back() is the latest sound.
    std::vector<std::string> sounds() const {
        std::vector<std::string> files;
        for (auto& line : world.audio->recorder().lines()) files.push_back(line["file"]);
        return files;
    }
};

// The cell (column, row) of a tile relative to another, in path steps.
std::pair<int, int> cellOf(const MainScene& s, const Box& tile, Vec2 origin) {
    // Positions are floats, so the quotient is rounded and not cut: 2.9999 steps must count as 3.
    // A tile one step left of the origin and three up gives (-1, 3).
    Vec2 d = tile.position() - origin;
    return {static_cast<int>(std::lround(d.x / s.stepX())),
            static_cast<int>(std::lround(d.y / s.stepY()))};
}

}  // namespace

TEST(MainScene, SeedIsTheClocksLastSixDigitsReadBackwards) {
    struct Case {
        std::int64_t time;
        std::uint64_t seed;
    };
    // For 1766567000 the last six digits are 567000, which read backwards are 000765, so the seed
    // is 765. A shorter number is not padded: 42 gives 24 and not 240000.
    const Case cases[] = {
        {1766567000, 765}, {1766900000, 9}, {1766000000, 0}, {1766123456, 654321}, {42, 24}};
    for (auto c : cases) EXPECT_EQ(MainScene::seedFromTime(c.time), c.seed) << c.time;
}

// The platform is entry 0 and the twenty steps follow in path order. The counters must agree with
// that list, because later tiles are numbered and layered from them.
TEST(MainScene, AFreshSceneHoldsThePlatformAndTwentySteps) {
    Play p;
    MainScene& s = *p.scene;
    ASSERT_EQ(s.arr_box.size(), 21u);
    Box& platform = *s.arr_box[0];
    EXPECT_EQ(platform.tag(), 999);
    EXPECT_EQ(platform.localZOrder(), 200000);
    EXPECT_EQ(platform.position(), Vec2(320, 768));
    // Each tile is measured against the one before it. The sideways direction is random, so only
    // its size is checked, while the upward step is the same throughout.
    for (std::size_t i = 1; i < s.arr_box.size(); ++i) {
        Vec2 d = s.arr_box[i]->position() - s.arr_box[i - 1]->position();
        EXPECT_EQ(std::abs(d.x), s.stepX()) << i;
        EXPECT_EQ(d.y, s.stepY()) << i;
        // The order falls by one per tile, so a tile further up the path is drawn behind the one
        // before it.
        EXPECT_EQ(s.arr_box[i]->localZOrder(), 200000 - static_cast<int>(i));
        EXPECT_EQ(s.arr_box[i]->tag(), -1);
        EXPECT_EQ(s.arr_box[i]->children().size(), 3u);
    }
    EXPECT_TRUE(s.arr_coin.empty());
    EXPECT_EQ(s.boxNum, 20);
    EXPECT_EQ(s.boxrecord, 20);
    // This is the order of the newest tile, 200000 - 20, from which the next tile counts on
    // downwards.
    EXPECT_EQ(s.z, 199980);
    EXPECT_EQ(s.firstKick, 1);
    EXPECT_EQ(s.scoreLab->getString(), "0");
    EXPECT_EQ(s._explain->getString(), "TAP TO START");
    EXPECT_EQ(s._ball->position(), Vec2(320, 588));
    EXPECT_EQ(s.ballColor, s._ball->color());
    EXPECT_EQ(s.arr_box[1]->children()[0]->color(), engine::Color3B(92, 155, 229));
}

// The language belongs to the launched device, so it is given to the world before the scene builds
// its label.
TEST(MainScene, TheHintFollowsTheLanguage) {
    Play zh(Platform::Android, 0, "zh");
    EXPECT_EQ(zh.scene->_explain->getString(), "点击开始");
}

TEST(MainScene, BallColourFromTheSelectedRecord) {
    struct Case {
        int itemSelect;
        bool white;
    };
    for (auto c : {Case{5, false}, Case{0, true}, Case{25, true}, Case{1, false}}) {
        GameWorld world;
        world.makeApp();
        world.files.addSearchPath("res/");
        // The colour is read straight after construction, without a frame in between, so the
        // preference has to be stored before the scene is made.
        world.prefs->setInteger("itemSelect", c.itemSelect);
        auto scene = std::make_shared<MainScene>();
        engine::Color3B colour = scene->_ball->color();
        EXPECT_EQ(scene->ballColor, colour);
        EXPECT_EQ(colour == engine::Color3B(255, 255, 255), c.white) << c.itemSelect;
        // The stored number is kept as it is, even for 0 and 25, whose ball is white.
        EXPECT_EQ(app->_ballNum, c.itemSelect);
    }
}

TEST(MainScene, PointInRhombusBoundaries) {
    // An ordinary tile's rhombus with its top vertex at (100, 200): left, bottom, right, top.
    const std::vector<Vec2> r = {{52, 172}, {100, 144}, {148, 172}, {100, 200}};
    struct Case {
        Vec2 point;
        bool on;
        const char* what;
    };
    // Points on the edges count as on the tile, and so do the left, top and right vertices, but
    // the bottom vertex does not. On the upper-left edge, from (52, 172) to (100, 200), the
    // midpoint is (76, 186), so at that height x = 76 is still on and 75.9 is off.
    const Case cases[] = {
        {{100, 172}, true, "centre"},
        {{52, 172}, true, "left vertex"},
        {{100, 200}, true, "top vertex"},
        {{148, 172}, true, "right vertex"},
        {{100, 144}, false, "bottom vertex"},
        {{76, 186}, true, "upper-left edge"},
        {{124, 158}, true, "lower-right edge"},
        {{76, 158}, true, "lower-left edge"},
        {{76.5f, 186}, true, "just inside"},
        {{75.9f, 186}, false, "just outside the upper-left edge"},
        {{51.9f, 172}, false, "left of the left vertex"},
        {{100, 200.1f}, false, "above the top"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MainScene::isCollidePolygonAndPoint(c.point, r), c.on) << c.what;
}

TEST(MainScene, DirectionBandsAtTheirLimits) {
    struct Case {
        int mode;
        float x;
        int drawn;     // the newest tile's own direction
        int expected;  // the direction taken (3 for a fork)
    };
    // In mode 1 a tile keeps its drawn direction from 128 to 512 inclusive. Beyond 512 the path is
    // turned left (1), and below 128 right (2). In mode 2 a fork comes strictly between 240 and
    // 400, and at either limit the drawn direction stands.
    const Case cases[] = {
        {1, 512, 2, 2}, {1, 512.5f, 2, 1}, {1, 128, 1, 1}, {1, 127.5f, 1, 2}, {1, 320, 1, 1},
        {2, 240, 1, 1}, {2, 400, 2, 2},    {2, 241, 1, 3}, {2, 399, 2, 3},    {0, 320, 2, 2},
    };
    for (const auto& c : cases) {
        // Each case gets its own scene, because addNewBox changes the path and the counters that
        // the next case would start from.
        Play p(Platform::Linux, c.mode);
        MainScene& s = *p.scene;
        Box& newest = *s.arr_box.back();
        newest.setPosition(c.x, newest.position().y);
        newest.childMode = c.drawn;
        // A plain step raises this counter by one and a fork sets it to zero, so starting from 10
        // makes the two outcomes, 11 and 0, easy to tell apart.
        s.boxrecord = 10;
        std::size_t before = s.arr_box.size();
        s.addNewBox();
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " x " + std::to_string(c.x));
        if (c.expected == 3) {
            EXPECT_EQ(newest.childMode, 3);
            // The smallest fork is shape A, a head and seven tiles, which makes eight. The larger
            // shapes add up to twelve.
            EXPECT_GE(s.arr_box.size(), before + 8);
            EXPECT_EQ(s.boxrecord, 0);
            // A fork appends a whole segment, so the last tile says nothing about a single step's
            // direction.
            continue;
        }
        ASSERT_EQ(s.arr_box.size(), before + 1);
        Vec2 d = s.arr_box.back()->position() - newest.position();
        EXPECT_EQ(d.x, c.expected == 1 ? -s.stepX() : s.stepX());
        EXPECT_EQ(s.boxrecord, 11);
    }
}

// Each builder lays a head tile at the given position and then two branches that meet again. Cells
// are counted in path steps from the head at (0, 0), so the expected shapes do not depend on the
// tile size.
TEST(MainScene, ForkedSegmentsFollowTheirShapes) {
    using Cells = std::vector<std::pair<int, int>>;
    struct Case {
        char name;
        int zDrop;
        Cells order;  // cells in arr_box order after the head
    };
    // The last cell of each list is where the branches join, and the path goes on from there. In A
    // both sides reach column 2 and close at (0, 4). In B the right branch swings out to column 3,
    // so the two close at (1, 5).
    const std::vector<Case> cases = {
        {'A', 10, {{-1, 1}, {1, 1}, {-2, 2}, {2, 2}, {-1, 3}, {1, 3}, {0, 4}}},
        {'B', 10, {{-1, 1}, {1, 1}, {-2, 2}, {2, 2}, {-1, 3}, {3, 3}, {0, 4}, {2, 4}, {1, 5}}},
        {'C', 10, {{-1, 1}, {1, 1}, {-2, 2}, {2, 2}, {-3, 3}, {1, 3}, {-2, 4}, {0, 4}, {-1, 5}}},
        {'D',
         12,
         {{-1, 1},
          {1, 1},
          {-2, 2},
          {2, 2},
          {-3, 3},
          {3, 3},
          {-2, 4},
          {2, 4},
          {-1, 5},
          {1, 5},
          {0, 6}}},
        {'E',
         12,
         {{-1, 1},
          {1, 1},
          {-2, 2},
          {2, 2},
          {-3, 3},
          {1, 3},
          {-2, 4},
          {2, 4},
          {-1, 5},
          {1, 5},
          {0, 6}}},
        {'F',
         12,
         {{-1, 1},
          {1, 1},
          {-2, 2},
          {2, 2},
          {-1, 3},
          {3, 3},
          {-2, 4},
          {2, 4},
          {-1, 5},
          {1, 5},
          {0, 6}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("roadMode") + c.name);
        Play p;
        MainScene& s = *p.scene;
        std::size_t before = s.arr_box.size();
        int boxNum = s.boxNum;
        const int headZ = 1000;
        const Vec2 pos(320, 900);
        // A round value far from the real one shows that the builder counts from the order it is
        // given.
        s.z = headZ;
        using Builder = void (MainScene::*)(int, Vec2);
        // The case letter is the index into this array, so the builders must stay in alphabetical
        // order.
        const Builder builders[] = {&MainScene::roadModeA, &MainScene::roadModeB,
                                    &MainScene::roadModeC, &MainScene::roadModeD,
                                    &MainScene::roadModeE, &MainScene::roadModeF};
        (s.*builders[c.name - 'A'])(headZ, pos);
        // The head is a tile too but is not in the table: shape A adds 1 + 7 = 8.
        ASSERT_EQ(s.arr_box.size(), before + 1 + c.order.size());
        EXPECT_EQ(s.boxNum, boxNum + static_cast<int>(c.order.size()) + 1);
        // The counter ends lower than the order of any tile in the segment. In A the joining tile
        // has 1000 - 4 = 996 while the counter stands at 990, so tiles added afterwards are drawn
        // behind the whole fork.
        EXPECT_EQ(s.z, headZ - c.zDrop);
        Box& head = *s.arr_box[before];
        EXPECT_EQ(head.position(), pos);
        EXPECT_EQ(head.localZOrder(), headZ);
        for (std::size_t i = 0; i < c.order.size(); ++i) {
            Box& tile = *s.arr_box[before + 1 + i];
            EXPECT_EQ(cellOf(s, tile, pos), c.order[i]) << i;
            // The order depends on the row alone, so the two tiles of a row share one value.
            EXPECT_EQ(tile.localZOrder(), headZ - c.order[i].second) << i;
        }
    }
}

// Forks are drawn at random, so mode 2 is given 400 steps in which to show one, and mode 1 the
// same 400 in which none may appear.
TEST(MainScene, ForksAppearOnlyInModeTwo) {
    for (int mode : {1, 2}) {
        Play p(Platform::Linux, mode);
        MainScene& s = *p.scene;
        bool fork = false;
        for (int i = 0; i < 400; ++i) {
            s.addNewBox();
            // Drop old tiles to keep the walk short; only the newest matters here.
            if (s.arr_box.size() > 60) s.arr_box.erase(s.arr_box.begin(), s.arr_box.begin() + 30);
            // The mark 3 sits on the tile where the path splits, and the fork's own tiles follow
            // it in the list, so looking at the newest tile alone would miss it.
            for (auto& t : s.arr_box) fork = fork || t->childMode == 3;
        }
        EXPECT_EQ(fork, mode == 2) << "mode " << mode;
    }
}

TEST(MainScene, NothingMovesBeforeTheStartingTouch) {
    Play p;
    MainScene& s = *p.scene;
    Vec2 centre = s.centerNode->position(), ball = s._ball->position();
    // Two seconds of frames, far longer than a running ball would need to show a change.
    p.world.frames(120);
    EXPECT_EQ(s.centerNode->position(), centre);
    EXPECT_EQ(s._ball->position(), ball);
    EXPECT_EQ(s.arr_box.size(), 21u);
}

TEST(MainScene, TheStartingTouchStartsWithoutScoringAndLaterTapsReverse) {
    Play p;
    MainScene& s = *p.scene;
    p.start();
    EXPECT_EQ(s.firstKick, -1);
    // The ball may set off to either side, so only the size of the speed is fixed.
    EXPECT_EQ(std::abs(s.ballSpeed), 280);
    EXPECT_EQ(s.score, 0);
    EXPECT_FALSE(s._explain->isVisible());
    EXPECT_TRUE(p.sounds().empty());
    // The timer for the coming colour change is set by the starting touch and not by the scene's
    // set-up.
    ASSERT_TRUE(s._color.has_value());

    double speed = s.ballSpeed;
    p.touch();
    p.world.frames(1);
    // From the second touch on, each tap flips the sign of the speed, adds one point and plays the
    // tap sound. The starting touch did none of this.
    EXPECT_EQ(s.ballSpeed, -speed);
    EXPECT_EQ(s.score, 1);
    EXPECT_EQ(s.scoreLab->getString(), "1");
    EXPECT_EQ(p.sounds(), std::vector<std::string>{"dianji01.mp3"});

    p.touch(2);  // two taps in one frame: back and forth
    p.world.frames(1);
    // Two flips cancel out, so the direction is the same as before, while both taps score: 1 + 2 =
    // 3.
    EXPECT_EQ(s.ballSpeed, -speed);
    EXPECT_EQ(s.score, 3);
}

TEST(MainScene, TheRunScrollsAtTheScrollFactor) {
    Play p;
    MainScene& s = *p.scene;
    p.start();
    // Both are read after the starting frame, so whatever that frame moved does not count.
    float y0 = s.centerNode->position().y, x0 = s._ball->position().x;
    p.world.frames(6);
    // At 280 per second a frame moves the ball 4.67 sideways, 28 in six frames. The path sinks by
    // 0.5776 of that, about 16.17.
    EXPECT_NEAR(s.centerNode->position().y - y0, -6 * 280.0 / 60 * 0.5776, 1e-3);
    EXPECT_NEAR(std::abs(s._ball->position().x - x0), 6 * 280.0 / 60, 1e-3);
}

// Each frame the scene goes through its diamonds in list order, takes the first one less than 45
// from the ball and stops at one more than 100 above it. Both limits are strict.
TEST(MainScene, DiamondWalkLimits) {
    struct Case {
        const char* what;
        Vec2 first;   // offset from the ball of the first diamond in the walk
        Vec2 second;  // and of the second
        int picked;   // 0 none, 1 the first, 2 the second
    };
    // In the second case both diamonds are within reach, yet one frame takes only the first. In
    // the last, the second diamond is near enough but is never looked at, because the first one
    // ended the walk.
    const Case cases[] = {
        {"exactly 45 away is not picked", {45, 0}, {400, -200}, 0},
        {"just inside 45 is picked", {44.9f, 0}, {0, 0}, 1},
        {"exactly 100 above does not end the walk", {0, 100}, {5, 0}, 2},
        {"more than 100 above ends the walk", {0, 100.5f}, {5, 0}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Play p;
        MainScene& s = *p.scene;
        p.start();
        // Diamonds of the test's own, fixed on the scene so that the scroll does not move them;
        // placed against the ball where the walk will look at it.
        Vec2 ball = s._ball->worldPosition();
        std::vector<std::shared_ptr<engine::Node>> coins;
        for (Vec2 offset : {c.first, c.second}) {
            auto coin = engine::Node::create();
            coin->setPosition(ball + offset);
            s.addChild(coin);
            coins.push_back(coin);
        }
        // Replacing the list keeps diamonds that the scene laid by itself out of the result.
        s.arr_coin = coins;
        p.world.frames(1);
        EXPECT_EQ(p.world.prefs->getInteger("coinCount", 0), c.picked ? 1 : 0);
        // A diamond is worth two points and adds one to the stored coin count.
        EXPECT_EQ(s.score, c.picked ? 2 : 0);
        if (c.picked) {
            // A taken diamond must leave both the scene and the list, or it would be picked again
            // in the next frame.
            EXPECT_EQ(coins[c.picked - 1]->parent(), nullptr);
            EXPECT_EQ(s.arr_coin.size(), 1u);
            EXPECT_EQ(p.sounds(), std::vector<std::string>{"zuanshi01.mp3"});
        } else {
            EXPECT_EQ(s.arr_coin.size(), 2u);
        }
    }
}

TEST(MainScene, TheRunEndsWhenTheBallLeavesThePath) {
    Play p;
    MainScene& s = *p.scene;
    p.start();
    // The grey check at the end of the test then also covers tiles that have just been given new
    // colours.
    s.changeColor();  // a colour change just before the end
    p.world.frames(20);
    // Only x is changed. That puts the ball beside every tile, and the next frame's check ends the
    // run.
    s._ball->setPosition(-200, s._ball->position().y);
    p.world.frames(1);
    EXPECT_TRUE(s.isOver);
    EXPECT_EQ(s.ballSpeed, 0);
    EXPECT_FALSE(s._ball->isVisible());
    EXPECT_FALSE(s._color.has_value());
    EXPECT_EQ(p.sounds().back(), "siwang01.mp3");
    // The end of the run overrides the mode that the colour change had just set.
    EXPECT_EQ(s.colorMode, 10);
    p.world.frames(6);
    EXPECT_NE(s.position(), Vec2(0, 0));  // shaking
    p.world.frames(30);
    // The shake shifts the whole scene, so any remainder would leave the picture off its place for
    // good.
    EXPECT_EQ(s.position(), Vec2(0, 0));  // and back exactly where it stood
    EXPECT_TRUE(s.scoreLab->isVisible());
    p.touch();
    // With the frames above this makes 56 after the death, past the 48 at which the game-over
    // overlay arrives. By then the running score is hidden and the run loop's timer has been
    // dropped.
    p.world.frames(20);
    EXPECT_EQ(s.score, 0);  // touches change nothing now
    EXPECT_FALSE(s.scoreLab->isVisible());
    EXPECT_FALSE(s.Update_.has_value());
    p.world.frames(40);
    // The fade to grey must reach the three faces of every tile that is left, whatever colour each
    // had before.
    for (auto& tile : s.arr_box)
        for (auto& face : tile->children())
            EXPECT_EQ(face->color(), engine::Color3B(145, 145, 145));
    EXPECT_FALSE(std::filesystem::exists(p.world.files.writablePath() + "share.jpg"));
}

// What the end of a run starts from the run loop steps from the frame after the death.
TEST(MainScene, TheEndOfARunStepsFromTheFrameAfterTheDeath) {
    Play p;
    MainScene& s = *p.scene;
    p.start();
    p.world.frames(20);
    // The newest tile is the last in line to be retired, so its face can be watched through the
    // end of the run.
    const engine::Node& face = *s.arr_box.back()->children()[0];
    const engine::Color3B colour = face.color();
    // The overlay is found by its type among the scene's direct children, so the test needs no tag
    // or name for it.
    auto overlay = [&] {
        return std::any_of(s.children().begin(), s.children().end(), [](auto& c) {
            return dynamic_cast<GameOverLayer*>(c.get()) != nullptr;
        });
    };
    s._ball->setPosition(-200, s._ball->position().y);
    p.world.frames(1);  // the death
    ASSERT_TRUE(s.isOver);
    // The frame of the death only starts the shake and the fade. Neither has taken a step yet, so
    // position and colour are still untouched.
    EXPECT_EQ(s.position(), Vec2(0, 0));
    EXPECT_EQ(face.color(), colour);
    p.world.frames(1);
    EXPECT_NE(s.position(), Vec2(0, 0));  // the shake's first offset
    EXPECT_NE(face.color(), colour);      // and the first step towards grey
    // One frame above and 46 here make 47 after the death, one short of the overlay's 48.
    p.world.frames(46);
    EXPECT_FALSE(overlay());
    p.world.frames(1);  // 48 frames, 0.8 s, after the death
    EXPECT_TRUE(overlay());
}

// The delay is counted in frames from the starting touch, 15 x 60 = 900, and the test looks at
// both sides of that limit.
TEST(MainScene, TheColourChangesFifteenSecondsAfterTheStartingTouch) {
    Play p;
    MainScene& s = *p.scene;
    p.start();
    // The speed that carries the ball along is taken away. Otherwise the ball would run off the
    // path long before fifteen seconds were up.
    s.ballSpeed2 = 0;  // the ball stands on the platform, so the run lasts
    p.world.frames(899);
    ASSERT_FALSE(s.isOver);
    EXPECT_EQ(s.colorMode, 1);
    p.world.frames(1);  // the 900th frame after the touch's
    EXPECT_EQ(s.colorMode, 2);
}

// Each mode keeps its best score under its own key, "score" and the mode number, and a run
// replaces it only with a strictly higher one. Equalling the stored 10 is no record.
TEST(MainScene, BestScorePerModeOnlyWhenBeaten) {
    struct Case {
        int mode, stored, score;
        bool record;
    };
    const Case cases[] = {
        {1, 10, 11, true}, {1, 10, 10, false}, {2, 0, 0, false}, {2, 3, 9, true}, {0, 5, 1, false}};
    for (auto c : cases) {
        Play p(Platform::Linux, c.mode);
        const std::string key = "score" + std::to_string(c.mode);
        const std::string other = c.mode == 1 ? "score2" : "score1";
        // A stored 0 stands for a key that was never written, so the test can also see that a run
        // without a record does not create it.
        if (c.stored) p.world.prefs->setInteger(key, c.stored);
        p.scene->score = c.score;
        // Called directly, so neither a touch nor a fall is needed and the score is exactly the
        // one in the table.
        p.scene->gameOver();
        EXPECT_EQ(app->_newRecord, c.record);
        EXPECT_EQ(app->_gameScore, c.score);
        EXPECT_EQ(p.world.prefs->has(key), c.record || c.stored != 0);
        EXPECT_EQ(p.world.prefs->getInteger(key), c.record ? c.score : c.stored);
        EXPECT_FALSE(p.world.prefs->has(other));
        // The default of -1 tells a missing key from a written 0, so this also proves that the end
        // of the run stores the coin number.
        EXPECT_EQ(p.world.prefs->getInteger("coinNum", -1), 0);
    }
}

TEST(MainScene, ShareScreenshotOnIPhoneAndIPadOnly) {
    for (Platform platform :
         {Platform::IPhone, Platform::IPad, Platform::Android, Platform::Linux}) {
        SCOPED_TRACE(std::string(engine::Device::platformName(platform)));
        Play p(platform);
        MainScene& s = *p.scene;
        p.start();
        // Far to the left of the path, so that the very next frame ends the run and takes the
        // screenshot where there is one.
        s._ball->setPosition(-500, s._ball->position().y);
        engine::LogCapture log;
        p.world.frames(1);
        ASSERT_TRUE(s.isOver);
        std::string share = p.world.files.writablePath() + "share.jpg";
        bool ios = platform == Platform::IPhone || platform == Platform::IPad;
        EXPECT_EQ(std::filesystem::exists(share), ios);
        EXPECT_EQ(log.contains(share), ios);
        nlohmann::json state;
        s.describe(state);
        if (ios) {
            // The number is drawn at random, so only its range can be tested, both ends included.
            int n = state["state"]["shareNumber"];
            EXPECT_GE(n, 12500);
            EXPECT_LE(n, 27896);
            // The banner is put on the scene for the picture alone. If it stayed, the player would
            // see it behind the game-over overlay.
            EXPECT_EQ(s.getChildByTag(0), nullptr);  // the banner is gone again
        } else {
            EXPECT_TRUE(state["state"]["shareNumber"].is_null());
        }
    }
}

TEST(MainScene, OneTileRetiresAndOneStepSpawnsPerFrame) {
    // Mode 1 has no forks, so a spawning step adds exactly one tile. In mode 2 a fork could add
    // eight or more and upset the count.
    Play p(Platform::Linux, 1);
    MainScene& s = *p.scene;
    p.start();
    // Sink the path so that the platform and the next two tiles lie below the retire line, with
    // the ball kept over the twelfth tile for the frames that follow.
    s.centerNode->setPosition(0, s.centerNode->position().y - 500);
    // These pointers are only compared and never followed. A retired tile stays in the path
    // container while it falls, so its address cannot go to a new tile during these three frames.
    std::vector<Box*> oldest = {s.arr_box[0].get(), s.arr_box[1].get(), s.arr_box[2].get()};
    s._ball->setPosition(s.arr_box[12]->worldPosition().x, s._ball->position().y);
    std::size_t count = s.arr_box.size();
    for (int frame = 0; frame < 3; ++frame) {
        p.world.frames(1);
        ASSERT_FALSE(s.isOver) << frame;
        EXPECT_EQ(s.arr_box.size(), count);  // one in, one out
        for (int k = 0; k < 3; ++k) {
            bool gone = std::none_of(s.arr_box.begin(), s.arr_box.end(),
                                     [&](auto& t) { return t.get() == oldest[k]; });
            // Tiles go strictly from the oldest on: after frame 0 only tile 0 has left, after
            // frame 1 tiles 0 and 1, and after frame 2 all three.
            EXPECT_EQ(gone, k <= frame) << "frame " << frame << " tile " << k;
        }
        EXPECT_EQ(s.boxLock, false);
    }
    // The retired tiles fall for half a second and are then gone from the path container.
    p.world.frames(31);
    EXPECT_EQ(s.centerNode->children().size(), s.arr_box.size());
}
