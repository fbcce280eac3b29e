/*
 * Checks the size and the drawn pixels of the image and text widgets. The nine-slice tests stretch
 * a picture whose nine parts have known colours, then read pixels on both sides of the borders
 * between the parts. The text tests check that the content size follows the string and the font,
 * using a tiny bitmap font written on the spot where exact numbers are wanted.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/ui/ImageView.h"
#include "engine/ui/NineSlice.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextBMFont.h"
#include "test_render_helpers.h"

using namespace engine;
using namespace engine::ui;
using rendertest::near;
using rendertest::Stage;

namespace {

const Color4B kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kYellow{255, 255, 0, 255}, kGrey{128, 128, 128, 255}, kWhite{255, 255, 255, 255},
    kBlack{0, 0, 0, 255};

// 30 × 30: 10-pixel corners red (top-left), green (top-right), blue (bottom-left), yellow
// (bottom-right); grey edges; a white centre. Cap insets (10, 10, 10, 10).
void writeFramed(const rendertest::TempDir& dir) {
    // Checking the centre first and the edges next leaves only corners for the last two lines:
    // (15, 5) has col 1 and row 0 and is grey, (25, 5) has col 2 and row 0 and is green.
    dir.writePng("frame.png", 30, 30, [](int x, int y) {
        const int col = x / 10, row = y / 10;  // row 0 is the top
        if (col == 1 && row == 1) return kWhite;
        if (col == 1 || row == 1) return kGrey;
        if (row == 0) return col == 0 ? kRed : kGreen;
        return col == 0 ? kBlue : kYellow;
    });
}

}  // namespace

TEST(UiNineSlice, CornersKeepTheirSizeWhenStretched) {
    Stage st;
    writeFramed(st.dir);
    auto n = NineSlice::create("frame.png", Rect(10, 10, 10, 10));
    EXPECT_EQ(n->contentSize(), Size(30, 30));
    n->setAnchorPoint({0, 0});
    n->setPosition(5, 20);
    n->setContentSize({90, 60});  // x 5-95, y 20-80
    st.scene->addChild(n);
    st.frame();
    auto at = [&](float x, float y) { return st.at(5 + x, 20 + y); };  // content frame, y up
    struct Probe {
        float x, y;
        Color4B c;
    };
    // Many probes sit 3 units either side of a border. Plain stretching to 90 × 60 would make the
    // corners 30 × 20 and turn (13, 57) red; with 10-unit caps it is grey.
    const Probe probes[] = {
        {3, 57, kRed},    {7, 53, kRed},    {13, 57, kGrey},  {3, 47, kGrey},   {87, 57, kGreen},
        {83, 53, kGreen}, {77, 57, kGrey},  {3, 3, kBlue},    {7, 7, kBlue},    {3, 13, kGrey},
        {87, 3, kYellow}, {83, 7, kYellow}, {45, 30, kWhite}, {15, 15, kWhite}, {75, 45, kWhite},
        {45, 57, kGrey},  {87, 30, kGrey},
    };
    for (const Probe& p : probes) EXPECT_TRUE(near(at(p.x, p.y), p.c)) << p.x << ", " << p.y;
    EXPECT_TRUE(near(st.at(5 + 45, 20 + 62), kBlack));  // nothing beyond the size

    // Smaller than its two caps, the caps shrink together: 10 × 10 gives 5-unit corners.
    n->setContentSize({10, 10});
    // Each cap is scaled by 10 / (10 + 10), which leaves no room for edges or centre, so only the
    // four corners are probed.
    st.frame();
    EXPECT_TRUE(near(at(2, 8), kRed));
    EXPECT_TRUE(near(at(8, 8), kGreen));
    EXPECT_TRUE(near(at(2, 2), kBlue));
    EXPECT_TRUE(near(at(8, 2), kYellow));
}

TEST(UiNineSlice, NoSeamsAtFractionalPositions) {
    Stage st;
    st.dir.writeSolidPng("white.png", 31, 31, kWhite);
    auto n = NineSlice::create("white.png");  // zero insets: the centre third, 10.33 pixels
    n->setAnchorPoint({0, 0});
    n->setPosition(5.5f, 20.25f);
    n->setContentSize({80.5f, 50.5f});
    st.scene->addChild(n);
    st.frame();
    // The slices meet near x 15.8 and 75.7 and near y 30.6 and 60.4, all between whole pixels,
    // where a gap would let the black background through. The loops stop short of the outer edges,
    // which cover their pixels only in part.
    for (int x = 7; x < 85; ++x) EXPECT_TRUE(near(st.at(x + 0.5f, 40.5f), kWhite)) << "x " << x;
    for (int y = 22; y < 70; ++y) EXPECT_TRUE(near(st.at(45.5f, y + 0.5f), kWhite)) << "y " << y;
}

TEST(UiNineSlice, ImageViewUsesItWhenScale9IsOn) {
    Stage st;
    writeFramed(st.dir);
    auto v = ImageView::create("frame.png");
    EXPECT_EQ(v->contentSize(), Size(30, 30));
    // Nine-slice goes on before the size is set, since without it the view takes the size of its
    // image.
    v->setScale9Enabled(true);
    v->setCapInsets(Rect(10, 10, 10, 10));
    v->setContentSize({80, 40});
    v->setPosition(50, 100);  // x 10-90, y 80-120
    st.scene->addChild(v);
    st.frame();
    EXPECT_TRUE(near(st.at(13, 117), kRed));
    // 13 units from the left edge, just past the 10-unit cap. Plain stretching would make the
    // corner 80 / 3 = 26.7 units wide and leave this point red.
    EXPECT_TRUE(near(st.at(23, 117), kGrey));
    EXPECT_TRUE(near(st.at(87, 83), kYellow));
    // Reloading keeps the nine-slice size; switching it off returns to the image's size.
    v->loadTexture("frame.png");
    EXPECT_EQ(v->contentSize(), Size(80, 40));
    v->setScale9Enabled(false);
    EXPECT_EQ(v->contentSize(), Size(30, 30));
}

TEST(UiText, ContentSizeFollowsTheText) {
    Stage st;
    auto t = Text::create("1", "Arial", 30);
    const Size one = t->contentSize();
    EXPECT_GT(one.width, 0);
    EXPECT_GT(one.height, 0);
    t->setString("1000");
    EXPECT_EQ(t->getString(), "1000");
    // Real font metrics vary, so the bounds are loose: four digits must be wider than three times
    // one, and twice the font size more than 1.5 times as high.
    EXPECT_GT(t->contentSize().width, one.width * 3);
    t->setFontSize(60);
    EXPECT_GT(t->contentSize().height, one.height * 1.5f);
    EXPECT_EQ(t->getString(), "1000");
    nlohmann::json d;
    t->describe(d);
    EXPECT_EQ(d["text"], "1000");
}

TEST(UiText, BitmapTextSizesAndTints) {
    Stage st;
    // One 4 × 6 white glyph "A" advancing 5, line height 8.
    st.dir.writePng("t.png", 8, 8, [](int x, int y) {
        return x < 4 && y < 6 ? kWhite : Color4B{0, 0, 0, 0};
    });
    st.dir.writeText("t.fnt",
                     "info face=\"T\" size=8\ncommon lineHeight=8 base=6 scaleW=8 scaleH=8 "
                     "pages=1\npage id=0 file=\"t.png\"\nchars count=1\nchar id=65 x=0 y=0 "
                     "width=4 height=6 xoffset=0 yoffset=0 xadvance=5 page=0\n");
    auto t = TextBMFont::create("AA", "t.fnt");
    // Width is the sum of the advances, 2 × 5, including the gap after the last glyph; height is
    // the line height of 8, not the glyph's 6.
    EXPECT_EQ(t->contentSize(), Size(10, 8));
    t->setString("AAAA");
    EXPECT_EQ(t->contentSize(), Size(20, 8));
    EXPECT_EQ(t->getString(), "AAAA");
    t->setAnchorPoint({0, 0});
    t->setPosition(10, 10);  // glyphs from y 12 to 18
    t->setColor({0, 0, 255});
    st.scene->addChild(t);
    st.frame();
    // The first glyph covers x 10-14 and its advance ends at 15, so 11.5 is on it and 14.5 in the
    // gap. White times the tint (0, 0, 255) gives plain blue.
    EXPECT_TRUE(near(st.at(11.5f, 15.5f), kBlue));
    EXPECT_TRUE(near(st.at(14.5f, 15.5f), kBlack));  // the gap between glyphs
}
