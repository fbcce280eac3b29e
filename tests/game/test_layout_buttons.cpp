// Finding a layout's buttons by name, tagging them and wiring them to their screen's handler.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "app/scenes/LayoutButtons.h"
#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "engine/ui/LayoutReader.h"
#include "support/GameFixture.h"

namespace ui = engine::ui;

// The wiring looks up each name in the loaded layout, gives the widget its tag and attaches the
// shared handler. A name that is not there costs one error line and does not stop the others.
TEST(LayoutButtons, TagsAndWiresTheNamedButtonsAndLogsAMissingOne) {
    GameWorld world;
    world.makeApp();
    // The layout is asked for by bare file name, so the folders must be known before the load.
    for (const char* p : {"res/", "res/UI/", "res/UI2/"}) world.files.addSearchPath(p);
    auto layout = ui::LayoutReader::load("mainLy1.json");
    ASSERT_TRUE(layout);
    auto scene = engine::Scene::create();
    scene->addChild(layout);
    world.director.runWithScene(scene);
    world.frames(1);

    engine::LogCapture log;
    std::vector<std::pair<ui::Widget*, ui::TouchEventType>> heard;
    const auto found = LayoutButtons::wire(
        *layout, {{"Bt_KdKaiShi01", 7}, {"NoSuchButton", 8}, {"Bt_KdPingFen01", 9}},
        [&](ui::Widget* sender, ui::TouchEventType type) {
            heard.push_back({sender, type});
        },
        "probe", "mainLy1.json");

    // Missing names leave no gap in the result. Of three requests the middle one fails, so index 1
    // holds the third request, with tag 9 and not 8.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], ui::seekByName(*layout, "Bt_KdKaiShi01"));
    EXPECT_EQ(found[1], ui::seekByName(*layout, "Bt_KdPingFen01"));
    EXPECT_EQ(found[0]->tag(), 7);
    EXPECT_EQ(found[1]->tag(), 9);
    EXPECT_EQ(log.texts(engine::LogLevel::Error),
              std::vector<std::string>{"probe: mainLy1.json has no widget NoSuchButton"});

    // Each wired button hands its own touches to the one handler.
    for (ui::Widget* button : found) {
        heard.clear();
        // The button sits inside the layout, so its centre, half its size in its own coordinates,
        // has to be turned into world coordinates before a touch can hit it.
        world.tap(button->convertToWorldSpace(
            {button->contentSize().width / 2, button->contentSize().height / 2}));
        // front() on an empty vector is undefined, so a tap that reached nobody must stop the test
        // here.
        ASSERT_FALSE(heard.empty());
        EXPECT_EQ(heard.front().first, button);
        EXPECT_EQ(heard.front().second, ui::TouchEventType::Began);
    }
}
