// The result overlay over the play scene, and its rating prompt.
#include <gtest/gtest.h>

#include <optional>

#include "app/scenes/GameOverLayer.h"
#include "app/scenes/MainScene.h"
#include "app/scenes/TitleLayer.h"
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

// The clock value that InterstitialRule sets, from which it derives its stored times as offsets.
// It fits a 32-bit int, as does kNow + 100, which matters because the stored time passes through
// static_cast<int> and setInteger.
constexpr std::int64_t kNow = 1767225600;

// A play scene on the stage whose run can be ended at will; each end puts a fresh result
// overlay on it, as the play scene does 0.8 s after the ball has left the path.
struct Result {
    // Declared before `scene`, so it is destroyed after this struct has let go of the scene.
    GameWorld world;
    std::shared_ptr<MainScene> scene;

    // Delegates with a zero size for tests that don't choose a screen. The braced {0, 0} can only
    // match the Size parameter, so this picks the other constructor.
    explicit Result(Platform platform = Platform::Linux, int mode = 1, std::string lang = "en",
                    bool title = false)
        : Result(platform, {0, 0}, mode, std::move(lang), title) {}
    // `title` decides whether the play scene comes up with the title overlay on it; by default the
    // scene is ready to be played at once.
    Result(Platform platform, engine::Size screen, int mode = 1, std::string lang = "en",
           bool title = false)
        : world(platform, static_cast<int>(screen.width), static_cast<int>(screen.height),
                std::move(lang)) {
        // The app has to exist before the lines below write its fields, and the fields must be set
        // before MainScene is constructed: it decides there, from _coutinue, whether to build a
        // title overlay.
        world.makeApp();
        for (const char* p : {"res/", "res/UI/", "res/UI2/"}) world.files.addSearchPath(p);
        app->_gameMode = mode;
        app->_coutinue = !title;
        scene = std::make_shared<MainScene>();
        world.director.runWithScene(scene);
        world.frames(1);
    }

    // Ends the run with `score` (the last overlay, if any, goes first) and lets a frame pass.
    GameOverLayer& finish(int score) {
        // overlay() returns the first match, so with an earlier overlay still attached the caller
        // could be handed the old one.
        if (GameOverLayer* old = overlay()) scene->removeChild(old);
        // Set before gameOver(), because the overlay is built inside that call and takes the score
        // from the scene.
        scene->score = score;
        scene->gameOver();
        world.frames(1);
        // The scene owns the overlay. Don't use the returned reference after another finish(),
        // which removes that overlay from the scene.
        return *overlay();
    }
    // Looks through the scene's direct children by type and gives nullptr when there is no
    // overlay, which the first test uses to show that it has not come up yet.
    GameOverLayer* overlay() const {
        for (auto& child : scene->children())
            if (auto* o = dynamic_cast<GameOverLayer*>(child.get())) return o;
        return nullptr;
    }
    // Lets the slide-in end, so that the buttons stand where they will be touched.
    void settle() { world.frames(14); }

    void down(Vec2 at) { world.touchDown(at); }
    void up(Vec2 at) { world.touchUp(at); }
    void tap(Vec2 at) { world.tap(at); }
    // Gives the recorded host calls of that method as JSON; the tests read their "class", "args"
    // and, on Android, "signature" fields.
    std::vector<nlohmann::json> calls(const std::string& method) const {
        return world.hostCalls(method);
    }
    // The list accumulates: the replay test still finds its one sound here after the finger has
    // lifted.
    std::vector<std::string> sounds() const { return world.soundsPlayed(); }
    std::vector<std::string> urls() const { return world.urlsOpened(); }
};

std::string name(Platform p) {
    return std::string(engine::Device::platformName(p));
}

// Converts the middle of the node's own box to world space, since touches are given there while
// position() is relative to the parent. The result is a snapshot, so for anything in the sliding
// layout call settle() first.
Vec2 centre(const engine::Node& n) {
    return n.convertToWorldSpace({n.contentSize().width / 2, n.contentSize().height / 2});
}

// Searches the layout tree under _widget by name. It serves for the score boxes as well as for
// real buttons.
ui::Widget& button(GameOverLayer& o, const char* name) {
    ui::Widget* w = ui::seekByName(*o._widget, name);
    EXPECT_NE(w, nullptr) << name;
    return *w;
}

// Takes direct children only, so a label nested deeper is not counted. The tests depend on this
// when they expect exactly one label on a score box.
std::vector<engine::Label*> labelsOf(const engine::Node& n) {
    std::vector<engine::Label*> out;
    for (auto& child : n.children())
        if (auto* l = dynamic_cast<engine::Label*>(child.get())) out.push_back(l);
    return out;
}

// --- the rating prompt's nodes
engine::Node* mask(GameOverLayer& o) {
    return o._uiNode->getChildByTag(0);
}
engine::Node* background(GameOverLayer& o) {
    return o._uiNode->getChildByTag(1);
}
// Needs both nodes present and visible. Answering the prompt hides them without removing them, so
// their presence alone would not show that it is open.
bool promptUp(GameOverLayer& o) {
    return mask(o) && mask(o)->isVisible() && background(o) && background(o)->isVisible();
}
// Tells the buttons apart by image name, which works in both languages: "button_yes.png" and
// "button_yesCN.png" contain "yes", the "no" images don't. Gives nullptr if the prompt has not
// been built.
ui::Button* promptButton(GameOverLayer& o, bool yes) {
    if (!background(o)) return nullptr;
    for (auto& child : background(o)->children())
        if (auto* b = dynamic_cast<ui::Button*>(child.get()))
            if ((b->normalFile().find("yes") != std::string::npos) == yes) return b;
    return nullptr;
}

}  // namespace

// ------------------------------------------------------------------ result overlay

TEST(GameOverLayer, TheEndOfTheRunPutsItOnThePlayScene) {
    Result r;
    r.tap({320, 500});  // the starting touch
    r.world.frames(20);
    // Puts the ball far to the left of the path at its present height, so that the next frame
    // finds the run over.
    r.scene->_ball->setPosition(-200, r.scene->_ball->position().y);
    r.world.frames(1);
    ASSERT_TRUE(r.scene->isOver);
    // At 60 frames a second the 0.8 s delay is 48 frames: 45 frames (0.75 s) must be too few, and
    // the 5 that follow (50 in all, 0.83 s) must be enough.
    r.world.frames(45);
    EXPECT_EQ(r.overlay(), nullptr);  // 0.8 s after the ball left the path, not before
    r.world.frames(5);
    GameOverLayer* o = r.overlay();
    ASSERT_NE(o, nullptr);
    EXPECT_FALSE(r.scene->scoreLab->isVisible());
    EXPECT_EQ(o->localZOrder(), 999);
    EXPECT_EQ(o->position(), Vec2(0, 0));
    // The overlay is a child of the play scene and not a scene of its own, so the director still
    // runs the same scene.
    EXPECT_EQ(r.world.director.runningScene(), r.scene.get());
    ASSERT_EQ(o->children().size(), 1u);  // the UI root only
    EXPECT_EQ(o->children()[0].get(), o->_uiNode.get());
    EXPECT_EQ(o->_widget->parent(), o->_uiNode.get());
    // mask() and background() look up tags 0 and 1 among the children of _uiNode. A layout root
    // with either tag could be found in place of a prompt node.
    EXPECT_NE(o->_widget->tag(), 0);
    EXPECT_NE(o->_widget->tag(), 1);
    ASSERT_EQ(o->_btns.size(), 4u);
    // The order in _btns is replay, leaderboard, share, home, and the tags 1 to 4 follow it.
    const char* names[] = {"Bt_QvKaiShi01", "Bt_QvPaiMing01", "Bt_QvFenXiang01", "Bt_QvZhuYe01"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(o->_btns[i]->name(), names[i]);
        EXPECT_EQ(o->_btns[i]->tag(), i + 1);
    }
}

// Two conditions are tested apart. The time condition holds when nothing is stored or more than 45
// s have passed; the platform condition admits Android, iPhone and iPad. A request needs both.
TEST(GameOverLayer, InterstitialRule) {
    struct Case {
        const char* what;
        Platform platform;
        std::optional<std::int64_t> stored;  // none: first result after installation
        bool request;
    };
    const Case cases[] = {
        {"first result", Platform::Android, std::nullopt, true},
        {"first result", Platform::IPhone, std::nullopt, true},
        {"first result", Platform::IPad, std::nullopt, true},
        {"first result", Platform::Linux, std::nullopt, false},
        {"first result", Platform::Mac, std::nullopt, false},
        {"exactly 45 s", Platform::Android, kNow - 45, false},
        {"exactly 45 s", Platform::IPhone, kNow - 45, false},
        {"46 s", Platform::Android, kNow - 46, true},
        {"46 s", Platform::IPad, kNow - 46, true},
        {"46 s", Platform::Windows, kNow - 46, false},
        {"clock set back", Platform::Android, kNow + 100, false},
        {"clock set back", Platform::IPad, kNow + 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " on " + name(c.platform));
        Result r(c.platform);
        // Left unset for "first result", so that the code meets a missing key and not a stored
        // zero.
        if (c.stored) r.world.prefs->setInteger("interstitialTime", static_cast<int>(*c.stored));
        // Must come before finish(), since the overlay compares the clock with the stored time
        // when it is put up.
        r.world.clock.set(static_cast<double>(kNow));
        r.finish(1);
        const bool android = c.platform == Platform::Android;
        // The method name differs by platform, and the lookup needs the exact spelling used in the
        // host call.
        auto requests = r.calls(android ? "showInterstritial" : "showInterstitial");
        ASSERT_EQ(requests.size(), c.request ? 1u : 0u);
        if (c.request) {
            EXPECT_EQ(requests[0]["class"], android ? "BridgeJNI" : "AppController");
            if (android) {
                EXPECT_EQ(requests[0]["signature"], "()V");
                EXPECT_EQ(requests[0]["args"], nlohmann::json::array());
            }
        }
        // Every platform stores the time when more than 45 s have passed.
        const bool due = !c.stored || kNow - *c.stored > 45;
        // A first result on Linux stores kNow although nothing is requested. At exactly 45 s the
        // difference is not above 45, so the old time stays; with the stored time 100 s ahead the
        // difference is -100, and it stays too.
        EXPECT_EQ(r.world.prefs->getInteger("interstitialTime", 0),
                  due ? kNow : static_cast<int>(*c.stored));
    }
}

TEST(GameOverLayer, LayoutByDesignHeightSlidesInToTheTopCentre) {
    struct Case {
        Platform platform;
        engine::Size screen;
        engine::Size size;  // the layout root's, which is its design size
    };
    const Case cases[] = {{Platform::Linux, {640, 1136}, {640, 1136}},
                          {Platform::Android, {1080, 1920}, {640, 1136}},
                          {Platform::IPhone, {640, 1136}, {640, 1136}},
                          {Platform::IPhone, {640, 960}, {640, 960}},
                          {Platform::IPad, {1536, 2048}, {768, 1024}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(name(c.platform) + " " + std::to_string(c.screen.height));
        Result r(c.platform, c.screen);
        // Positions are checked against the app's width and height, while c.size is the design
        // size of the layout itself.
        const float W = app->width(), H = app->height();
        // finish() is not used here because it lets a frame pass, and the slide would have begun
        // before its starting position could be checked.
        r.scene->score = 3;
        r.scene->gameOver();
        GameOverLayer& o = *r.overlay();
        EXPECT_EQ(o._widget->contentSize(), c.size);
        EXPECT_EQ(o._widget->anchorPoint(), Vec2(0.5f, 1));
        EXPECT_EQ(o._widget->position(), Vec2(1.5f * W, H));  // one width to the right
        r.world.frames(6);                                    // 0.1 s: eased, so past halfway
        // With W = 640 the root travels from x = 960 to x = 320. Below 640 it has covered more
        // than half of the way, and above 320 it has not yet arrived.
        EXPECT_LT(o._widget->position().x, W);
        EXPECT_GT(o._widget->position().x, W / 2);
        // 13 frames in all complete the slide. settle() waits 14 on top of the one in finish(),
        // which leaves a little room.
        r.world.frames(7);
        EXPECT_EQ(o._widget->position(), Vec2(W / 2, H));
        // Further frames must not move the root once it has arrived.
        r.world.frames(10);
        EXPECT_EQ(o._widget->position(), Vec2(W / 2, H));
    }
}

// The overlay fills in its data when constructed and again when it enters the scene. A second pass
// that added labels without replacing the first ones would give two on a box.
TEST(GameOverLayer, OneScoreAndOneBestLabelAfterBothRuns) {
    struct Case {
        int mode;
        std::optional<int> stored;
        int score;
        const char* best;
    };
    // The best shown is the larger of the stored best and the new score: 12 against 7 gives "12",
    // nothing stored against 0 gives "0", and 3 against 8 gives "8".
    for (auto c : {Case{2, 12, 7, "12"}, Case{1, std::nullopt, 0, "0"}, Case{1, 3, 8, "8"}}) {
        SCOPED_TRACE(c.score);
        Result r(Platform::Linux, c.mode);
        // Each mode has its own best, under "score1" or "score2".
        if (c.stored) r.world.prefs->setInteger("score" + std::to_string(c.mode), *c.stored);
        GameOverLayer& o = r.finish(c.score);
        ui::Widget& scoreBox = button(o, "Sp_QvFenShu01");
        ui::Widget& bestBox = button(o, "Sp_QvZuiGaoFen01");
        auto scores = labelsOf(scoreBox);
        auto bests = labelsOf(bestBox);
        ASSERT_EQ(scores.size(), 1u);
        ASSERT_EQ(bests.size(), 1u);
        EXPECT_EQ(scores[0]->getString(), std::to_string(c.score));
        // Centred across the box at two thirds of its height, so the expected point follows the
        // box's size; the best label below has a fixed point instead.
        EXPECT_EQ(scores[0]->position(),
                  Vec2(scoreBox.contentSize().width / 2, scoreBox.contentSize().height * 2 / 3));
        EXPECT_FLOAT_EQ(scores[0]->scaleX(), 0.8f);
        EXPECT_EQ(scores[0]->anchorPoint(), Vec2(0.5f, 0.5f));
        EXPECT_EQ(scores[0]->color(), engine::Color3B(0, 0, 0));
        EXPECT_EQ(scores[0]->localZOrder(), 1);
        EXPECT_EQ(bests[0]->getString(), c.best);
        EXPECT_EQ(bests[0]->position(), Vec2(200, 18));
        EXPECT_FLOAT_EQ(bests[0]->scaleX(), 0.45f);
        EXPECT_EQ(bests[0]->color(), engine::Color3B(0, 0, 0));
        EXPECT_EQ(bests[0]->localZOrder(), 1);
    }
}

// A score counts as a new best only if it is strictly higher: 9 against a stored 9 submits
// nothing, nor does 0 with nothing stored. The Android and Linux rows beat the best and still send
// nothing.
TEST(GameOverLayer, NewBestSubmittedTwiceOnIOSOnly) {
    struct Case {
        Platform platform;
        int mode, stored, score;
        std::size_t submissions;
    };
    const Case cases[] = {{Platform::IPad, 2, 5, 9, 2},    {Platform::IPhone, 1, 0, 4, 2},
                          {Platform::Android, 2, 5, 9, 0}, {Platform::Linux, 1, 0, 4, 0},
                          {Platform::IPad, 2, 9, 9, 0},    {Platform::IPad, 1, 0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(name(c.platform) + " " + std::to_string(c.score));
        Result r(c.platform, c.mode);
        const std::string board = "submitLeaderboard" + std::to_string(c.mode);
        // Rows with 0 leave the key unset, so they also cover a player with no stored best.
        if (c.stored) r.world.prefs->setInteger("score" + std::to_string(c.mode), c.stored);
        r.finish(c.score);
        auto sent = r.calls(board);
        ASSERT_EQ(sent.size(), c.submissions);
        for (auto& line : sent) {
            EXPECT_EQ(line["class"], "AppController");
            // The nested braces make a JSON object, {"score": 9} for the first row, which is the
            // form of arguments the iOS calls carry.
            EXPECT_EQ(line["args"], nlohmann::json({{"score", c.score}}));
        }
        // No board of the other mode is touched.
        EXPECT_TRUE(r.calls(c.mode == 1 ? "submitLeaderboard2" : "submitLeaderboard1").empty());
    }
}

// The new play scene must take over the mode and the flags as they are, so that the next run
// starts without the title.
TEST(GameOverLayer, ReplayActsOnTouchDownAndKeepsFlagsAndMode) {
    for (bool sound : {true, false}) {
        SCOPED_TRACE(sound ? "sound on" : "sound off");
        Result r(Platform::Linux, 2);
        // Set to false beforehand, so that a replay which reset it to true, as the home button
        // does, would be noticed.
        app->_shopHide = false;
        // Despite its name this flag also governs the button sounds.
        app->_isPlayingMusic = sound;
        GameOverLayer& o = r.finish(5);
        // The button must be standing still before its centre is taken, or the touch would miss
        // it.
        r.settle();
        Vec2 at = centre(button(o, "Bt_QvKaiShi01"));
        r.down(at);
        EXPECT_TRUE(r.world.director.isReplacePending());  // before the finger lifts
        EXPECT_EQ(r.sounds(),
                  sound ? std::vector<std::string>{"anniu01.mp3"} : std::vector<std::string>{});
        r.up(at);  // completes the switch; the release itself does nothing more
        EXPECT_FALSE(r.world.director.isReplacePending());
        auto* next = dynamic_cast<MainScene*>(r.world.director.runningScene());
        ASSERT_NE(next, nullptr);
        // The fixture still holds the old scene, so its address can't have been reused for the new
        // one and the comparison is meaningful.
        EXPECT_NE(next, r.scene.get());
        // No title overlay is built because _coutinue was still true when the new scene was
        // constructed.
        EXPECT_EQ(next->titleLayer, nullptr);
        EXPECT_TRUE(app->_coutinue);
        EXPECT_FALSE(app->_shopHide);
        EXPECT_EQ(app->_gameMode, 2);
        EXPECT_EQ(r.sounds().size(), sound ? 1u : 0u);
    }
}

TEST(GameOverLayer, HomeLeadsToTheTitle) {
    Result r(Platform::Linux, 2);
    // The opposite of what the home button must leave, so that the check below sees a real change.
    app->_shopHide = false;
    GameOverLayer& o = r.finish(5);
    r.settle();
    r.down(centre(button(o, "Bt_QvZhuYe01")));
    EXPECT_TRUE(r.world.director.isReplacePending());
    EXPECT_TRUE(app->_shopHide);
    EXPECT_EQ(app->_gameMode, 0);
    EXPECT_EQ(r.sounds(), std::vector<std::string>{"anniu01.mp3"});
    // The touch only asks for the new scene; this frame carries out the switch.
    r.world.frames(1);
    auto* next = dynamic_cast<MainScene*>(r.world.director.runningScene());
    ASSERT_NE(next, nullptr);
    ASSERT_NE(next->titleLayer, nullptr);
    // _shopHide being true brings the title up at the origin. When it is false, as after a corner
    // tap, the same overlay stands at (width, height) and shows the shop.
    EXPECT_EQ(next->titleLayer->position(), Vec2(0, 0));  // the title side
}

TEST(GameOverLayer, LeaderboardPerPlatform) {
    for (auto [platform, shown] : {std::pair{Platform::Android, false},
                                   {Platform::IPhone, true},
                                   {Platform::IPad, true},
                                   {Platform::Linux, false}}) {
        SCOPED_TRACE(name(platform));
        Result r(platform);
        GameOverLayer& o = r.finish(5);
        r.settle();
        // Ending the run can log host calls of its own, such as the interstitial request of a
        // first result on iOS, so only the growth after this point is counted.
        const std::size_t before = r.world.host.recorder().lines().size();
        r.tap(centre(button(o, "Bt_QvPaiMing01")));
        EXPECT_EQ(r.world.host.recorder().lines().size() - before, shown ? 1u : 0u);
        auto calls = r.calls("showGameCenter");
        ASSERT_EQ(calls.size(), shown ? 1u : 0u);
        if (shown) {
            EXPECT_EQ(calls[0]["args"], nlohmann::json::object());
        }
        // The press is heard on every platform in the list, also where no leaderboard is shown.
        EXPECT_EQ(r.sounds(), std::vector<std::string>{"anniu01.mp3"});
        EXPECT_FALSE(r.world.director.isReplacePending());  // the overlay stays up
    }
}

// On Android and iOS the language selects the host method, and the platform sets the form of the
// arguments: a positional array with a JNI signature on Android, an object with the score under
// "step" on iOS.
TEST(GameOverLayer, SharePerLanguageAndPlatform) {
    struct Case {
        Platform platform;
        const char* lang;
        const char* method;  // nullptr: no call at all
    };
    const Case cases[] = {{Platform::Android, "zh", "sendMsgToTimeLine"},
                          {Platform::Android, "en", "sendMsgToFaceBook"},
                          {Platform::IPhone, "zh", "sendImageContent"},
                          {Platform::IPad, "en", "shareAction"},
                          {Platform::Linux, "en", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(name(c.platform) + " " + c.lang);
        Result r(c.platform, 1, c.lang);
        GameOverLayer& o = r.finish(37);
        r.settle();
        const std::size_t before = r.world.host.recorder().lines().size();
        r.tap(centre(button(o, "Bt_QvFenXiang01")));
        auto& lines = r.world.host.recorder().lines();
        ASSERT_EQ(lines.size() - before, c.method ? 1u : 0u);
        if (!c.method) continue;
        // Exactly one line was added by the tap, so the last one is the share call.
        const auto& line = lines.back();
        EXPECT_EQ(line["method"], c.method);
        if (c.platform == Platform::Android) {
            EXPECT_EQ(line["args"], nlohmann::json::array({37}));
            EXPECT_EQ(line["signature"], "(I)V");
        } else {
            EXPECT_EQ(line["args"], nlohmann::json({{"step", 37}}));
        }
    }
}

// The limits are three quarters of the width and seven eighths of the height, both exclusive. For
// 640 by 1136 that is 480 and 994, for 768 by 1024 it is 576 and 896, and for 640 by 960 it is 480
// and 840.
TEST(GameOverLayer, CornerTapOpensTheShopAboveTheThresholds) {
    struct Case {
        Platform platform;
        engine::Size screen;
        Vec2 at;
        bool opens;
    };
    const engine::Size tall{640, 1136}, ipad{768, 1024}, short4{640, 960};
    // Three rows per screen: one unit past both limits, then exactly on the x limit, then exactly
    // on the y limit. Both coordinates must be past their limits.
    const Case cases[] = {
        {Platform::Linux, tall, {481, 995}, true},
        {Platform::Linux, tall, {480, 995}, false},
        {Platform::Linux, tall, {481, 994}, false},
        {Platform::IPad, ipad, {577, 897}, true},
        {Platform::IPad, ipad, {576, 897}, false},
        {Platform::IPad, ipad, {577, 896}, false},
        {Platform::IPhone, short4, {481, 841}, true},
        {Platform::IPhone, short4, {480, 841}, false},
        {Platform::IPhone, short4, {481, 840}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(name(c.platform) + " " + std::to_string(c.at.x) + "," +
                     std::to_string(c.at.y));
        Result r(c.platform, c.screen, 2);
        r.finish(5);
        r.settle();
        // A touch-down is enough; the corner does not wait for the release.
        r.down(c.at);
        EXPECT_EQ(r.world.director.isReplacePending(), c.opens);
        // The new play scene, built at the call, puts up the title overlay and sets the flag
        // again; it built one only because the flag was cleared.
        EXPECT_TRUE(app->_coutinue);
        // Opening the shop clears the flag. A tap that misses leaves it true and leaves the mode
        // at 2.
        EXPECT_EQ(app->_shopHide, !c.opens);
        EXPECT_EQ(app->_gameMode, c.opens ? 0 : 2);
        if (!c.opens) continue;
        r.world.frames(1);
        auto* next = dynamic_cast<MainScene*>(r.world.director.runningScene());
        ASSERT_NE(next, nullptr);
        ASSERT_NE(next->titleLayer, nullptr);
        EXPECT_EQ(next->titleLayer->position(), Vec2(app->width(), app->height()));  // the shop
    }
}

// The scale drops as the number gains a digit: 0.4 up to 99, 0.35 from 100 to 999, and 0.3 at
// 1000. The rows stand on both sides of these steps.
TEST(GameOverLayer, DiamondCounterScaleFixedByTheCount) {
    for (auto [count, scale] :
         {std::pair{99, 0.4f}, {100, 0.35f}, {999, 0.35f}, {1000, 0.3f}, {0, 0.4f}}) {
        SCOPED_TRACE(count);
        Result r(Platform::IPad);
        // With 0 the key stays unset, and the counter must still read "0".
        if (count) r.world.prefs->setInteger("coinCount", count);
        GameOverLayer& o = r.finish(1);
        const float W = app->width(), H = app->height();
        engine::Label* x = nullptr;
        engine::Label* number = nullptr;
        // The "x" and the number are both plain labels on the layout root, so they are recognised
        // by their exact positions.
        for (engine::Label* l : labelsOf(*o._widget)) {
            if (l->position() == Vec2(W - 120, H - 31)) x = l;
            if (l->position() == Vec2(W - 100, H - 32)) number = l;
        }
        ASSERT_NE(x, nullptr);
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(x->getString(), "x");
        EXPECT_FLOAT_EQ(x->scaleX(), 0.3f);
        EXPECT_EQ(number->getString(), std::to_string(count));
        EXPECT_FLOAT_EQ(number->scaleX(), scale);
        for (engine::Label* l : {x, number}) {
            // Anchored at the left edge, the number grows to the right from W - 100, and the
            // smaller scale keeps a longer one narrower.
            EXPECT_EQ(l->anchorPoint(), Vec2(0, 0.5f));
            EXPECT_EQ(l->color(), engine::Color3B(0, 0, 0));
            EXPECT_EQ(l->localZOrder(), 1);
        }
    }
}

TEST(GameOverLayer, PulsingDiamondBesideTheCount) {
    Result r;
    GameOverLayer& o = r.finish(1);
    engine::Sprite* gem = nullptr;
    // The gem is found by its image, since the layout root has other children as well.
    for (auto& child : o._widget->children())
        if (auto* s = dynamic_cast<engine::Sprite*>(child.get()))
            if (s->file() == "Sp_QvZuanShi01.png") gem = s;
    ASSERT_NE(gem, nullptr);
    EXPECT_EQ(gem->position(), Vec2(app->width() - 160, app->height() - 32));
    EXPECT_EQ(gem->localZOrder(), 1);
    r.world.frames(29);  // 0.5 s since the overlay was built
    // The scale swings between 1.2 and 0.8 in half a second, on average about 0.013 a frame, so
    // the tolerance of 0.02 allows for being roughly one frame off.
    EXPECT_NEAR(gem->scaleX(), 1.2f, 0.02);
    r.world.frames(30);
    EXPECT_NEAR(gem->scaleX(), 0.8f, 0.02);
    r.world.frames(30);
    EXPECT_NEAR(gem->scaleX(), 1.2f, 0.02);
}

// ------------------------------------------------------------------ rating prompt

TEST(RatingPrompt, EveryTenthResultUntilThePlayerAgrees) {
    Result r;
    for (int result = 1; result <= 40; ++result) {
        SCOPED_TRACE(result);
        GameOverLayer& o = r.finish(result % 3);
        const bool expected = result == 10 || result == 20;
        ASSERT_EQ(promptUp(o), expected);
        if (result < 10) {
            EXPECT_EQ(r.world.prefs->getInteger("retryNum"), 2 * result);
        } else if (result > 20) {  // agreed: the count goes on rising
            EXPECT_EQ(r.world.prefs->getInteger("retryNum"), 2 * (result - 20));
        }
        if (result == 10) {
            // No settle() is needed before this tap: the prompt hangs from _uiNode and does not
            // slide in with the layout.
            r.tap(centre(*promptButton(o, false)));
            EXPECT_FALSE(promptUp(o));
            // The default of true makes this prove that false was really stored; a missing key
            // would read as true and fail.
            EXPECT_FALSE(r.world.prefs->getBool("isPingFen", true));
        }
        if (result == 20) {
            r.tap(centre(*promptButton(o, true)));
            EXPECT_FALSE(promptUp(o));
            EXPECT_TRUE(r.world.prefs->getBool("isPingFen"));
        }
    }
}

// The title's rate button sets the same "isPingFen" flag as a yes in the prompt, so the prompt
// must stay away from then on.
TEST(RatingPrompt, TheTitleRateButtonMeansNever) {
    Result r(Platform::Android, 1, "en", true);
    auto* title = dynamic_cast<TitleLayer*>(r.scene->titleLayer.get());
    ASSERT_NE(title, nullptr);
    ui::Widget* rate = ui::seekByName(*title, "Bt_QvPingFen01");
    ASSERT_NE(rate, nullptr);
    r.tap(centre(*rate));
    ASSERT_TRUE(r.world.prefs->getBool("isPingFen"));
    // From 18 the first result would normally open the prompt. With the flag set the count is not
    // reset either, and ten results of two steps each take it to 38.
    r.world.prefs->setInteger("retryNum", 18);
    for (int result = 1; result <= 10; ++result) EXPECT_FALSE(promptUp(r.finish(1))) << result;
    EXPECT_EQ(r.world.prefs->getInteger("retryNum"), 38);
}

TEST(RatingPrompt, StoredCountsAtTheEdges) {
    struct Case {
        int stored;
        bool openAtFirstRun;
        int afterFirst, afterSecond;
        bool upAtTheEnd;
    };
    // The limit is reached at 20 or more, not only at 20: 35 becomes 36, opens the prompt and
    // resets to 0. From 19 the first run opens it and the second makes the count 1; from 18 the
    // second run opens it; 17 ends at 19 without it.
    for (auto c : {Case{19, true, 0, 1, true}, Case{35, true, 0, 1, true},
                   Case{18, false, 19, 0, true}, Case{17, false, 18, 19, false}}) {
        SCOPED_TRACE(c.stored);
        Result r;
        r.world.prefs->setInteger("retryNum", c.stored);
        // Built directly, not through finish(), so that the state between the two runs can be
        // examined.
        auto o = std::make_shared<GameOverLayer>();  // the first run of the step
        EXPECT_EQ(promptUp(*o), c.openAtFirstRun);
        EXPECT_EQ(r.world.prefs->getInteger("retryNum"), c.afterFirst);
        r.scene->addChild(o, 999);  // the enter notification runs it again
        EXPECT_EQ(r.world.prefs->getInteger("retryNum"), c.afterSecond);
        // A prompt opened by the first run must still be up after the second one, which only
        // counts on.
        EXPECT_EQ(promptUp(*o), c.upAtTheEnd);
    }
}

TEST(RatingPrompt, NodesAndImagesByLanguage) {
    struct Case {
        const char* lang;
        const char *bg, *yes, *yesP, *no, *noP;
    };
    const Case cases[] = {
        {"en", "pinfenBg.png", "button_yes.png", "button_yes_P.png", "button_no.png",
         "button_no_P.png"},
        {"zh", "pinfenBgCN.png", "button_yesCN.png", "button_yesCN_P.png", "button_noCN.png",
         "button_noCN_P.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        Result r(Platform::Android, 1, c.lang);
        // One short of the limit, so that the very next result opens the prompt.
        r.world.prefs->setInteger("retryNum", 19);
        GameOverLayer& o = r.finish(1);
        const float W = app->width(), H = app->height();
        ASSERT_TRUE(promptUp(o));
        auto* m = dynamic_cast<engine::LayerColor*>(mask(o));
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->color(), engine::Color3B(0, 0, 0));
        EXPECT_EQ(m->opacity(), 200);
        EXPECT_EQ(m->contentSize(), engine::Size(W, H));
        EXPECT_EQ(m->position(), Vec2(0, 0));
        // The mask lies above the layout and the background one step above the mask, so that the
        // prompt itself is not darkened.
        EXPECT_EQ(m->localZOrder(), 20000);
        auto* bg = dynamic_cast<engine::Sprite*>(background(o));
        ASSERT_NE(bg, nullptr);
        EXPECT_EQ(bg->file(), c.bg);
        EXPECT_EQ(bg->position(), Vec2(W / 2, H / 2 + 100));
        EXPECT_EQ(bg->anchorPoint(), Vec2(0.5f, 0.5f));
        EXPECT_EQ(bg->localZOrder(), 20001);
        const engine::Size s = bg->contentSize();
        ui::Button* yes = promptButton(o, true);
        ui::Button* no = promptButton(o, false);
        ASSERT_NE(yes, nullptr);
        ASSERT_NE(no, nullptr);
        EXPECT_EQ(yes->normalFile(), c.yes);
        EXPECT_EQ(yes->pressedFile(), c.yesP);
        EXPECT_EQ(no->normalFile(), c.no);
        EXPECT_EQ(no->pressedFile(), c.noP);
        // The buttons are placed within the background picture, 130 units either side of its
        // middle with yes on the right, so the points follow the picture's size.
        EXPECT_EQ(yes->position(), Vec2(s.width / 2 + 130, 0.17f * s.height));
        EXPECT_EQ(no->position(), Vec2(s.width / 2 - 130, 0.17f * s.height));

        // Opened again in the same overlay, the same nodes are shown, none added.
        r.tap(centre(*no));
        // Counted after the no: the hidden nodes are still children, so reopening must leave the
        // number as it is.
        const std::size_t nodes = o._uiNode->children().size();
        o.PingFen();
        EXPECT_TRUE(promptUp(o));
        EXPECT_EQ(o._uiNode->children().size(), nodes);
        EXPECT_EQ(promptButton(o, false), no);
    }
}

TEST(RatingPrompt, YesPerPlatform) {
    for (Platform platform :
         {Platform::Android, Platform::IPhone, Platform::IPad, Platform::Linux}) {
        const bool android = platform == Platform::Android;
        const bool ios = platform == Platform::IPhone || platform == Platform::IPad;
        SCOPED_TRACE(name(platform));
        Result r(platform);
        r.world.prefs->setInteger("retryNum", 19);
        GameOverLayer& o = r.finish(1);
        ASSERT_TRUE(promptUp(o));
        // The layout buttons are switched off while the prompt is up and must come back after the
        // answer, or the player could not leave the overlay with them.
        for (ui::Widget* b : o._btns) EXPECT_FALSE(b->isTouchEnabled());
        const std::size_t calls = r.world.host.recorder().lines().size();
        r.tap(centre(*promptButton(o, true)));
        EXPECT_FALSE(mask(o)->isVisible());
        EXPECT_FALSE(background(o)->isVisible());
        EXPECT_TRUE(r.world.prefs->getBool("isPingFen"));
        for (ui::Widget* b : o._btns) EXPECT_TRUE(b->isTouchEnabled());
        auto& lines = r.world.host.recorder().lines();
        ASSERT_EQ(lines.size() - calls, android ? 1u : 0u);
        if (android) {
            EXPECT_EQ(lines.back()["class"], "BridgeJNI");
            EXPECT_EQ(lines.back()["method"], "rate");
            EXPECT_EQ(lines.back()["signature"], "()V");
        }
        // iOS opens the rating address from the settings and makes no host call, Android does the
        // reverse, and Linux does neither but still records the answer.
        EXPECT_EQ(r.urls(), ios ? std::vector<std::string>{app->context().settings.ratingUrl}
                                : std::vector<std::string>{});
    }
}

TEST(RatingPrompt, SoundsFollowTheSwitch) {
    struct Case {
        bool yes, sound;
        std::vector<std::string> heard;
    };
    const Case cases[] = {{true, true, {"anniu01.mp3"}},
                          {false, true, {"Button.mp3"}},
                          {true, false, {}},
                          {false, false, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.yes ? "yes" : "no") + (c.sound ? " sound on" : " sound off"));
        Result r(Platform::Android);
        // Set before the run ends and the answer is given, so the prompt's sounds follow it
        // throughout.
        app->_isPlayingMusic = c.sound;
        r.world.prefs->setInteger("retryNum", 19);
        GameOverLayer& o = r.finish(1);
        r.tap(centre(*promptButton(o, c.yes)));
        EXPECT_EQ(r.sounds(), c.heard);
        // Everything else is the same with the sound off.
        EXPECT_FALSE(promptUp(o));
        // The default is the opposite of the expected value, so an answer that was never stored
        // would fail in both directions.
        EXPECT_EQ(r.world.prefs->getBool("isPingFen", !c.yes), c.yes);
        EXPECT_EQ(r.calls("rate").size(), c.yes ? 1u : 0u);
        for (ui::Widget* b : o._btns) EXPECT_TRUE(b->isTouchEnabled());
    }
}

// The prompt's buttons act on release inside them, unlike the replay button, which acts on
// touch-down. Sliding off must therefore cancel the answer along with its sound.
TEST(RatingPrompt, APressReleasedOutsideDoesNothing) {
    for (bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        Result r(Platform::Android);
        r.world.prefs->setInteger("retryNum", 19);
        GameOverLayer& o = r.finish(1);
        r.down(centre(*promptButton(o, yes)));
        r.up({20, 20});
        EXPECT_TRUE(promptUp(o));
        // has() is needed here, because reading the value could not tell a stored no from no
        // answer.
        EXPECT_FALSE(r.world.prefs->has("isPingFen"));
        EXPECT_TRUE(r.calls("rate").empty());
        EXPECT_TRUE(r.sounds().empty());
    }
}

TEST(RatingPrompt, LayoutButtonsTakeNoTouchesWhileItShowsButTheCornerDoes) {
    Result r(Platform::IPad, 2);
    r.world.prefs->setInteger("retryNum", 19);
    GameOverLayer& o = r.finish(1);
    // The taps below must land where the buttons really stand; otherwise their having no effect
    // would prove nothing.
    r.settle();
    ASSERT_TRUE(promptUp(o));
    const std::size_t calls = r.world.host.recorder().lines().size();
    for (const char* name : {"Bt_QvKaiShi01", "Bt_QvPaiMing01", "Bt_QvFenXiang01", "Bt_QvZhuYe01"})
        r.tap(centre(button(o, name)));
    EXPECT_FALSE(r.world.director.isReplacePending());
    EXPECT_EQ(r.world.host.recorder().lines().size(), calls);
    EXPECT_TRUE(r.sounds().empty());
    EXPECT_EQ(app->_gameMode, 2);
    EXPECT_TRUE(promptUp(o));

    // No answer: the corner still leads to the shop, and "isPingFen" stays unset.
    r.down({600, 1000});
    // The point (600, 1000) is past the iPad limits of 576 and 896. The corner is not one of the
    // layout buttons, so switching those off does not affect it.
    EXPECT_TRUE(r.world.director.isReplacePending());
    EXPECT_FALSE(app->_shopHide);
    EXPECT_FALSE(r.world.prefs->has("isPingFen"));
    // The first run took 19 to 20, opened the prompt and reset the count to 0; the second run made
    // it 1.
    EXPECT_EQ(r.world.prefs->getInteger("retryNum"), 1);
}

TEST(RatingPrompt, AfterNoTheLayoutButtonsWorkAgain) {
    Result r(Platform::Linux, 2);
    r.world.prefs->setInteger("retryNum", 19);
    GameOverLayer& o = r.finish(1);
    r.settle();
    r.tap(centre(*promptButton(o, false)));
    // Replay is the strictest probe: if touch had not been given back to the layout, this press
    // would ask for no new scene.
    r.down(centre(button(o, "Bt_QvKaiShi01")));
    EXPECT_TRUE(r.world.director.isReplacePending());
}
