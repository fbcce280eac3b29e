// The stand-alone title and result scenes.
#include <gtest/gtest.h>

#include <optional>

#include "app/scenes/GameOverScene.h"
#include "app/scenes/MainScene.h"
#include "app/scenes/TitleScene.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "support/GameFixture.h"

using engine::Platform;
using engine::TouchPhase;
using engine::Vec2;
namespace ui = engine::ui;

namespace {

// Base of the simulated clock in the advert tests. The scenes keep entry times as an integer
// preference, so this value plus the largest offset, 300, has to fit in a 32-bit int, and it does.
constexpr std::int64_t kNow = 1767225600;

std::string name(Platform p) {
    return std::string(engine::Device::platformName(p));
}

// A launch on a device; `enter` switches to a secondary scene by its class name.
struct Secondary {
    GameWorld world;

    explicit Secondary(Platform platform = Platform::Linux, engine::Size screen = {0, 0},
                       std::string lang = "en")
        : world(platform, static_cast<int>(screen.width), static_cast<int>(screen.height),
                std::move(lang)) {
        // The app comes first because everything a test does next goes through it: setting fields
        // such as _gameScore, then entering a scene. A test that wants its own score, flags or
        // preferences sets them between this constructor and enter().
        world.makeApp();
        for (const char* p : {"res/", "res/UI/", "res/UI2/"}) world.files.addSearchPath(p);
        GameOverScene::_NumForADS = 0;  // it lasts for the process, not for one launch
    }

    // Entering a scene only queues the change, and the director swaps scenes on the next frame, so
    // one frame runs before the running scene is read. The returned reference does not own the
    // scene, so a later enter() on the same launch replaces what it points to.
    SecondaryScene& enter(const std::string& cls) {
        app->enterScene(cls);
        world.frames(1);
        auto* s = dynamic_cast<SecondaryScene*>(world.director.runningScene());
        EXPECT_NE(s, nullptr);
        EXPECT_EQ(s->className(), cls);
        return *s;
    }
    // The result scene grows in over 0.3 s; the buttons stand in place after it.
    SecondaryScene& enterSettled(const std::string& cls) {
        SecondaryScene& s = enter(cls);
        // At 60 frames a second, 20 frames are about 0.33 s, just past the 0.3 s growth. Touch
        // points measured earlier would belong to a layout that is still scaled down.
        world.frames(20);
        return s;
    }

    // Press and release are separate so that a test can show an action happens on the press,
    // before any release.
    void down(Vec2 at) { world.touchDown(at); }
    void up(Vec2 at) { world.touchUp(at); }
    void tap(Vec2 at) { world.tap(at); }
    std::vector<nlohmann::json> calls(const std::string& method) const {
        return world.hostCalls(method);
    }
    std::vector<std::string> sounds() const { return world.soundsPlayed(); }
    std::vector<std::string> urls() const { return world.urlsOpened(); }
};

// Goes from the node's own space to world space, so the scale and place of its ancestors count.
// The point is right only for the moment of the call; take it after the layout has settled.
Vec2 centre(const engine::Node& n) {
    return n.convertToWorldSpace({n.contentSize().width / 2, n.contentSize().height / 2});
}

// Searches by name below uiNode, the loaded layout, and not below _uiNode, the node that holds the
// layout together with the background and the prompt.
ui::Widget& widget(SecondaryScene& s, const char* name) {
    ui::Widget* w = s.uiNode ? ui::seekByName(*s.uiNode, name) : nullptr;
    EXPECT_NE(w, nullptr) << name;
    return *w;
}

// The cast is to a reference, so a widget of another type throws std::bad_cast and no null comes
// back.
ui::Button& button(SecondaryScene& s, const char* name) {
    return dynamic_cast<ui::Button&>(widget(s, name));
}

// Looks at direct children only, in child order. Labels nested deeper are not found, so the size
// checks in the tests count just what hangs straight on the box.
std::vector<engine::Label*> labelsOf(const engine::Node& n) {
    std::vector<engine::Label*> out;
    for (auto& child : n.children())
        if (auto* l = dynamic_cast<engine::Label*>(child.get())) out.push_back(l);
    return out;
}

// The anchor (1, 0) is the bottom right corner, so a longer number grows to the left from the same
// point. The ASSERT leaves only this helper, and the calling test carries on.
void expectScoreLabel(const engine::Label* l, const std::string& text, Vec2 at) {
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getString(), text);
    EXPECT_EQ(l->position(), at);
    EXPECT_EQ(l->anchorPoint(), Vec2(1, 0));
    EXPECT_FLOAT_EQ(l->scaleX(), 0.7f);
    EXPECT_EQ(l->color(), engine::Color3B(0, 0, 0));
}

// The prompt is made of two children of _uiNode, a mask with tag 0 and a panel with tag 1. It
// counts as up only when both exist and are visible, so a scene that never built them gives false.
bool promptUp(SecondaryScene& s) {
    engine::Node* mask = s._uiNode->getChildByTag(0);
    engine::Node* bg = s._uiNode->getChildByTag(1);
    return mask && mask->isVisible() && bg && bg->isVisible();
}

// Tells the two buttons apart by their image: for yes the file name must contain "yes", otherwise
// the first button without it is taken. Gives null when there is no panel or no match.
ui::Button* promptButton(SecondaryScene& s, bool yes) {
    engine::Node* bg = s._uiNode->getChildByTag(1);
    if (!bg) return nullptr;
    for (auto& child : bg->children())
        if (auto* b = dynamic_cast<ui::Button*>(child.get()))
            if ((b->normalFile().find("yes") != std::string::npos) == yes) return b;
    return nullptr;
}

// The order matters: checkLayoutByPixelHeight expects the button at index i in _btns to carry this
// name and the tag i + 1.
const char* const kSixButtons[] = {"Bt_KdPingFen01", "Bt_KdKaiShi01", "Bt_KdShengYin_ON01",
                                   "Bt_KdPaiMing01", "Bt_KdGenDuo01", "Bt_KdFenXiang01"};

// Both scenes load the same layouts, chosen by the screen's height in pixels.
void checkLayoutByPixelHeight(const std::string& cls) {
    struct Case {
        Platform platform;
        engine::Size screen;
        engine::Size layout;  // mainLy1 640x1136, mainLy2 640x960, mainLy3 768x1024
    };
    // Height alone decides, not shape or platform. 720x1280 and 1080x1920 have the same
    // proportions, yet 1280 expects the 640x1136 layout and 1920 the 640x960 one. The same size on
    // two platforms, such as 640x1136 on IPhone and Linux, expects one layout.
    const Case cases[] = {
        {Platform::IPhone, {640, 960}, {640, 960}},
        {Platform::Android, {640, 960}, {640, 960}},
        {Platform::Android, {1080, 1920}, {640, 960}},
        {Platform::IPad, {768, 1024}, {768, 1024}},
        {Platform::IPad, {1536, 2048}, {768, 1024}},
        {Platform::Android, {768, 1024}, {768, 1024}},
        {Platform::IPhone, {640, 1136}, {640, 1136}},
        {Platform::Linux, {640, 1136}, {640, 1136}},
        {Platform::Android, {720, 1280}, {640, 1136}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(name(c.platform) + " " + std::to_string(c.screen.height));
        // Platform and screen are fixed when the world is built, so each case needs a launch of
        // its own.
        Secondary t(c.platform, c.screen);
        SecondaryScene& s = t.enter(cls);
        ASSERT_NE(s.uiNode, nullptr);
        EXPECT_EQ(s.uiNode->parent(), s._uiNode.get());
        EXPECT_EQ(s.uiNode->tag(), 3);
        EXPECT_EQ(s.uiNode->contentSize(), c.layout);
        // An ASSERT, because the loop below indexes six entries and must not run on a shorter
        // list.
        ASSERT_EQ(s._btns.size(), 6u);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(s._btns[i]->name(), kSixButtons[i]);
            EXPECT_EQ(s._btns[i]->tag(), i + 1);
        }
    }
}

// What the six buttons do on touch-down, the same in both scenes.
void checkButtons(const std::string& cls) {
    struct Case {
        const char* button;
        Platform platform;
        const char* lang;
        const char* method;  // the host call, nullptr for none
        // Android calls carry a list and iOS calls a keyed object. In this JSON library {17}
        // builds the array [17], while {{"step", 17}} builds an object with one key. The {} of the
        // rows without a call is null and is never compared.
        nlohmann::json args;
        bool link;
    };
    const nlohmann::json none = nlohmann::json::array();
    const Case cases[] = {
        {"Bt_KdPingFen01", Platform::Android, "en", "rate", none, false},
        {"Bt_KdPingFen01", Platform::IPhone, "en", nullptr, {}, true},
        {"Bt_KdPingFen01", Platform::Linux, "en", nullptr, {}, true},
        {"Bt_KdPaiMing01", Platform::Android, "en", nullptr, {}, false},
        {"Bt_KdPaiMing01", Platform::IPad, "en", "showGameCenter", nlohmann::json::object(), false},
        {"Bt_KdGenDuo01", Platform::Android, "en", "gotoMore", none, false},
        {"Bt_KdGenDuo01", Platform::IPhone, "en", nullptr, {}, false},
        {"Bt_KdFenXiang01", Platform::Android, "zh", "sendMsgToTimeLine", {17}, false},
        {"Bt_KdFenXiang01", Platform::Android, "en", "sendMsgToFaceBook", {17}, false},
        {"Bt_KdFenXiang01", Platform::IPhone, "zh", "sendImageContent", {{"step", 17}}, false},
        {"Bt_KdFenXiang01", Platform::IPad, "en", "shareAction", {{"step", 17}}, false},
        {"Bt_KdFenXiang01", Platform::Linux, "en", nullptr, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " on " + name(c.platform) + " " + c.lang);
        Secondary t(c.platform, {0, 0}, c.lang);
        // Set before the scene is entered; the share rows expect this 17 as their argument, which
        // ties the host call to the run's score.
        app->_gameScore = 17;
        SecondaryScene& s = t.enterSettled(cls);
        // Entering a scene may make host calls of its own, so the count is taken after that and
        // only the difference is put down to the button.
        const std::size_t before = t.world.host.recorder().lines().size();
        Vec2 at = centre(widget(s, c.button));
        t.down(at);
        auto& lines = t.world.host.recorder().lines();
        // Exactly one new line or none at all. This also rules out a second, unexpected call, and
        // it makes lines.back() below the button's own call.
        ASSERT_EQ(lines.size() - before, c.method ? 1u : 0u);
        if (c.method) {
            EXPECT_EQ(lines.back()["method"], c.method);
            EXPECT_EQ(lines.back()["args"], c.args);
            if (c.platform == Platform::Android) {
                // These are JNI descriptors: "()V" takes nothing and returns void, "(I)V" takes
                // one int. The argument list of the row therefore settles which is expected.
                EXPECT_EQ(lines.back()["signature"], c.args.empty() ? "()V" : "(I)V");
            }
        }
        // Only the rate button away from Android opens a link, and the address must come from the
        // settings in use, not from a literal in the scene.
        EXPECT_EQ(t.urls(), c.link ? std::vector<std::string>{app->context().settings.ratingUrl}
                                   : std::vector<std::string>{});
        EXPECT_EQ(t.sounds(), std::vector<std::string>{"anniu.mp3"});
        // Pressing the rate button records the player as having rated, whichever way the platform
        // handles it. The other buttons must leave the flag false, since the result scene's prompt
        // depends on it.
        EXPECT_EQ(t.world.prefs->getBool("isPingFen"), std::string(c.button) == "Bt_KdPingFen01");
        t.up(at);  // the release does nothing more
        EXPECT_EQ(t.world.host.recorder().lines().size() - before, c.method ? 1u : 0u);
        EXPECT_EQ(t.sounds().size(), 1u);
        // None of the buttons in this table changes the scene; the play button does and has its
        // own check.
        EXPECT_FALSE(t.world.director.isReplacePending());
    }
}

void checkPlayButton(const std::string& cls) {
    Secondary t;
    // Values the play button must not reset. The mode is read back after the change of scene, and
    // the missing title layer shows that play began without the main scene's own title.
    app->_gameMode = 2;
    app->_coutinue = true;
    std::shared_ptr<engine::Scene> keep;
    SecondaryScene& s = t.enterSettled(cls);
    // The shared pointer keeps the old scene alive once the director drops it. The share button is
    // still read after the change, and without this its reference would dangle.
    keep = t.world.director.runningSceneShared();
    ASSERT_TRUE(s._shake.has_value());
    // The handle is copied out before the press, so the later check asks the scheduler about this
    // very timer whatever the scene does to its _shake field.
    const engine::TimerHandle shake = *s._shake;
    ASSERT_TRUE(t.world.director.scheduler().isScheduled(shake));
    ui::Widget& share = widget(s, "Bt_KdFenXiang01");
    const Vec2 rest = share.position();
    t.down(centre(widget(s, "Bt_KdKaiShi01")));
    // Both effects belong to the press itself: the change of scene is queued and the timer is gone
    // before another frame has run.
    EXPECT_TRUE(t.world.director.isReplacePending());
    EXPECT_FALSE(t.world.director.scheduler().isScheduled(shake));
    t.world.frames(1);
    auto* next = dynamic_cast<MainScene*>(t.world.director.runningScene());
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->titleLayer, nullptr);  // the flags are as they were
    EXPECT_EQ(app->_gameMode, 2);
    // 400 frames are about 6.7 s, longer than two periods of 3 s, so a timer left running would
    // have moved the button or started an action on it by now.
    t.world.frames(400);  // no shake any more
    EXPECT_EQ(share.position(), rest);
    EXPECT_EQ(share.numberOfRunningActions(), 0);
}

// The share, rate and more-games buttons shake every 3 s, 0.5 s apart, each back after 0.24 s.
void checkIconShake(const std::string& cls) {
    Secondary t;
    app->enterScene(cls);
    // Read before the first frame, because the scene is built inside enterScene and its delays
    // count from there. Taking it one frame later would shift each measured time by one.
    const long start = t.world.director.frameCount();
    t.world.frames(1);
    SecondaryScene& s = *dynamic_cast<SecondaryScene*>(t.world.director.runningScene());
    ASSERT_EQ(s.arr_shake.size(), 3u);
    const char* order[] = {"Bt_KdFenXiang01", "Bt_KdPingFen01", "Bt_KdGenDuo01"};
    std::vector<Vec2> rest;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s.arr_shake[i]->name(), order[i]);
        rest.push_back(s.arr_shake[i]->position());
    }
    // For each button, the frames at which it stood away from its place.
    std::vector<std::vector<long>> away(3);
    // 450 frames are 7.5 s. The last button's second shake starts at 3 + 1 + 3 = 7 s and ends near
    // 7.24 s, so it still fits, while a third shake at 9 s for the first button does not.
    for (int f = 0; f < 450; ++f) {
        t.world.frames(1);
        for (int i = 0; i < 3; ++i) {
            Vec2 d = s.arr_shake[i]->position() - rest[i];
            // The small tolerance keeps rounding in the float positions from counting as movement.
            if (std::abs(d.x) > 1e-3f || std::abs(d.y) > 1e-3f)
                away[i].push_back(t.world.director.frameCount() - start);
        }
    }
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(order[i]);
        ASSERT_FALSE(away[i].empty());
        // Two shakes in 7.5 s: at 3 s and 6 s after the scene was built, each spanning 0.24 s.
        const long first = away[i].front();
        // Gives frames 180, 210 and 240 for the three buttons.
        const double expected = (3.0 + 0.5 * i) * 60;
        EXPECT_NEAR(first, expected, 2.5);
        std::vector<long> firstShake, secondShake;
        // A shake covers about 15 frames and the next starts 180 frames after it, so any cut
        // between those values splits the two; 60 leaves room on both sides.
        for (long f : away[i]) (f < first + 60 ? firstShake : secondShake).push_back(f);
        // First and last frame are both counted, hence the + 1. 0.24 s is 14.4 frames, so 13 to 15
        // pass. A frame in the middle where the button crosses its resting place does no harm, as
        // only the ends are used.
        EXPECT_NEAR(firstShake.back() - firstShake.front() + 1, 0.24 * 60, 1.5);
        ASSERT_FALSE(secondShake.empty());
        EXPECT_NEAR(secondShake.front() - first, 180, 1);
        // Back exactly where it began.
        EXPECT_NEAR(s.arr_shake[i]->position().x, rest[i].x, 1e-3);
        EXPECT_NEAR(s.arr_shake[i]->position().y, rest[i].y, 1e-3);
    }
}

}  // namespace

// ------------------------------------------------------------------ title scene

// With the switch off: switching on is silent and shows the "on" image; switching off again is
// heard and shows the "off" image; each flip is stored.
static void expectSoundFlipsFromOff(Secondary& t, ui::Button& sound) {
    // The click follows the switch as it stood before the flip: off gives silence although the
    // sound is then on, and on gives a click although it is then off. The sound list is
    // cumulative, so one entry after two taps proves the first was silent.
    t.tap(centre(sound));
    EXPECT_TRUE(t.sounds().empty());
    EXPECT_EQ(sound.normalFile(), "Bt_KdShengYin_ON01.png");
    EXPECT_TRUE(app->_isPlayingMusic);
    // The default passed here is the opposite of the expected value, so the check passes only if
    // the flip was really stored. The check after the second tap does the same with true.
    EXPECT_TRUE(t.world.prefs->getBool("ISPLAYINGMUSIC", false));
    t.tap(centre(sound));
    EXPECT_EQ(t.sounds(), std::vector<std::string>{"anniu.mp3"});
    EXPECT_EQ(sound.normalFile(), "Bt_KdShengYin_OFF01.png");
    EXPECT_FALSE(app->_isPlayingMusic);
    EXPECT_FALSE(t.world.prefs->getBool("ISPLAYINGMUSIC", true));
}

TEST(TitleScene, LayoutByScreenPixelHeight) {
    checkLayoutByPixelHeight("TitleScene");
}

TEST(TitleScene, BackgroundAndContactStrip) {
    Secondary t;
    SecondaryScene& s = t.enter("TitleScene");
    const float W = app->width(), cx = app->cx();
    engine::LayerColor* background = nullptr;
    engine::LayerColor* strip = nullptr;
    // Nothing names these two layers, so they are told apart by draw order: -1 lies behind the
    // layout and 20000 in front of it.
    for (auto& child : s._uiNode->children()) {
        auto* layer = dynamic_cast<engine::LayerColor*>(child.get());
        if (!layer) continue;
        if (layer->localZOrder() == -1) background = layer;
        if (layer->localZOrder() == 20000) strip = layer;
    }
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->color(), engine::Color3B(247, 243, 231));
    EXPECT_EQ(background->opacity(), 255);
    EXPECT_EQ(background->contentSize(), engine::Size(W, app->height()));
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->color(), engine::Color3B(168, 160, 156));
    // The strip is in the tree but fully transparent, so its text, size and place are checked
    // without it being seen.
    EXPECT_EQ(strip->opacity(), 0);
    EXPECT_EQ(strip->contentSize(), engine::Size(5 * W / 7, 100));
    EXPECT_EQ(strip->position(), Vec2(cx - 220, -100));
    auto labels = labelsOf(*strip);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->getString(), "Contact Us: " + app->context().settings.contactAddress);
    EXPECT_EQ(centre(*labels[0]), centre(*strip));
    // The layout's own title shows unchanged.
    EXPECT_TRUE(widget(s, "Sp_KdBiaoTi01").isVisible());
}

TEST(TitleScene, ScoreBoxShowsZeroAndTheBestBoxTheStoredBest) {
    // The empty case leaves the key unwritten, which must read as 0, and the trace shows it as -1.
    for (std::optional<int> stored : {std::optional<int>{}, std::optional<int>{42}}) {
        SCOPED_TRACE(stored ? *stored : -1);
        Secondary t;
        if (stored) t.world.prefs->setInteger("score", *stored);
        app->_gameScore = 12;  // the score box ignores it
        SecondaryScene& s = t.enter("TitleScene");
        auto scores = labelsOf(widget(s, "Sp_KdBeiJing02"));
        auto bests = labelsOf(widget(s, "Sp_KdBeiJing01"));
        ASSERT_EQ(scores.size(), 1u);
        ASSERT_EQ(bests.size(), 1u);
        expectScoreLabel(scores[0], "0", {170, -6});
        expectScoreLabel(bests[0], stored ? std::to_string(*stored) : "0", {150, -6});
        // Without the new-record flag, entering must not write the store: the run's 12 is not
        // saved, and a missing value stays at 0.
        EXPECT_EQ(t.world.prefs->getInteger("score"), stored.value_or(0));
    }
}

TEST(TitleScene, NewRecordIsStoredMarkedAndSubmittedOnIOS) {
    for (auto [platform, submitted] :
         {std::pair{Platform::IPhone, true}, {Platform::IPad, true}, {Platform::Android, false}}) {
        SCOPED_TRACE(name(platform));
        Secondary t(platform);
        // The _newRecord flag alone decides and the scene compares nothing. With 50 stored and a
        // run of 30, the best box shows 50, because it is filled from the old value, and the store
        // then holds 30.
        t.world.prefs->setInteger("score", 50);  // higher than the run: replaced all the same
        app->_gameScore = 30;
        app->_newRecord = true;
        SecondaryScene& s = t.enter("TitleScene");
        auto bests = labelsOf(widget(s, "Sp_KdBeiJing01"));
        ASSERT_EQ(bests.size(), 1u);
        EXPECT_EQ(bests[0]->getString(), "50");  // what it held before
        EXPECT_EQ(t.world.prefs->getInteger("score"), 30);
        engine::Label* mark = nullptr;
        // The score box now has two labels, the score and the mark, so the mark is found by its
        // text. Its anchor is the bottom left corner, and it extends to the right from x 330,
        // clear of the score that ends at x 170.
        for (engine::Label* l : labelsOf(widget(s, "Sp_KdBeiJing02")))
            if (l->getString() == "NEW") mark = l;
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(mark->anchorPoint(), Vec2(0, 0));
        EXPECT_EQ(mark->position(), Vec2(330, -7));
        auto sent = t.calls("submitLeaderboard1");
        ASSERT_EQ(sent.size(), submitted ? 1u : 0u);
        if (submitted) {
            EXPECT_EQ(sent[0]["args"], nlohmann::json({{"score", 30}}));
        }
    }
}

TEST(TitleScene, ButtonsActOnTouchDown) {
    checkButtons("TitleScene");
}

TEST(TitleScene, SoundButtonFollowsTheAppsSwitchNotTheStore) {
    Secondary t;
    // Store and app are set to disagree on purpose. The image must follow the app's false, and
    // entering must not copy the stored true over it.
    t.world.prefs->setBool("ISPLAYINGMUSIC", true);
    app->_isPlayingMusic = false;
    SecondaryScene& s = t.enterSettled("TitleScene");
    ui::Button& sound = button(s, "Bt_KdShengYin_ON01");
    EXPECT_EQ(sound.normalFile(), "Bt_KdShengYin_OFF01.png");
    EXPECT_FALSE(app->_isPlayingMusic);
    expectSoundFlipsFromOff(t, sound);
}

TEST(TitleScene, PlayEntersThePlaySceneAndStopsTheShake) {
    checkPlayButton("TitleScene");
}

TEST(TitleScene, IconsShakeInTurn) {
    checkIconShake("TitleScene");
}

// ------------------------------------------------------------------ result scene

TEST(GameOverScene, LayoutByScreenPixelHeight) {
    checkLayoutByPixelHeight("GameOverScene");
}

TEST(GameOverScene, InterstitialEverySecondDueTimeOnAndroid) {
    Secondary t(Platform::Android);
    // Entry times, and whether each shows the advert.
    struct Step {
        std::int64_t at;
        bool due, shows;
    };
    // An entry is due when more than 45 s have passed since the stored time, and every second due
    // entry shows the advert. 0 is the first due entry, 46 the second and shown; 91 is exactly 45
    // later, so not due and not stored; 92 is the third, 200 the fourth and shown, 300 the fifth.
    const Step steps[] = {{kNow, true, false},       {kNow + 46, true, true},
                          {kNow + 91, false, false}, {kNow + 92, true, false},
                          {kNow + 200, true, true},  {kNow + 300, true, false}};
    std::int64_t stored = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.at - kNow);
        t.world.clock.set(static_cast<double>(step.at));
        const std::size_t before = t.calls("showInterstritial").size();
        t.enter("GameOverScene");
        // The method name on Android is spelled differently from the iOS one in the next test.
        // Both are matched letter by letter, so keep each as it stands.
        auto shown = t.calls("showInterstritial");
        ASSERT_EQ(shown.size() - before, step.shows ? 1u : 0u);
        if (step.shows) {
            EXPECT_EQ(shown.back()["signature"], "()V");
        }
        if (step.due) stored = step.at;
        EXPECT_EQ(t.world.prefs->getInteger("interstitialTime"), stored);
    }
}

TEST(GameOverScene, InterstitialEachDueTimeOnIOSAndNeverElsewhere) {
    for (auto [platform, shows] :
         {std::pair{Platform::IPhone, true}, {Platform::IPad, true}, {Platform::Linux, false}}) {
        SCOPED_TRACE(name(platform));
        Secondary t(platform);
        t.world.prefs->setInteger("interstitialTime", static_cast<int>(kNow - 45));
        t.world.clock.set(static_cast<double>(kNow));
        t.enter("GameOverScene");
        EXPECT_TRUE(t.calls("showInterstitial").empty());  // exactly 45 s: not yet
        EXPECT_EQ(t.world.prefs->getInteger("interstitialTime"), kNow - 45);
        // The entries come 91 s and then 46 s after the stored time, so both are due. iOS shows
        // the advert each time with no skipping; Linux shows none, yet the time is still stored.
        for (int n = 1; n <= 2; ++n) {
            t.world.clock.set(static_cast<double>(kNow + 46 * n));
            t.enter("GameOverScene");
            EXPECT_EQ(t.calls("showInterstitial").size(), shows ? static_cast<std::size_t>(n) : 0u);
            EXPECT_EQ(t.world.prefs->getInteger("interstitialTime"), kNow + 46 * n);
        }
    }
}

TEST(GameOverScene, GrowsFromTheTopCentreOverItsBackground) {
    Secondary t(Platform::IPad);
    app->enterGameOverScene();
    auto* s = dynamic_cast<GameOverScene*>(t.world.director.runningScene());
    EXPECT_EQ(s, nullptr);  // built, not yet shown
    t.world.frames(1);
    s = dynamic_cast<GameOverScene*>(t.world.director.runningScene());
    ASSERT_NE(s, nullptr);
    engine::Node& root = *s->uiNode;
    // Anchor and position both name the middle of the top edge, so scaling leaves that point still
    // and the layout opens downwards from it.
    EXPECT_EQ(root.anchorPoint(), Vec2(0.5f, 1));
    EXPECT_EQ(root.position(), Vec2(app->cx(), app->height()));
    EXPECT_LT(root.scaleX(), 0.1f);
    // Ten frames in all by now, about 0.17 s of 0.3 s, so the scale must lie strictly between. Ten
    // more reach 0.33 s, where it must have stopped at 1.
    t.world.frames(9);
    EXPECT_GT(root.scaleX(), 0.1f);
    EXPECT_LT(root.scaleX(), 1.0f);
    t.world.frames(10);
    EXPECT_FLOAT_EQ(root.scaleX(), 1.0f);
    EXPECT_FLOAT_EQ(root.scaleY(), 1.0f);

    auto* background = dynamic_cast<engine::LayerColor*>(s->_uiNode->getChildByTag(10));
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->localZOrder(), -1);
    EXPECT_EQ(background->color(), engine::Color3B(247, 243, 231));
    EXPECT_EQ(background->opacity(), 255);
    EXPECT_EQ(background->contentSize(), engine::Size(app->width(), app->height()));

    // The layout's title gives way to one image, the same for every language.
    ui::Widget& title = widget(*s, "Sp_KdBiaoTi01");
    // The title is only hidden, not removed, so its position can still be compared with that of
    // the image standing in for it. The two are siblings, which makes their positions comparable.
    EXPECT_FALSE(title.isVisible());
    engine::Sprite* replacement = nullptr;
    for (auto& child : title.parent()->children())
        if (auto* sp = dynamic_cast<engine::Sprite*>(child.get()))
            if (sp->file() == "Sp_KdBeiJing03.png") replacement = sp;
    ASSERT_NE(replacement, nullptr);
    EXPECT_EQ(replacement->position(), title.position());
    EXPECT_EQ(replacement->localZOrder(), 9);
    EXPECT_TRUE(replacement->isVisible());
}

TEST(GameOverScene, ScoreBestAndNewRecordAtEachEntry) {
    for (auto [platform, submitted] :
         {std::pair{Platform::IPad, true}, {Platform::IPhone, true}, {Platform::Android, false}}) {
        SCOPED_TRACE(name(platform));
        Secondary t(platform);
        t.world.prefs->setInteger("score", 40);  // higher than the run: replaced all the same
        app->_gameScore = 23;
        app->_newRecord = true;
        SecondaryScene& s = t.enter("GameOverScene");
        auto scores = labelsOf(widget(s, "Sp_KdBeiJing02"));
        auto bests = labelsOf(widget(s, "Sp_KdBeiJing01"));
        // One label even with a new record: unlike the title scene, this one adds no "NEW" mark to
        // the score box.
        ASSERT_EQ(scores.size(), 1u);
        ASSERT_EQ(bests.size(), 1u);
        expectScoreLabel(scores[0], "23", {170, -7});
        expectScoreLabel(bests[0], "40", {150, -7});
        EXPECT_EQ(scores[0]->localZOrder(), 1);
        EXPECT_EQ(bests[0]->localZOrder(), 1);
        EXPECT_EQ(t.world.prefs->getInteger("score"), 23);
        auto sent = t.calls("submitLeaderboard1");
        ASSERT_EQ(sent.size(), submitted ? 1u : 0u);
        if (submitted) {
            EXPECT_EQ(sent[0]["args"], nlohmann::json({{"score", 23}}));
        }

        // The next entry, with no new record, shows the stored score as the best.
        app->_newRecord = false;
        app->_gameScore = 5;
        SecondaryScene& again = t.enter("GameOverScene");
        expectScoreLabel(labelsOf(widget(again, "Sp_KdBeiJing01")).at(0), "23", {150, -7});
        expectScoreLabel(labelsOf(widget(again, "Sp_KdBeiJing02")).at(0), "5", {170, -7});
        EXPECT_EQ(t.world.prefs->getInteger("score"), 23);
        EXPECT_EQ(t.calls("submitLeaderboard1").size(), submitted ? 1u : 0u);
    }
}

TEST(GameOverScene, ButtonsActOnTouchDown) {
    checkButtons("GameOverScene");
}

TEST(GameOverScene, SoundButtonKeepsTheLayoutImageUntilPressed) {
    Secondary t;
    app->_isPlayingMusic = false;
    SecondaryScene& s = t.enterSettled("GameOverScene");
    ui::Button& sound = button(s, "Bt_KdShengYin_ON01");
    // The switch is off, yet the image is still the "on" one, because this scene does not set it
    // on entry. The first press turns the switch on, and from then on image and switch agree.
    EXPECT_EQ(sound.normalFile(), "Bt_KdShengYin_ON01.png");
    expectSoundFlipsFromOff(t, sound);
}

TEST(GameOverScene, PlayEntersThePlaySceneAndStopsTheShake) {
    checkPlayButton("GameOverScene");
}

TEST(GameOverScene, IconsShakeInTurn) {
    checkIconShake("GameOverScene");
}

TEST(GameOverScene, PromptEveryTwentiethEntryUntilAgreed) {
    Secondary t(Platform::Android);
    for (int entry = 1; entry <= 20; ++entry) {
        SCOPED_TRACE(entry);
        SecondaryScene& s = t.enter("GameOverScene");
        // The count climbs to 19 over as many entries; the twentieth opens the prompt and sets it
        // back to 0.
        ASSERT_EQ(promptUp(s), entry == 20);
        EXPECT_EQ(t.world.prefs->getInteger("retryNum"), entry == 20 ? 0 : entry);
    }
    // Agreed: the count still rises and the prompt never opens.
    t.world.prefs->setBool("isPingFen", true);
    // The next entry would open the prompt if the player had not agreed. Three entries take the
    // count to 22, so it is not reset either.
    t.world.prefs->setInteger("retryNum", 19);
    for (int entry = 1; entry <= 3; ++entry) EXPECT_FALSE(promptUp(t.enter("GameOverScene")));
    EXPECT_EQ(t.world.prefs->getInteger("retryNum"), 22);
}

TEST(GameOverScene, PromptSoundsAndItsHoldOnTheSixButtons) {
    struct Case {
        bool yes, sound;
        std::vector<std::string> heard;
    };
    const Case cases[] = {{true, true, {"anniu.mp3"}},
                          {false, true, {"Button.wav"}},
                          {true, false, {}},
                          {false, false, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.yes ? "yes" : "no") + (c.sound ? " sound on" : " sound off"));
        Secondary t(Platform::Android);
        app->_isPlayingMusic = c.sound;
        // One short of twenty, so the single entry below opens the prompt.
        t.world.prefs->setInteger("retryNum", 19);
        SecondaryScene& s = t.enterSettled("GameOverScene");
        ASSERT_TRUE(promptUp(s));
        // None of the six reacts while it shows.
        const std::size_t calls = t.world.host.recorder().lines().size();
        for (const char* b : {"Bt_KdPaiMing01", "Bt_KdGenDuo01", "Bt_KdFenXiang01"})
            t.tap(centre(widget(s, b)));
        // Only three buttons are tapped above, so the touch flag is what covers all six.
        for (ui::Widget* b : s._btns) EXPECT_FALSE(b->isTouchEnabled());
        EXPECT_EQ(t.world.host.recorder().lines().size(), calls);
        EXPECT_TRUE(t.sounds().empty());

        t.tap(centre(*promptButton(s, c.yes)));
        EXPECT_FALSE(promptUp(s));
        EXPECT_EQ(t.sounds(), c.heard);
        // The default is the opposite of the answer, so the value must have been stored in both
        // cases: "no" writes false and does not just leave the key out.
        EXPECT_EQ(t.world.prefs->getBool("isPingFen", !c.yes), c.yes);
        EXPECT_EQ(t.calls("rate").size(), c.yes ? 1u : 0u);
        for (ui::Widget* b : s._btns) EXPECT_TRUE(b->isTouchEnabled());
        // An enabled flag alone would not prove that touches arrive again, so one button is
        // pressed and its host call counted.
        t.down(centre(widget(s, "Bt_KdGenDuo01")));
        EXPECT_EQ(t.calls("gotoMore").size(), 1u);
    }
}
