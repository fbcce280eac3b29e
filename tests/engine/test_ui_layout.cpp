/*
 * Loads widget trees from JSON layouts and checks both the result and the reports on bad input.
 * One sample layout is read from a file and compared field by field, including the values widgets
 * take when the layout leaves a field out. The seek functions are tested on that tree and on one
 * built by hand. Faulty layouts must give a null root and one error line that names the source
 * and, for a bad field, the path to it.
 */
#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextBMFont.h"
#include "test_render_helpers.h"

using namespace engine;
using namespace engine::ui;
using rendertest::Stage;

namespace {

// Fields are left out on purpose so that defaults show: title has no anchor, tag or size, and play
// says nothing about touch. The ListView has a child of its own, to prove that children are read
// below the first level.
const char* kSample = R"({
  "version": 1,
  "designSize": [100, 200],
  "root": {
    "type": "Panel", "name": "root", "tag": 100, "size": [100, 200],
    "backgroundColor": [10, 20, 30], "backgroundOpacity": 128,
    "children": [
      {"type": "ImageView", "name": "title", "image": "pic.png", "pos": [50, 150], "z": 3,
       "opacity": 200, "color": [255, 0, 0]},
      {"type": "Button", "name": "play", "normal": "pic.png", "pressed": "pic2.png",
       "pos": [50, 60], "tag": 7, "scale": [2, 0.5], "visible": false},
      {"type": "Text", "name": "score", "text": "12", "fontSize": 20, "pos": [10, 10],
       "anchor": [0, 1]},
      {"type": "ListView", "name": "list", "size": [80, 40], "pos": [10, 20],
       "itemsMargin": 4, "touchEnabled": true,
       "children": [{"type": "Panel", "name": "deep", "tag": 5}]},
      {"type": "TextBMFont", "name": "best", "text": "0"}
    ]
  }
})";

}  // namespace

TEST(UiLayout, SampleBuildsTheTree) {
    Stage st;
    // The 8 × 6 image gives title and play their expected content size, as neither sets a size in
    // the layout.
    st.dir.writeSolidPng("pic.png", 8, 6, {255, 255, 255, 255});
    st.dir.writeSolidPng("pic2.png", 8, 6, {0, 0, 255, 255});
    st.dir.writeText("screen.json", kSample);
    auto root = LayoutReader::load("screen.json");
    ASSERT_TRUE(root);

    auto* panel = dynamic_cast<Panel*>(root.get());
    ASSERT_TRUE(panel);
    EXPECT_EQ(root->className(), "Panel");
    EXPECT_EQ(root->name(), "root");
    EXPECT_EQ(root->tag(), 100);
    EXPECT_EQ(root->contentSize(), Size(100, 200));
    // Panels and lists are anchored at their bottom-left corner by default, while the image below
    // defaults to its centre.
    EXPECT_EQ(root->anchorPoint(), Vec2(0, 0));
    EXPECT_EQ(panel->backgroundColor(), Color3B(10, 20, 30));
    EXPECT_EQ(panel->backgroundOpacity(), 128);
    // Touch is off for a Panel unless the layout asks for it; the Button further down has it on
    // without asking.
    EXPECT_FALSE(root->isTouchEnabled());
    ASSERT_EQ(root->children().size(), 5u);

    auto* image = dynamic_cast<ImageView*>(seekByName(*root, "title"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->file(), "pic.png");
    EXPECT_EQ(image->contentSize(), Size(8, 6));
    EXPECT_EQ(image->position(), Vec2(50, 150));
    EXPECT_EQ(image->anchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(image->localZOrder(), 3);
    EXPECT_EQ(image->opacity(), 200);
    EXPECT_EQ(image->color(), Color3B(255, 0, 0));
    // The tag of a widget whose layout gives none.
    EXPECT_EQ(image->tag(), -1);

    auto* button = dynamic_cast<Button*>(seekByName(*root, "play"));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->normalFile(), "pic.png");
    EXPECT_EQ(button->pressedFile(), "pic2.png");
    EXPECT_EQ(button->tag(), 7);
    EXPECT_EQ(button->scaleX(), 2);
    // Exact comparison works here because 0.5 has an exact float value.
    EXPECT_EQ(button->scaleY(), 0.5f);
    EXPECT_FALSE(button->isVisible());
    EXPECT_TRUE(button->isTouchEnabled());
    EXPECT_EQ(button->contentSize(), Size(8, 6));

    auto* text = dynamic_cast<Text*>(seekByName(*root, "score"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->getString(), "12");
    EXPECT_EQ(text->fontSize(), 20);
    EXPECT_EQ(text->anchorPoint(), Vec2(0, 1));

    auto* list = dynamic_cast<ListView*>(seekByName(*root, "list"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->contentSize(), Size(80, 40));
    EXPECT_EQ(list->anchorPoint(), Vec2(0, 0));
    EXPECT_EQ(list->itemsMargin(), 4);
    EXPECT_TRUE(list->isTouchEnabled());

    // Children of any widget are read, and seeking goes depth-first into them.
    EXPECT_EQ(seekByTag(*root, 5), seekByName(*root, "deep"));
    EXPECT_EQ(seekByTag(*root, 5)->parent(), list);
    // The search includes the root itself, not just its descendants.
    EXPECT_EQ(seekByName(*root, "root"), root.get());
    EXPECT_EQ(seekByName(*root, "nothing"), nullptr);

    auto* best = dynamic_cast<TextBMFont*>(seekByName(*root, "best"));
    ASSERT_TRUE(best);
    EXPECT_EQ(best->className(), "TextBMFont");
    EXPECT_EQ(best->getString(), "0");
}

TEST(UiLayout, SeekByNameFindsTheFirstDepthFirstThroughPlainNodes) {
    // The tree has inner one level deeper than later but earlier in child order. A level-by-level
    // search would return later, and one that accepted plain nodes would stop at plain, which has
    // the same name.
    auto root = Panel::create();
    auto plain = Node::create();  // not a widget: searched through, never returned
    plain->setName("a");
    auto inner = Widget::create();
    inner->setName("a");
    inner->setTag(1);
    plain->addChild(inner);
    root->addChild(plain);
    auto later = Widget::create();
    later->setName("a");
    later->setTag(1);
    root->addChild(later);
    EXPECT_EQ(seekByName(*root, "a"), inner.get());
    EXPECT_EQ(seekByTag(*root, 1), inner.get());
}

TEST(UiLayout, FaultsNameTheFileAndThePath) {
    struct Case {
        const char* json;
        // Only a part of the message, so the wording after it may change without breaking the
        // test.
        const char* fragment;  // expected in the error line
    };
    // Most rows break one rule each. 1e39 and 1e300 are valid JSON numbers but exceed the largest
    // float, about 3.4e38, so they must be refused rather than become infinity. The null row
    // stands for the deeply nested text built below the table.
    const Case cases[] = {
        {R"({"root": {"type": "Panel", "children": [{"type": "Slider"}]}})",
         "at root.children[0].type: unknown widget type \"Slider\""},
        {R"({"root": {"type": "Panel", "children": [{"type": "Text", "pos": [1]}]}})",
         "at root.children[0].pos: expected [x, y]"},
        {R"({"root": {"type": "Panel", "tag": "7"}})", "at root.tag: expected an integer"},
        {R"({"root": {"type": "Panel", "tag": 1.5}})", "at root.tag: expected an integer"},
        {R"({"root": {"type": "Panel", "visible": 1}})", "at root.visible: expected true or false"},
        {R"({"root": {"type": "Panel", "opacity": 300}})", "at root.opacity: expected an integer"},
        {R"({"root": {"type": "Panel", "color": [0, 0, 256]}})",
         "at root.color: expected [r, g, b]"},
        {R"({"root": {"type": "Panel", "children": {}}})", "at root.children: expected an array"},
        {R"({"root": {"type": "Panel", "children": [3]}})",
         "at root.children[0]: expected a widget"},
        {R"({"root": {"type": "Button"}})", "at root.normal: a Button needs"},
        {R"({"root": {"name": "x"}})", "at root.type: every widget needs"},
        {R"({"root": {"type": "ListView", "size": [10, -1]}})", "at root.size: a size cannot"},
        {R"({"version": 2, "root": {"type": "Panel"}})", "at version: only version 1"},
        {R"({"designSize": "big", "root": {"type": "Panel"}})", "at designSize: expected"},
        {R"({"version": 1})", "at root: the layout has no \"root\""},
        {R"([1, 2])", "expected an object"},
        {R"({"root": {"type": "Panel",})", "is not valid JSON"},
        {R"({"root": {"type": "Panel", "pos": [1e39, 0]}})", "at root.pos: expected [x, y]"},
        {R"({"root": {"type": "Text", "fontSize": 1e300}})", "at root.fontSize: expected a number"},
        {nullptr, "nests deeper than 64"},
    };
    // Far deeper than anything a layout needs; no stack would hold its copies.
    const std::string deep = R"({"root": {"type": "Panel", "x": )" + std::string(100000, '[') +
                             std::string(100000, ']') + "}}";
    // Taken by value because the table is const and the null row needs its pointer filled in. The
    // text it then points to belongs to deep, which outlives the loop.
    for (Case c : cases) {
        if (!c.json) c.json = deep.c_str();
        // A new capture for each row, so that the count of one error covers that row alone.
        LogCapture log;
        // The second argument only names the source in messages; no such file exists or is opened.
        EXPECT_EQ(LayoutReader::loadFromString(c.json, "bad.json"), nullptr) << c.json;
        // Stops the test if there is no line, as the next statement indexes the first one.
        ASSERT_EQ(log.texts(LogLevel::Error).size(), 1u) << c.json;
        const std::string line = log.texts(LogLevel::Error)[0];
        EXPECT_NE(line.find("bad.json"), std::string::npos) << line;
        EXPECT_NE(line.find(c.fragment), std::string::npos) << line;
    }
}

TEST(UiLayout, MissingFileIsAnErrorButAMissingImageIsNot) {
    Stage st;
    {
        // The inner scope ends this capture before the next one starts, keeping the two sets of
        // messages apart.
        LogCapture log;
        EXPECT_EQ(LayoutReader::load("absent.json"), nullptr);
        EXPECT_TRUE(log.contains("absent.json"));
    }
    LogCapture log;
    auto root = LayoutReader::loadFromString(
        R"({"root": {"type": "ImageView", "image": "gone.png"}})", "x.json");
    // A missing image costs only the picture: the widget is still built and the problem is logged,
    // whereas a missing layout leaves nothing to return.
    ASSERT_TRUE(root);
    EXPECT_TRUE(log.contains("gone.png"));
}
