/*
 * Checks how labels are measured and drawn, first with a tiny bitmap font written on the spot,
 * then with system fonts. The bitmap font's numbers are small enough to work out the edges of a
 * glyph by hand, so those tests read pixels right beside them. System font shapes depend on the
 * installed fonts, so there the tests settle for size ranges and a count of coloured pixels. The
 * bitmap font files have to be written to the Stage's folder before a label is created from them.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/base/Log.h"
#include "engine/render/BitmapFont.h"
#include "engine/render/SystemFonts.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "test_render_helpers.h"

using namespace engine;
using rendertest::near;
using rendertest::Stage;

namespace {

// Two white glyphs in a 16 × 8 page: A at x 0-3, B at x 8-11, each 6 high.
void writeFont(const rendertest::TempDir& dir) {
    // The two blocks are equal in size, so what tells A from B on screen is where the offsets put
    // them.
    dir.writePng("tiny.png", 16, 8, [](int x, int y) {
        bool a = x < 4 && y < 6, b = x >= 8 && x < 12 && y < 6;
        return a || b ? Color4B{255, 255, 255, 255} : Color4B{0, 0, 0, 0};
    });
    // Ids 65 and 66 are the codes of A and B. yoffset counts down from the top of a line: in a
    // line of 10, A leaves 2 free above and 2 below, while B starts at the top and leaves 4 below.
    // The kerning applies to A followed by B, not to B followed by A.
    dir.writeText("tiny.fnt",
                  "info face=\"Tiny\" size=8 bold=0 charset=\"\" unicode=1 padding=0,0,0,0\n"
                  "common lineHeight=10 base=8 scaleW=16 scaleH=8 pages=1 packed=0\n"
                  "page id=0 file=\"tiny.png\"\n"
                  "chars count=2\n"
                  "char id=65 x=0 y=0 width=4 height=6 xoffset=1 yoffset=2 xadvance=6 page=0\n"
                  "char id=66 x=8 y=0 width=4 height=6 xoffset=1 yoffset=0 xadvance=5 page=0\n"
                  "kernings count=1\n"
                  "kerning first=65 second=66 amount=-1\n");
}

}  // namespace

TEST(RenderLabel, BitmapGlyphsStandWhereAnchorAndOffsetsPutThem) {
    Stage st;
    writeFont(st.dir);
    st.scene->addChild(LayerColor::create({0, 0, 0, 255}));
    auto label = Label::createWithBMFont("tiny.fnt", "AB");
    label->setPosition(50, 100);
    label->setColor({0, 255, 0});
    st.scene->addChild(label);
    st.frame();
    // Width 6 - 1 (kerning) + 5 = 10, one line of 10: content from (45, 95) to (55, 105).
    // A: x 46-50, y 97-103; B: x 51-55, y 99-105.
    EXPECT_EQ(label->contentSize(), Size(10, 10));
    const Color4B green{0, 255, 0, 255}, black{0, 0, 0, 255};
    // The points sit one row inside or outside a glyph's edge: A's lowest row, the row above A,
    // the gap at x 50-51, B's top row, and the row below B. Leaving out the kerning or swapping a
    // y offset would turn at least one of them.
    EXPECT_TRUE(near(st.at(48.5f, 97.5f), green));
    EXPECT_TRUE(near(st.at(48.5f, 103.5f), black));
    EXPECT_TRUE(near(st.at(50.5f, 100.5f), black));
    EXPECT_TRUE(near(st.at(53.5f, 104.5f), green));
    EXPECT_TRUE(near(st.at(53.5f, 98.5f), black));

    // Anchored at its right-middle point, the text's right edge stands at the position.
    label->setAnchorPoint({1, 0.5f});
    // The content now spans x 40-50 with y unchanged. The first point below was above A before and
    // is in B's top row now; the second has fallen outside the text.
    st.frame();
    EXPECT_TRUE(near(st.at(48.5f, 104.5f), green));  // B now at x 46-50
    EXPECT_TRUE(near(st.at(53.5f, 104.5f), black));
}

TEST(RenderLabel, BitmapTextSize) {
    struct Case {
        const char* text;
        Size size;
    };
    // Width is that of the longest line and height is 10 per line. "A\nB" gives max(6, 5) = 6,
    // with no kerning across the break; "BA\nA" gives max(5 + 6, 6) = 11. An empty text still has
    // the height of one line.
    const Case cases[] = {
        {"AB", {10, 10}},       {"A\nB", {6, 20}}, {"BA\nA", {11, 20}},
        {"", {0, 10}},          {"A?", {6, 10}},  // a glyph the font lacks takes no room
        {"A\xC3\xA9", {6, 10}},                   // nor does one outside it (é)
    };
    Stage st;
    writeFont(st.dir);
    auto label = Label::createWithBMFont("tiny.fnt", "");
    for (const Case& c : cases) {
        // One label serves all cases, so a size left over from the previous text would show up
        // here.
        label->setString(c.text);
        EXPECT_EQ(label->contentSize(), c.size) << c.text;
        EXPECT_EQ(label->getString(), c.text);
    }
    nlohmann::json j;
    label->describe(j);
    // The text of the last case, the one the label still holds.
    EXPECT_EQ(j["text"], "A\xC3\xA9");
    EXPECT_EQ(label->className(), "Label");
}

TEST(RenderLabel, SecondLineIsBelowTheFirst) {
    Stage st;
    writeFont(st.dir);
    st.scene->addChild(LayerColor::create({0, 0, 0, 255}));
    auto label = Label::createWithBMFont("tiny.fnt", "A\nB");
    label->setAnchorPoint({0, 0});
    label->setPosition(10, 10);
    st.scene->addChild(label);
    st.frame();
    // 20 high: A's line is y 20-30 (glyph y 22-28), B's line y 10-20 (glyph y 14-20).
    EXPECT_TRUE(near(st.at(13.5f, 25.5f), {255, 255, 255, 255}));
    // Both glyphs start 1 right of the label's edge and cover x 11-15, so x 13.5 meets either.
    EXPECT_TRUE(near(st.at(13.5f, 16.5f), {255, 255, 255, 255}));
    // This reads the pixel row for y 20-21, in the gap of 2 that A's offset leaves between the
    // lines.
    EXPECT_TRUE(near(st.at(13.5f, 21.0f), {0, 0, 0, 255}));
}

TEST(RenderLabel, BrokenBitmapFontsAreReportedAndDrawNothing) {
    struct Case {
        const char* name;
        const char* fnt;  // nullptr: no file
        const char* message;
    };
    const Case cases[] = {
        {"missing.fnt", nullptr, "missing.fnt"},
        {"nopage.fnt", "common lineHeight=10 base=8\npage id=0 file=\"gone.png\"\n", "gone.png"},
        {"notfnt.fnt", "hello\n", "BMFont"},
    };
    for (const Case& c : cases) {
        Stage st;
        if (c.fnt) st.dir.writeText(c.name, c.fnt);
        // Must exist before the label is created, since the message is logged during creation.
        LogCapture log;
        auto label = Label::createWithBMFont(c.name, "AB");
        EXPECT_TRUE(log.contains(c.message)) << c.name;
        // Creation still returns a usable label: it has no font but keeps its text, so callers
        // need no null check for a bad font.
        EXPECT_FALSE(label->hasFont());
        EXPECT_EQ(label->getString(), "AB");
        st.scene->addChild(label);
        st.frame();  // draws nothing, does not fail
    }
}

TEST(RenderLabel, SystemFontsResolveByName) {
    struct Case {
        const char* name;
        bool cjk;
        const char* fileFragment;
    };
    const Case cases[] = {
        {"Arial-BoldMT", false, "LiberationSans-Bold."},
        {"Arial", false, "LiberationSans-Regular."},
        {"Arial-BoldMT", true, "wqy"},
    };
    // The dot at the end of a fragment closes the style name, so "LiberationSans-Bold." does not
    // match a BoldItalic file, while the file extension stays open. With the flag for Chinese text
    // set, the same font name leads to another family.
    for (const Case& c : cases)
        EXPECT_NE(SystemFonts::findFile(c.name, c.cjk).find(c.fileFragment), std::string::npos)
            << c.name << " -> " << SystemFonts::findFile(c.name, c.cjk);
    EXPECT_TRUE(SystemFonts::hasCjk("点击开始"));
    // The é shows that being outside ASCII is not enough to count.
    EXPECT_FALSE(SystemFonts::hasCjk("TAP TO START é"));
    // 0xE4 opens a sequence of three bytes, but the two that follow are plain letters and do not
    // continue it.
    EXPECT_FALSE(SystemFonts::hasCjk("\xE4\x41\x41"));  // broken bytes are no characters
}

TEST(RenderLabel, SystemFontTextIsDrawnInTheNodesColour) {
    for (const char* text : {"TAP TO START", "点击开始"}) {
        // Half scale: label sizes are in design units, so the limits below hold whatever the
        // output size.
        Stage st({640, 1136}, 320, 568);
        st.scene->addChild(LayerColor::create({0, 0, 0, 255}));
        auto label = Label::createWithSystemFont(text, "Arial-BoldMT", 40);
        label->setPosition(320, 568);
        label->setColor({255, 67, 186});
        st.scene->addChild(label);
        st.frame();
        Size size = label->contentSize();
        EXPECT_GT(size.width, 120) << text;
        EXPECT_GT(size.height, 30) << text;
        EXPECT_LT(size.height, 80) << text;
        // Somewhere inside the text box the colour shows at full strength, never outside it.
        int lit = 0;
        // A step of 2 design units is one output pixel. Glyph edges are blended with the black
        // behind them, so the test counts pixels near the full colour instead of expecting it at a
        // fixed point.
        for (float y = 568 - size.height / 2; y < 568 + size.height / 2; y += 2)
            for (float x = 320 - size.width / 2; x < 320 + size.width / 2; x += 2)
                if (near(st.at(x, y), {255, 67, 186, 255}, 12)) ++lit;
        EXPECT_GT(lit, 20) << text;
        // The box ends at 568 + height / 2, so this point is half a text height above it.
        EXPECT_TRUE(near(st.at(320, 568 + size.height), {0, 0, 0, 255}));
    }
    auto multi = Label::createWithSystemFont("ONE\nTWO", "Arial", 30);
    auto single = Label::createWithSystemFont("ONE", "Arial", 30);
    // Slightly under 2, because two lines need not measure exactly twice one line.
    EXPECT_GT(multi->contentSize().height, 1.8f * single->contentSize().height);
    // Unlike an empty bitmap label, this one has no height either.
    EXPECT_EQ(Label::createWithSystemFont("", "Arial", 30)->contentSize(), Size(0, 0));
}
