// The autoplay driver on a play scene, in-process: it keeps the ball on the path for its time,
// then taps no more.
#include <gtest/gtest.h>

#include "app/MyApp.h"
#include "app/scenes/MainScene.h"
#include "harness/Autoplay.h"
#include "support/GameFixture.h"

TEST(Autoplay, KeepsTheBallOnThePathForItsTimeThenStopsTapping) {
    struct Case {
        int mode;
        double seconds;
    };
    const Case cases[] = {{1, 10}, {2, 10}, {1, 1.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + ", " + std::to_string(c.seconds) + " s");
        GameWorld world;
        world.makeApp();
        world.files.addSearchPath("res/");
        app->_gameMode = c.mode;
        app->_coutinue = true;  // as built by replay: no title overlay
        auto scene = std::make_shared<MainScene>();
        world.director.runWithScene(scene);
        Autoplay autoplay(c.seconds);
        auto frame = [&] {
            autoplay.beforeFrame(world.director);
            world.director.frame(1.0 / 60);
        };

        int turns = 0;
        const int frames = static_cast<int>(c.seconds * 60);
        for (int f = 0; f < frames; ++f) {
            ASSERT_TRUE(autoplay.active()) << "frame " << f;
            const double speed = scene->ballSpeed;
            frame();
            ASSERT_FALSE(scene->isOver) << "the ball left the path at frame " << f;
            turns += speed * scene->ballSpeed < 0;
        }
        // Its time is summed a frame at a time, so it may end a frame late.
        for (int late = 0; autoplay.active(); ++late) {
            ASSERT_LT(late, 1) << "still tapping after its time";
            frame();
        }
        EXPECT_EQ(scene->firstKick, -1) << "the run never started";
        EXPECT_GT(turns, 0);

        // A tap turns the ball; with none, it runs off the path within a few seconds.
        for (int f = 0; f < 300 && !scene->isOver; ++f) {
            const double speed = scene->ballSpeed;
            frame();
            EXPECT_GE(speed * scene->ballSpeed, 0) << "turned " << f << " frames after its time";
        }
        EXPECT_TRUE(scene->isOver);
    }
}
