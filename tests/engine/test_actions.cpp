// Timed actions end exactly on their end values.
#include <gtest/gtest.h>

#include "engine/action/CallFunc.h"
#include "engine/action/DelayTime.h"
#include "engine/action/EaseSineOut.h"
#include "engine/action/FadeIn.h"
#include "engine/action/FadeOut.h"
#include "engine/action/MoveBy.h"
#include "engine/action/MoveTo.h"
#include "engine/action/RepeatForever.h"
#include "engine/action/ScaleTo.h"
#include "engine/action/Sequence.h"
#include "engine/action/Spawn.h"
#include "engine/action/TintTo.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {
constexpr double kFrame = 1.0 / 60;

// A director with a running scene and one node in it. The constructor spends a frame of its own,
// so the frames a test asks for are counted from a stage that is already set up.
struct Stage {
    Director director;
    std::shared_ptr<Scene> scene = Scene::create();
    std::shared_ptr<Node> node = Node::create();
    Stage() {
        director.runWithScene(scene);
        scene->addChild(node);
        director.frame(kFrame);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) director.frame(kFrame);
    }
};
}  // namespace

TEST(Actions, EachEndsExactlyOnItsEndValue) {
    Stage s;
    s.node->setPosition(0.1f, 7.3f);
    s.node->setOpacity(10);
    // The four actions run side by side with different lengths. The longest takes 0.9 s, which is
    // 54 frames, so 60 frames see all of them out.
    s.node->runAction(Spawn::create({
        EaseSineOut::create(MoveTo::create(0.7, {123.4f, -5.6f})),
        ScaleTo::create(0.3, 0.8f, 1.7f),
        TintTo::create(0.9, 10, 20, 30),
        FadeIn::create(0.45),
    }));
    s.frames(60);
    // Compared without a tolerance: a value that was only interpolated close to its end would fail
    // here.
    EXPECT_EQ(s.node->position(), Vec2(123.4f, -5.6f));
    EXPECT_EQ(s.node->scaleX(), 0.8f);
    EXPECT_EQ(s.node->scaleY(), 1.7f);
    EXPECT_EQ(s.node->color(), Color3B(10, 20, 30));
    EXPECT_EQ(s.node->opacity(), 255);
    s.node->runAction(FadeOut::create(0.2));
    // 0.2 s is exactly 12 frames, so the fade must not need a thirteenth because of rounding in
    // the summed frame times.
    s.frames(12);
    EXPECT_EQ(s.node->opacity(), 0);
}

TEST(Actions, RelativeMovesThatAddUpToNothingEndWhereTheyBegan) {
    Stage s;
    s.node->setPosition(320, 2);
    // The x offsets 2.5, -5, 5 and -2.5 add up to 0, as do the y offsets 2.5 and -2.5.
    s.node->runAction(Sequence::create({
        MoveBy::create(0.05, {2.5f, 0}),
        MoveBy::create(0.05, {-5, 0}),
        MoveBy::create(0.05, {5, 2.5f}),
        MoveBy::create(0.05, {-2.5f, -2.5f}),
    }));
    // Three frames are 0.05 s, the length of the first move, so the node stands away from its
    // start. The whole sequence takes 12 frames.
    s.frames(3);
    EXPECT_NE(s.node->position(), Vec2(320, 2));
    s.frames(20);
    EXPECT_EQ(s.node->position(), Vec2(320, 2));
}

TEST(Actions, RepeatForeverBobsWithoutDrift) {
    Stage s;
    s.node->setPosition(0, 2);
    s.node->runAction(RepeatForever::create(
        Sequence::create({MoveBy::create(0.8, {0, 10}), MoveBy::create(0.8, {0, -10})})));
    // Twenty cycles give any small error left by one cycle the chance to add up.
    for (int cycle = 0; cycle < 20; ++cycle) {
        s.frames(96);  // 1.6 s
        ASSERT_EQ(s.node->position(), Vec2(0, 2)) << "after cycle " << cycle;
    }
    // Half a cycle, 0.8 s, takes the node to the top: 2 + 10 = 12.
    s.frames(48);
    EXPECT_EQ(s.node->position(), Vec2(0, 12));
}

TEST(Actions, SequenceCallsBackOnTimeAndOnce) {
    Stage s;
    int calls = 0;
    long frameCalled = -1;
    s.node->runAction(Sequence::create({DelayTime::create(0.5), CallFunc::create([&] {
                                            ++calls;
                                            frameCalled = s.director.frameCount();
                                        })}));
    long started = s.director.frameCount();
    s.frames(60);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(frameCalled - started, 29);  // the 30th frame: 0.5 s of 1/60 s frames
}

TEST(Actions, MoveByStacksWithOtherMoves) {
    Stage s;
    s.node->runAction(MoveBy::create(1, {60, 0}));
    s.node->runAction(MoveBy::create(1, {0, 30}));
    s.frames(60);
    // Each move adds its own offset, so neither overwrites the other's progress.
    EXPECT_EQ(s.node->position(), Vec2(60, 30));
}
