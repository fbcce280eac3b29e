#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Panel.h"
#include "test_render_helpers.h"

using namespace engine;
using namespace engine::ui;
using rendertest::near;
using rendertest::Stage;

namespace {

const Color4B kBlack{0, 0, 0, 255};

Color3B itemColor(int i) {
    return {static_cast<std::uint8_t>(50 + 50 * i), 200, 0};
}

// A 80 × 100 viewport at x 10-90, y 50-150 on a 100 × 200 stage of one pixel per unit, holding
// four 80 × 40 items 10 apart: 190 high in all, so it scrolls by up to 90.
struct ListStage : Stage {
    explicit ListStage(int count = 4) {
        list = ListView::create();
        list->setContentSize({80, 100});
        list->setPosition(10, 50);
        list->setItemsMargin(10);
        list->addEventListener([this](const std::string& name) { events.push_back(name); });
        for (int i = 0; i < count; ++i) {
            auto item = Panel::create({80, 40});
            item->setBackgroundColor(itemColor(i));
            list->pushBackCustomItem(item);
        }
        scene->addChild(list);
        frame();
    }
    void touch(TouchPhase phase, float x, float y) {
        director.touchDispatcher().dispatch(*scene, phase, {x, y});
    }
    void drag(float x, float y0, float y1, bool release = true) {
        touch(TouchPhase::Began, x, y0);
        for (int k = 1; k <= 4; ++k) touch(TouchPhase::Moved, x, y0 + (y1 - y0) * k / 4);
        if (release) touch(TouchPhase::Ended, x, y1);
    }
    // World y of an item's top edge.
    float top(int i) const {
        const Node& n = *list->items()[static_cast<std::size_t>(i)];
        return n.convertToWorldSpace({0, n.contentSize().height}).y;
    }

    std::shared_ptr<ListView> list;
    std::vector<std::string> events;
};

}  // namespace

TEST(UiListView, ItemsStackFromTheTopInOrder) {
    ListStage st;
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(st.top(i), 150 - 50 * i) << i;
    EXPECT_EQ(st.list->scrollOffset(), 0);
    EXPECT_EQ(st.list->maxScrollOffset(), 90);

    // Anchors and scale are honoured; a zero-width item takes the viewport's width; items are
    // centred across the viewport.
    st.list->removeAllItems();
    EXPECT_TRUE(st.list->items().empty());
    auto a = Panel::create({40, 20});
    a->setAnchorPoint({0.5f, 0.5f});
    a->setScale(2);  // 80 × 40 on screen
    auto b = Panel::create({0, 30});
    auto c = Panel::create({20, 10});
    for (auto& w : {a, b, c}) st.list->pushBackCustomItem(w);
    EXPECT_EQ(a->convertToWorldSpace({0, 20}), Vec2(10, 150));
    EXPECT_EQ(b->contentSize(), Size(80, 30));
    EXPECT_EQ(b->convertToWorldSpace({0, 30}), Vec2(10, 100));
    EXPECT_EQ(c->convertToWorldSpace({0, 10}), Vec2(40, 60));
    EXPECT_EQ(st.list->maxScrollOffset(), 0);  // 100 high: fits exactly

    // A later insertion and a margin change lay the list out again.
    auto d = Panel::create({80, 10});
    st.list->insertCustomItem(d, 0);
    st.list->setItemsMargin(5);
    EXPECT_EQ(d->convertToWorldSpace({0, 10}).y, 150);
    EXPECT_EQ(a->convertToWorldSpace({0, 20}).y, 135);
}

TEST(UiListView, DragScrollsWithTheFinger) {
    ListStage st;
    st.drag(50, 100, 140);  // finger up by 40: the list shows lower items
    EXPECT_FLOAT_EQ(st.list->scrollOffset(), 40);
    EXPECT_FLOAT_EQ(st.top(0), 190);
    EXPECT_EQ(st.events.back(), "ended");
    EXPECT_EQ(st.events.front(), "moved");
    st.frame(30);
    EXPECT_FLOAT_EQ(st.list->scrollOffset(), 40);  // inside the range: it stays

    st.events.clear();
    st.touch(TouchPhase::Began, 50, 100);
    st.touch(TouchPhase::Ended, 50, 100);
    EXPECT_EQ(st.events, std::vector<std::string>{"clicked"});

    st.list->jumpToTop();
    EXPECT_EQ(st.list->scrollOffset(), 0);
    EXPECT_FLOAT_EQ(st.top(0), 150);

    // A touch outside the viewport does not scroll it.
    st.drag(50, 30, 10);
    st.drag(95, 100, 140);
    EXPECT_EQ(st.list->scrollOffset(), 0);
}

TEST(UiListView, SpringsBackAtBothEnds) {
    struct Case {
        const char* what;
        int items;
        bool fromBottom;
        float y0, y1;  // the finger's way
        float rest;
        const char* event;
    };
    const Case cases[] = {
        {"pulled down past the top", 4, false, 140, 60, 0, "bounceTop"},
        {"pushed up past the bottom", 4, true, 55, 145, 90, "bounceBottom"},
        {"short content pushed up", 1, false, 60, 140, 0, "bounceBottom"},
    };
    for (const Case& c : cases) {
        ListStage st(c.items);
        if (c.fromBottom) st.list->jumpToBottom();
        st.drag(50, c.y0, c.y1);
        const float released = st.list->scrollOffset();
        EXPECT_NE(released, c.rest) << c.what;
        EXPECT_TRUE(st.list->isSpringing()) << c.what;
        EXPECT_NE(std::find(st.events.begin(), st.events.end(), c.event), st.events.end())
            << c.what;

        // It moves there over a few frames, and stands still while the list is paused.
        st.frame();
        const float after1 = st.list->scrollOffset();
        EXPECT_LT(std::abs(after1 - c.rest), std::abs(released - c.rest)) << c.what;
        EXPECT_NE(after1, c.rest) << c.what;
        st.list->pause();
        st.frame(30);
        EXPECT_EQ(st.list->scrollOffset(), after1) << c.what;
        st.list->resume();
        st.frame(30);
        EXPECT_FLOAT_EQ(st.list->scrollOffset(), c.rest) << c.what;
        EXPECT_FALSE(st.list->isSpringing()) << c.what;
    }
}

TEST(UiListView, OverscrollFollowsTheFingerAtHalfSpeed) {
    ListStage st;
    st.drag(50, 140, 60, false);  // 80 down from the top
    EXPECT_FLOAT_EQ(st.list->scrollOffset(), -40);
    st.touch(TouchPhase::Moved, 50, 140);  // back where it began
    EXPECT_FLOAT_EQ(st.list->scrollOffset(), 0);
    st.touch(TouchPhase::Ended, 50, 140);
    EXPECT_FALSE(st.list->isSpringing());
}

TEST(UiListView, ItemsOutsideTheViewportAreClipped) {
    ListStage st;
    // Item 1 is wider than the viewport and sticks out on both sides.
    auto wide = std::dynamic_pointer_cast<Panel>(st.list->items()[1]);
    wide->setContentSize({120, 40});
    st.list->doLayout();
    st.frame();
    EXPECT_TRUE(near(st.at(50, 130), {itemColor(0).r, itemColor(0).g, 0, 255}));
    EXPECT_TRUE(near(st.at(50, 105), kBlack));  // the margin
    EXPECT_TRUE(near(st.at(15, 80), {itemColor(1).r, itemColor(1).g, 0, 255}));
    EXPECT_TRUE(near(st.at(5, 80), kBlack));
    EXPECT_TRUE(near(st.at(95, 80), kBlack));
    EXPECT_TRUE(near(st.at(50, 30), kBlack));  // item 2 lies below the viewport

    // Scrolled, the lower items come in and item 0 leaves at the top.
    st.drag(50, 60, 150);
    EXPECT_FLOAT_EQ(st.list->scrollOffset(), 90);
    st.frame();
    EXPECT_TRUE(near(st.at(50, 160), kBlack));
    EXPECT_TRUE(near(st.at(50, 70), {itemColor(3).r, itemColor(3).g, 0, 255}));

    // Whatever comes after the list is drawn unclipped again.
    auto after = Panel::create({100, 200});
    after->setBackgroundColor({0, 0, 255}, 255);
    after->setContentSize({10, 10});
    st.scene->addChild(after);
    st.frame();
    EXPECT_TRUE(near(st.at(5, 5), {0, 0, 255, 255}));
}

TEST(UiListView, ItemButtonsClickOnATapButNotOnADrag) {
    for (bool swallow : {true, false}) {
        SCOPED_TRACE(swallow ? "swallowing button" : "button that does not swallow");
        ListStage st;
        st.dir.writeSolidPng("cell.png", 60, 30, {255, 255, 255, 255});
        std::vector<std::shared_ptr<Button>> buttons;
        std::vector<int> clicks(4, 0);
        std::vector<TouchEventType> phases;
        for (int i = 0; i < 4; ++i) {
            auto b = Button::create("cell.png");
            b->setPosition(40, 20);  // centred on its item
            b->setSwallowTouches(swallow);
            b->addClickEventListener([&clicks, i](Widget*) { ++clicks[i]; });
            if (i == 0)
                b->addTouchEventListener([&](Widget*, TouchEventType t) { phases.push_back(t); });
            st.list->items()[i]->addChild(b);
            buttons.push_back(b);
        }
        st.touch(TouchPhase::Began, 50, 130);
        st.touch(TouchPhase::Ended, 50, 130);
        EXPECT_EQ(clicks[0], 1);
        EXPECT_EQ(st.events, std::vector<std::string>{"clicked"});

        // A drag that starts on the button scrolls and cancels its press.
        phases.clear();
        st.touch(TouchPhase::Began, 50, 130);
        st.touch(TouchPhase::Moved, 50, 135);
        EXPECT_TRUE(buttons[0]->isHighlighted());  // not yet a drag
        st.touch(TouchPhase::Moved, 50, 141);
        EXPECT_FALSE(buttons[0]->isHighlighted());
        st.touch(TouchPhase::Moved, 50, 136);
        st.touch(TouchPhase::Ended, 50, 136);
        EXPECT_EQ(clicks[0], 1);
        // The move that makes it a drag is the last the button hears before its cancel.
        EXPECT_EQ(phases,
                  (std::vector<TouchEventType>{TouchEventType::Began, TouchEventType::Moved,
                                               TouchEventType::Moved, TouchEventType::Canceled}));
        EXPECT_FLOAT_EQ(st.list->scrollOffset(), 6);

        // Item 2's button lies below the viewport: it cannot be pressed there.
        st.list->jumpToTop();
        st.touch(TouchPhase::Began, 50, 30);
        st.touch(TouchPhase::Ended, 50, 30);
        EXPECT_EQ(clicks[2], 0);
        // Scrolled into view, it can.
        st.drag(50, 60, 120);
        st.touch(TouchPhase::Began, 50, 90);
        st.touch(TouchPhase::Ended, 50, 90);
        EXPECT_EQ(clicks[2], 1);
    }
}

namespace {
// Draws red through two nested clips, then blue after both are gone.
class NestedClips : public Node {
  public:
    void draw(Renderer& r, const Transform& world) const override {
        r.pushClip(world, Rect(10, 10, 50, 50));
        r.pushClip(world, Rect(40, 40, 50, 50));
        r.fillRect(world, {100, 200}, {255, 0, 0}, 255);
        r.popClip();
        r.fillRect(world, {30, 30}, {0, 255, 0}, 255);
        r.popClip();
        Transform t = world * Transform{1, 1, 0, 100};
        r.fillRect(t, {100, 100}, {0, 0, 255}, 255);
    }
};
}  // namespace

TEST(UiListView, RendererClipsNestAndRestore) {
    // Two pixels per unit, with bars: clips map through the design-to-pixel transform.
    Stage st({100, 200}, 300, 400);
    st.scene->addChild(std::make_shared<NestedClips>());
    st.frame();
    const Color4B red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};
    EXPECT_TRUE(near(st.at(50, 50), red));     // inside both
    EXPECT_TRUE(near(st.at(70, 50), kBlack));  // outside the outer
    EXPECT_TRUE(near(st.at(30, 30), kBlack));  // outside the inner (red), not drawn green there
    EXPECT_TRUE(near(st.at(20, 20), green));   // the outer clip alone
    EXPECT_TRUE(near(st.at(5, 5), kBlack));
    EXPECT_TRUE(near(st.at(5, 150), blue));  // no clip left
    EXPECT_TRUE(near(st.at(95, 195), blue));
    // The display's own clip to the design area still holds: the bars stay black.
    EXPECT_TRUE(near(st.display->readPixel(10, 200).value(), kBlack));
}
