// The two self-moving sprite classes.
#include <gtest/gtest.h>

#include "app/nodes/Stone.h"
#include "app/nodes/Tailing.h"
#include "support/GameFixture.h"

// A Stone moves by its own velocity p and acceleration p_acc, which both start at zero, so sixty
// updates leave it where it was put.
TEST(FallingSprites, AStoneLeftAloneNeverMoves) {
    GameWorld world;
    auto stone = Stone::create("Sp_QvZhuanShi01.png");
    stone->setPosition(10, 20);
    for (int i = 0; i < 60; ++i) stone->onUpdate(1.0f / 60);
    EXPECT_EQ(stone->position(), engine::Vec2(10, 20));
    EXPECT_EQ(stone->p, engine::Vec2(0, 0));
    // With -1000 over half a second the velocity becomes -500 first, and that new velocity then
    // moves the stone by -250. Moving before accelerating would leave it at 20.
    stone->p_acc = {0, -1000};
    stone->onUpdate(0.5f);
    EXPECT_FLOAT_EQ(stone->p.y, -500);
    EXPECT_FLOAT_EQ(stone->position().y, 20 - 250);
}

TEST(FallingSprites, TailingsShareOneVelocityAndFadeEachByItself) {
    GameWorld world;
    // The velocity is static and outlives this test, so it is zeroed here and again at the end.
    Tailing::p = {0, 0};
    auto a = Tailing::create("Sp_QvZhuanShi01.png");
    a->onUpdate(1.0f / 60);
    // One step of 1/60 s at an acceleration of -800 gives -13.33, and that velocity over the same
    // step moves the sprite by -0.22.
    EXPECT_NEAR(Tailing::p.y, -40.0 / 3, 1e-4);
    EXPECT_NEAR(a->position().y, -2.0 / 9, 1e-4);

    // A second instance starts from the velocity the first left, and both add to it.
    auto b = Tailing::create("Sp_QvZhuanShi01.png");
    EXPECT_EQ(b->opacityValue(), 255);
    a->onUpdate(1.0f / 60);
    b->onUpdate(1.0f / 60);
    // Three updates between the two sprites have added up to -40, so b's only move so far was made
    // at the full -40.
    EXPECT_NEAR(Tailing::p.y, -40.0, 1e-3);
    EXPECT_NEAR(b->position().y, -40.0 / 60, 1e-4);

    // With the two updates above this makes sixty, one second, by which time a has faded out. One
    // more update must leave the opacity at 0 and not wrap it round.
    for (int i = 0; i < 58; ++i) a->onUpdate(1.0f / 60);
    EXPECT_EQ(a->opacity(), 0);
    a->onUpdate(1.0f / 60);
    EXPECT_EQ(a->opacity(), 0);
    EXPECT_GT(b->opacity(), 0);
    Tailing::p = {0, 0};
}
