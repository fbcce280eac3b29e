/*
 * Sends touches to a Button through the scene's dispatcher and checks the events, clicks and
 * pixels that result. Every scenario starts from a fresh ButtonStage: a 20 × 10 button in front of
 * a node that counts the touches getting past it. Touches go in through touch(), the listeners
 * record them, and the tests compare the records straight afterwards. Checks on the button's look
 * draw a frame between the change and the pixel they read.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/scene/LayerColor.h"
#include "engine/ui/Button.h"
#include "engine/ui/Panel.h"
#include "test_render_helpers.h"

using namespace engine;
using namespace engine::ui;
using rendertest::near;
using rendertest::Stage;

namespace {

// The listeners capture this, so a stage has to stay where it was built: a copy or a moved stage
// would still report to the old object.
struct ButtonStage : Stage {
    ButtonStage() {
        dir.writeSolidPng("red.png", 20, 10, {255, 0, 0, 255});
        dir.writeSolidPng("green.png", 20, 10, {0, 255, 0, 255});
        dir.writeSolidPng("blue.png", 20, 10, {0, 0, 255, 255});
        // Under everything: takes every touch that reaches it.
        below = Node::create();
        TouchListener l;
        l.onBegan = [this](const Touch&) {
            ++belowBegan;
            return true;
        };
        below->setTouchListener(l);
        // Order -1 puts the node behind the button, so belowBegan counts just the touches the
        // button lets pass.
        scene->addChild(below, -1);

        button = Button::create("red.png");
        button->setPosition(50, 100);  // covers x 40-60, y 95-105
        // The check reads button at call time. A test that resets button must install its own
        // listener first; a newly added one takes the place of this one.
        button->addTouchEventListener([this](Widget* w, TouchEventType t) {
            EXPECT_EQ(w, button.get());
            events.push_back(t);
        });
        button->addClickEventListener([this](Widget*) { ++clicks; });
        scene->addChild(button);
        frame();
    }
    // Takes scene coordinates with y up, as setPosition does. The listeners have run by the time
    // it returns, so no frame is needed before checking them.
    void touch(TouchPhase phase, float x, float y) {
        director.touchDispatcher().dispatch(*scene, phase, {x, y});
    }

    std::shared_ptr<Node> below;
    // A second owner beside the scene: removing the button from the scene does not destroy it
    // while this still holds it.
    std::shared_ptr<Button> button;
    std::vector<TouchEventType> events;
    int clicks = 0;
    int belowBegan = 0;
};

using E = TouchEventType;

}  // namespace

// A click needs the touch to begin and end inside the button, whatever path it takes between. A
// release outside still reports Ended, so Ended alone does not mean a click.
TEST(UiButton, PhasesAndClicks) {
    struct Step {
        TouchPhase phase;
        float x, y;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        // The whole sequence expected, in order; empty when the button must hear nothing.
        std::vector<E> events;
        int clicks;
    };
    const auto B = TouchPhase::Began, M = TouchPhase::Moved, U = TouchPhase::Ended,
               C = TouchPhase::Cancelled;
    // With the button over x 40-60 and y 95-105, (41, 96) and (59, 104) lie just inside opposite
    // corners, while (61, 100) misses by one unit.
    const Case cases[] = {
        {"tap inside", {{B, 50, 100}, {U, 52, 101}}, {E::Began, E::Ended}, 1},
        {"released outside",
         {{B, 50, 100}, {M, 80, 100}, {U, 80, 100}},
         {E::Began, E::Moved, E::Ended},
         0},
        {"out and back in",
         {{B, 41, 96}, {M, 80, 150}, {M, 59, 104}, {U, 59, 104}},
         {E::Began, E::Moved, E::Moved, E::Ended},
         1},
        {"cancelled", {{B, 50, 100}, {C, 50, 100}}, {E::Began, E::Canceled}, 0},
        {"down outside", {{B, 61, 100}, {U, 50, 100}}, {}, 0},
    };
    for (const Case& c : cases) {
        ButtonStage st;
        for (const Step& s : c.steps) {
            st.touch(s.phase, s.x, s.y);
            // Touch-down is the first thing the listener hears.
            if (s.phase == B && !c.events.empty()) {
                EXPECT_EQ(st.events, std::vector<E>{E::Began});
            }
        }
        EXPECT_EQ(st.events, c.events) << c.what;
        EXPECT_EQ(st.clicks, c.clicks) << c.what;
        // However the touch ended, the pressed look must not be left behind.
        EXPECT_FALSE(st.button->isHighlighted()) << c.what;
    }
}

TEST(UiButton, TakesNoTouchUnlessEnabledVisibleAndRunning) {
    struct Case {
        const char* what;
        // A plain function pointer, which the lambdas below convert to because they capture
        // nothing.
        void (*setUp)(ButtonStage&);
    };
    const Case cases[] = {
        {"disabled", [](ButtonStage& st) { st.button->setEnabled(false); }},
        {"touch off", [](ButtonStage& st) { st.button->setTouchEnabled(false); }},
        {"hidden", [](ButtonStage& st) { st.button->setVisible(false); }},
        {"paused", [](ButtonStage& st) { st.button->pause(); }},
        {"parent hidden",
         [](ButtonStage& st) {
             auto holder = Panel::create({100, 200});
             // The stage's own pointer keeps the button alive while it has no parent. The button
             // itself stays visible and enabled, so only the hidden parent can stop the touch.
             st.button->removeFromParent();
             holder->addChild(st.button);
             st.scene->addChild(holder);
             holder->setVisible(false);
         }},
    };
    for (const Case& c : cases) {
        ButtonStage st;
        c.setUp(st);
        st.touch(TouchPhase::Began, 50, 100);
        st.touch(TouchPhase::Ended, 50, 100);
        EXPECT_TRUE(st.events.empty()) << c.what;
        EXPECT_EQ(st.clicks, 0) << c.what;
        EXPECT_EQ(st.belowBegan, 1) << c.what << ": the touch goes on to the node below";
    }
    // Switched back on, it works again.
    ButtonStage st;
    // Both switches go off and on before the tap, so one that failed to restore its state would
    // lose the click.
    st.button->setTouchEnabled(false);
    st.button->setTouchEnabled(true);
    st.button->setEnabled(false);
    st.button->setEnabled(true);
    st.touch(TouchPhase::Began, 50, 100);
    st.touch(TouchPhase::Ended, 50, 100);
    EXPECT_EQ(st.clicks, 1);
}

TEST(UiButton, SwallowingDecidesWhetherTheNodeBelowHearsTheTouch) {
    for (bool swallow : {true, false}) {
        ButtonStage st;
        st.button->setSwallowTouches(swallow);
        st.touch(TouchPhase::Began, 50, 100);
        st.touch(TouchPhase::Ended, 50, 100);
        // The button clicks either way; swallowing changes only what the node behind it hears.
        EXPECT_EQ(st.clicks, 1);
        EXPECT_EQ(st.belowBegan, swallow ? 0 : 1);
    }
}

TEST(UiButton, ListenerMayRemoveTheButtonOnTouchDown) {
    ButtonStage st;
    st.button->addTouchEventListener([&](Widget* w, TouchEventType t) {
        st.events.push_back(t);
        if (t == E::Began) w->removeFromParent();
    });
    std::weak_ptr<Button> weak = st.button;
    // From here the scene holds the button, so the listener's removeFromParent drops that
    // reference while the button's own callback is still running.
    st.button.reset();
    st.touch(TouchPhase::Began, 50, 100);
    // The button may outlive its callback but not the dispatch: a reference kept for the held
    // touch would fail here.
    EXPECT_TRUE(weak.expired());
    st.touch(TouchPhase::Ended, 50, 100);
    EXPECT_EQ(st.events, std::vector<E>{E::Began});
    EXPECT_EQ(st.clicks, 0);
}

TEST(UiButton, LooksNormalPressedDisabled) {
    ButtonStage st;
    const Color4B red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};
    st.frame();
    EXPECT_TRUE(near(st.at(50, 100), red));

    // Swapping the normal image changes what is drawn and what is described.
    st.button->loadTextureNormal("green.png");
    st.frame();
    EXPECT_TRUE(near(st.at(50, 100), green));
    EXPECT_EQ(st.button->normalFile(), "green.png");
    nlohmann::json d;
    st.button->describe(d);
    EXPECT_EQ(d["image"], "green.png");

    // Held without a pressed image: the normal image darkened; with one: that image.
    st.touch(TouchPhase::Began, 50, 100);
    st.frame();
    // The image's green is 255, so tinting it gives 255 × g / 255 = g, the tint's own green value.
    const auto dark = Button::kPressedTint.g;
    EXPECT_TRUE(near(st.at(50, 100), {0, dark, 0, 255}));
    st.button->loadTexturePressed("blue.png");
    st.frame();
    EXPECT_TRUE(near(st.at(50, 100), blue));
    st.touch(TouchPhase::Moved, 90, 100);  // dragged off: normal again
    st.frame();
    EXPECT_TRUE(near(st.at(50, 100), green));
    // Ends the held touch, so the disabled looks are checked with no press in progress.
    st.touch(TouchPhase::Ended, 90, 100);

    // Disabled without a disabled image: greyed; with one: that image.
    st.button->setEnabled(false);
    st.frame();
    EXPECT_TRUE(near(st.at(50, 100), {0, Button::kDisabledTint.g, 0, 255}));
    st.button->loadTextureDisabled("red.png");
    st.frame();
    EXPECT_TRUE(near(st.at(50, 100), red));
}

TEST(UiButton, NineSliceButtonHitAreaIsItsSize) {
    ButtonStage st;
    st.button->setScale9Enabled(true);
    st.button->setContentSize({60, 40});  // x 20-80, y 80-120
    // Loading a 20 × 10 image after the size is set must not undo the 60 × 40.
    st.button->loadTextureNormal("green.png");
    EXPECT_EQ(st.button->contentSize(), Size(60, 40));
    st.frame();
    EXPECT_TRUE(near(st.at(22, 118), {0, 255, 0, 255}));
    // Inside the 60 × 40 area but well outside the 20 × 10 image centred on the same point, so a
    // hit area taken from the image would miss it.
    st.touch(TouchPhase::Began, 78, 82);
    st.touch(TouchPhase::Ended, 78, 82);
    EXPECT_EQ(st.clicks, 1);
    st.button->setScale9Enabled(false);
    EXPECT_EQ(st.button->contentSize(), Size(20, 10));
}
