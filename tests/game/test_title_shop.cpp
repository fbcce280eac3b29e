// The title overlay over a fresh play scene, and the shop of ball colours inside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string_view>

#include "app/data/DataMgr.h"
#include "app/scenes/MainScene.h"
#include "app/scenes/ShopLayer.h"
#include "app/scenes/TitleLayer.h"
#include "engine/base/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "support/GameFixture.h"

using engine::Platform;
using engine::Vec2;
namespace ui = engine::ui;

namespace {

// Takes the middle in the node's own space and converts it, so parent offsets, a scrolled list and
// a slid overlay all count. The point holds only for the moment of the call: take it again after
// the node has moved.
Vec2 worldCentre(const engine::Node& n) {
    return n.convertToWorldSpace({n.contentSize().width / 2, n.contentSize().height / 2});
}

// A launch whose first play scene is up under its title overlay. `setUp` runs on the empty
// preference store before the scene is built.
struct Title {
    // Declared before `scene`, so it is built first and destroyed last: the handle on the scene is
    // let go while the world still exists.
    GameWorld world;
    std::shared_ptr<MainScene> scene;

    // The order matters. The app comes first, then the search paths, the preferences and the shop
    // flag, and only then the scene, because the overlay reads them while it is being built.
    // Values changed after this reach the overlay only through its own methods, as with
    // `rushCoin`.
    explicit Title(Platform platform = Platform::Linux, int screenW = 0, int screenH = 0,
                   std::string lang = "en",
                   const std::function<void(engine::Preferences&)>& setUp = {},
                   bool shopHide = true, const std::string& ballTable = "")
        : world(platform, screenW, screenH, lang) {
        world.makeApp();
        // Search paths are tried in the order they are added, so the directory with the test's own
        // table has to be registered before "res/".
        if (!ballTable.empty()) {  // found before the shipped one
            std::filesystem::create_directories(world.dir.path() / "tables");
            std::ofstream(world.dir.path() / "tables" / "Ball.json") << ballTable;
            world.files.addSearchPath((world.dir.path() / "tables").string());
        }
        for (const char* p : {"res/", "res/UI/", "res/UI2/"}) world.files.addSearchPath(p);
        // Too late after the scene: the counter scale, the sound state and the owned colours are
        // taken from the store during the build.
        if (setUp) setUp(*world.prefs);
        app->_shopHide = shopHide;
        scene = std::make_shared<MainScene>();
        world.director.runWithScene(scene);
        world.frames(1);
    }

    // Null for a scene built without an overlay. `shop()` and `button()` dereference the result
    // unchecked, so they are only for scenes that have one. The scene keeps its pointer after a
    // mode button removes the overlay, so these helpers still work then.
    TitleLayer* title() const { return dynamic_cast<TitleLayer*>(scene->titleLayer.get()); }
    ShopLayer& shop() const { return *title()->shopLayer; }
    // Looks a button up by its name in the layout, which does not change with the language: the
    // Chinese mode buttons are still found under their "_en" names. Gives null when no such button
    // exists.
    ui::Button* button(const char* name) const {
        return dynamic_cast<ui::Button*>(ui::seekByName(*title()->layoutRoot, name));
    }
    // The back button belongs to the shop's own widget tree, not to the title layout that
    // `button()` searches.
    ui::Button* backButton() const {
        return dynamic_cast<ui::Button*>(ui::seekByName(*shop()._widget, "Bt_QvFanHui01"));
    }

    // Queued touches are delivered by the frame that follows, so when this returns the touch has
    // been handled and one frame of actions has run.
    void down(Vec2 at) {
        world.director.queueTouch(engine::TouchPhase::Began, at);
        world.frames(1);
    }
    void up(Vec2 at) {
        world.director.queueTouch(engine::TouchPhase::Ended, at);
        world.frames(1);
    }
    // Both phases go into the same frame, so a whole tap costs one frame. Tests that time an
    // animation have to count that frame.
    void tap(Vec2 at) {
        world.director.queueTouch(engine::TouchPhase::Began, at);
        world.director.queueTouch(engine::TouchPhase::Ended, at);
        world.frames(1);
    }
    void press(const engine::Node& n) { tap(worldCentre(n)); }

    // The button of the shop cell at list position n (1 to 24).
    ui::Button& cellButton(int n) const {
        // Rows hold three cells each and are the list's items, while `arr_goods` is flat. Cell 8
        // gives row index (8 - 1) / 3 = 2 and goods index 7. An index outside the lists throws
        // from `at`.
        ShopLayer& s = shop();
        auto& item = s.lvGoods->items().at(static_cast<std::size_t>((n - 1) / 3));
        engine::Node& content = *item->children().at(0);
        // A goods entry and its button are siblings at the same position in the row, and that
        // shared position is the only link used to pair them. Moving one without the other in the
        // shop breaks this lookup.
        const Vec2 at = s.arr_goods.at(static_cast<std::size_t>(n - 1))->position();
        for (auto& child : content.children())
            if (auto* b = dynamic_cast<ui::Button*>(child.get()); b && b->position() == at)
                return *b;
        // A reference cannot be null, so after recording the failure the helper throws to end the
        // test.
        ADD_FAILURE() << "no button for cell " << n;
        throw std::runtime_error("no cell button");
    }
    // Scrolls the cell into the list's view when the clipping hides it, then taps it.
    void pressCell(int n) {
        // A button clipped by the list fails its hit test even at its own centre. The centre is
        // worked out anew after each jump because scrolling moves it. The final assertion leaves
        // only this helper, not the calling test, which goes on with its own checks.
        ui::Button& b = cellButton(n);
        if (!b.hitTest(worldCentre(b))) shop().lvGoods->jumpToBottom();
        if (!b.hitTest(worldCentre(b))) shop().lvGoods->jumpToTop();
        ASSERT_TRUE(b.hitTest(worldCentre(b))) << "cell " << n << " cannot be reached";
        press(b);
    }
    // The lock cover on a cell's button, or nothing.
    engine::Sprite* cover(int n) const {
        // Looks at direct children only and knows the cover by its image file. Null is the normal
        // answer for an owned cell, so tests use it as the sign of ownership.
        for (auto& child : cellButton(n).children())
            if (auto* s = dynamic_cast<engine::Sprite*>(child.get());
                s && s->file() == "Sp_QvShangDian02.png")
                return s;
        return nullptr;
    }
    // File names in the order recorded since the start or the last `clearRecords`. Comparing the
    // whole list therefore also proves that no extra sound was played.
    std::vector<std::string> sounds() const {
        std::vector<std::string> files;
        for (auto& line : world.audio->recorder().lines()) files.push_back(line["file"]);
        return files;
    }
    std::vector<nlohmann::json> hostCalls(const std::string& method) const {
        std::vector<nlohmann::json> calls;
        for (auto& line : world.host.recorder().lines())
            if (line["method"] == method) calls.push_back(line);
        return calls;
    }
    // Called in mid-test so that the next comparison sees only what the following press causes.
    void clearRecords() {
        world.audio->recorder().clear();
        world.host.recorder().clear();
        world.urls.recorder().clear();
    }
};

// Loads the table through a `DataMgr` of its own, so expected values do not come from the shop
// under test. `n` counts from 1 like the cells, the table from 0. The record is returned by value
// because `data` ends with the call.
nlohmann::json ballRecord(int n) {
    DataMgr data;
    return data.tbDatas.at(DataMgr::BALL).at(static_cast<std::size_t>(n - 1));
}

// Throws on a component that is not a number, so it suits only the whole table, not the broken one
// in the last test.
engine::Color3B ballColour(int n) {
    auto r = ballRecord(n);
    return {r["R"].get<std::uint8_t>(), r["G"].get<std::uint8_t>(), r["B"].get<std::uint8_t>()};
}

// Captures the count by value, since the returned function runs after this call has ended.
std::function<void(engine::Preferences&)> coins(int n) {
    return [n](engine::Preferences& p) { p.setInteger("coinCount", n); };
}

}  // namespace

// ---------------------------------------------------------------- the title overlay

TEST(TitleLayerBuild, ThePlaySceneLaysTheOverlayOverItself) {
    Title t;
    ASSERT_NE(t.title(), nullptr);
    EXPECT_EQ(t.title()->parent(), t.scene.get());
    EXPECT_EQ(t.title()->localZOrder(), 999);
    EXPECT_EQ(t.title()->position(), Vec2(0, 0));
    EXPECT_EQ(t.scene->firstKick, 2);
    // Left true by the build. A scene built while it is true gets no overlay, so a test that wants
    // a second overlay must first set it back to false.
    EXPECT_TRUE(app->_coutinue);

    // The background covers the screen at both resting positions and every point between.
    TitleLayer& title = *t.title();
    // The area spans x from -640 to 640 and y from -1136 to 1136. With the overlay at (0, 0) the
    // 640 x 1136 screen lies over its upper right quarter. Slid to (640, 1136), the area starts at
    // (0, 0) and the screen lies over its lower left quarter, where the shop is.
    EXPECT_EQ(title.colorLayer->position(), Vec2(-640, -1136));
    EXPECT_EQ(title.colorLayer->contentSize(), engine::Size(1280, 2272));
    EXPECT_EQ(title.colorLayer->color(), engine::Color3B(232, 232, 232));
    EXPECT_EQ(title.shopLayer->parent(), &title);
    EXPECT_EQ(title.shopLayer->position(), Vec2(-640, -1136));
    EXPECT_EQ(title.shopLayer->localZOrder(), 1);
    EXPECT_EQ(title._uiNode->position(), Vec2(0, 0));
    EXPECT_EQ(title.layoutRoot->parent(), title._uiNode.get());

    const std::pair<const char*, int> tags[] = {{"Bt_QvPingFen01", 1},  {"Bt_QvMoShi01_en", 2},
                                                {"Bt_ShengYin01", 3},   {"Bt_QvGengDuo01", 4},
                                                {"Bt_QvMoShi02_en", 5}, {"Bt_QvShangDian01", 6}};
    for (auto [name, tag] : tags) {
        // Stops the test here when a name is missing, because the next line dereferences the
        // button.
        ASSERT_NE(t.button(name), nullptr) << name;
        EXPECT_EQ(t.button(name)->tag(), tag) << name;
    }
    // The shop button pulses; nothing else in the layout moves.
    EXPECT_EQ(t.button("Bt_QvShangDian01")->numberOfRunningActions(), 1);
    // With the frame run by the constructor this is 61 frames, and 121 at the next check. The
    // tolerance of 0.02 absorbs that odd frame.
    t.world.frames(60);
    EXPECT_NEAR(t.button("Bt_QvShangDian01")->scaleX(), 0.9f, 0.02f);
    t.world.frames(60);
    EXPECT_NEAR(t.button("Bt_QvShangDian01")->scaleX(), 1.1f, 0.02f);
}

TEST(TitleLayerBuild, AReplaySceneHasNoOverlay) {
    GameWorld world;
    world.makeApp();
    world.files.addSearchPath("res/");
    // Has to be set before the scene is constructed, because the constructor decides about the
    // overlay.
    app->_coutinue = true;
    auto scene = std::make_shared<MainScene>();
    EXPECT_EQ(scene->titleLayer, nullptr);
    // One start touch is needed here instead of two, as there is no mode button to use up the
    // first.
    EXPECT_EQ(scene->firstKick, 1);
}

TEST(TitleLayerBuild, LayoutFilesFollowTheDesignHeight) {
    struct Case {
        Platform platform;
        int w, h;
        float designW, designH;
    };
    // One case for each design height checked here: 960, 1024 and 1136. The title and the shop
    // each have a layout to suit, so both roots are measured.
    const Case cases[] = {{Platform::IPhone, 640, 960, 640, 960},
                          {Platform::IPad, 768, 1024, 768, 1024},
                          {Platform::Linux, 640, 1136, 640, 1136}};
    for (const Case& c : cases) {
        Title t(c.platform, c.w, c.h);
        // Asserted first: with another design height, the size checks below would compare against
        // the wrong layout.
        ASSERT_EQ(app->height(), c.designH);
        // Each variant's root is as big as the design area it was drawn for.
        const engine::Size size(c.designW, c.designH);
        EXPECT_EQ(t.title()->layoutRoot->contentSize(), size) << c.designH;
        ASSERT_NE(t.shop()._widget, nullptr);
        EXPECT_EQ(t.shop()._widget->contentSize(), size) << c.designH;
        EXPECT_NE(t.backButton(), nullptr);
    }
}

TEST(TitleLayerBuild, CounterScaleIsFixedByTheCountAtBuild) {
    struct Case {
        int count;
        float scale;
    };
    // Values on both sides of each step: up to 99 gives 0.4, 100 to 999 gives 0.35, and from 1000
    // on 0.3. The last case shows that a fifth digit shrinks the label no further.
    for (Case c : {Case{0, 0.4f}, Case{99, 0.4f}, Case{100, 0.35f}, Case{999, 0.35f},
                   Case{1000, 0.3f}, Case{25000, 0.3f}}) {
        Title t(Platform::Linux, 0, 0, "en", coins(c.count));
        // Both counters have the same place within their parents. Since the shop sits at the
        // screen origin once slid in, the count appears at the same spot on either side.
        for (engine::Label* label : {t.title()->coinLab.get(), t.shop().coinTTF.get()}) {
            EXPECT_EQ(label->getString(), std::to_string(c.count));
            EXPECT_FLOAT_EQ(label->scaleX(), c.scale) << c.count;
            EXPECT_EQ(label->position(), Vec2(540, 1104));
            EXPECT_EQ(label->anchorPoint(), Vec2(0, 0.5f));
            EXPECT_EQ(label->color(), engine::Color3B(0, 0, 0));
            EXPECT_EQ(label->localZOrder(), 1);
        }
        EXPECT_EQ(t.title()->coinLab->parent(), t.title());
        EXPECT_EQ(t.shop().coinTTF->parent(), &t.shop());
        EXPECT_EQ(t.shop().coinCount, c.count);
    }
}

TEST(TitleLayerBuild, TheTimesSignSitsBeforeTheCount) {
    Title t;
    engine::Label* times = nullptr;
    // The sign is found by its text among the overlay's direct children.
    for (auto& child : t.title()->children())
        if (auto* l = dynamic_cast<engine::Label*>(child.get()); l && l->getString() == "x")
            times = l;
    ASSERT_NE(times, nullptr);
    EXPECT_EQ(times->position(), Vec2(520, 1105));
    EXPECT_FLOAT_EQ(times->scaleX(), 0.3f);
    EXPECT_EQ(times->localZOrder(), 1);
}

TEST(TitleLayerCoin, RushCoinShowsTheStoredCountAtTheBuiltScale) {
    Title t(Platform::Linux, 0, 0, "en", coins(1200));
    // A count of 999 would be built at 0.35. Staying at the 0.3 of the original 1200 shows that
    // the refresh changes the text only.
    t.world.prefs->setInteger("coinCount", 999);
    t.title()->rushCoin();
    EXPECT_EQ(t.title()->coinLab->getString(), "999");
    EXPECT_FLOAT_EQ(t.title()->coinLab->scaleX(), 0.3f);
}

TEST(TitleLayerLanguage, AChineseDeviceGetsTheChineseTitleAndModeButtons) {
    struct Case {
        std::string lang;
        bool chinese;
    };
    for (const Case& c : {Case{"zh", true}, Case{"en", false}}) {
        Title t(Platform::Android, 0, 0, c.lang);
        TitleLayer& title = *t.title();
        auto* english =
            dynamic_cast<ui::ImageView*>(ui::seekByName(*title.layoutRoot, "Sp_QvBiaoTi01_en"));
        ASSERT_NE(english, nullptr);
        // The English title is hidden, not removed, on a Chinese device, and so can still supply
        // the position for the Chinese one below.
        EXPECT_EQ(english->isVisible(), !c.chinese) << c.lang;

        engine::Sprite* cn = nullptr;
        for (auto& child : title.children())
            if (auto* s = dynamic_cast<engine::Sprite*>(child.get());
                s && s->file() == "Sp_QvBiaoTi01_cn.png")
                cn = s;
        EXPECT_EQ(cn != nullptr, c.chinese) << c.lang;
        if (cn) {
            EXPECT_EQ(cn->position(), english->position());
            EXPECT_EQ(cn->localZOrder(), 9);
            EXPECT_TRUE(cn->isVisible());
        }
        // Only the two mode buttons change their image with the language. The other four keep one
        // file for both, as the checks below show.
        const std::string suffix = c.chinese ? "_cn.png" : "_en.png";
        EXPECT_EQ(t.button("Bt_QvMoShi01_en")->normalFile(), "Bt_QvMoShi01" + suffix);
        EXPECT_EQ(t.button("Bt_QvMoShi02_en")->normalFile(), "Bt_QvMoShi02" + suffix);
        EXPECT_EQ(t.button("Bt_QvPingFen01")->normalFile(), "Bt_QvPingFen01.png");
        EXPECT_EQ(t.button("Bt_ShengYin01")->normalFile(), "Bt_ShengYin01.png");
        EXPECT_EQ(t.button("Bt_QvGengDuo01")->normalFile(), "Bt_QvGengDuo01.png");
        EXPECT_EQ(t.button("Bt_QvShangDian01")->normalFile(), "Bt_QvShangDian01.png");
    }
}

TEST(TitleLayerSound, StoredOffIsLoadedAndEachPressFlipsAndStores) {
    // The key is set to off before the build, so the flag and the button image must both come from
    // the store.
    Title t(Platform::Linux, 0, 0, "en",
            [](engine::Preferences& p) { p.setBool("ISPLAYINGMUSIC", false); });
    ui::Button* sound = t.button("Bt_ShengYin01");
    EXPECT_FALSE(app->_isPlayingMusic);
    EXPECT_EQ(sound->normalFile(), "Bt_ShengYin02.png");

    t.press(*sound);  // switching on is silent: the click comes before the flip
    EXPECT_TRUE(t.sounds().empty());
    EXPECT_TRUE(app->_isPlayingMusic);
    EXPECT_EQ(sound->normalFile(), "Bt_ShengYin01.png");
    // The fallback passed is the opposite of the expected value, so a key that was never written
    // fails the check instead of passing by default. The check after the second press does the
    // same with true.
    EXPECT_TRUE(t.world.prefs->getBool("ISPLAYINGMUSIC", false));

    // The sound is on when this press arrives, so its click is heard although the press switches
    // the sound off.
    t.press(*sound);
    EXPECT_EQ(t.sounds(), std::vector<std::string>{"anniu01.mp3"});
    EXPECT_FALSE(app->_isPlayingMusic);
    EXPECT_EQ(sound->normalFile(), "Bt_ShengYin02.png");
    EXPECT_FALSE(t.world.prefs->getBool("ISPLAYINGMUSIC", true));
}

TEST(TitleLayerSound, AFreshDeviceStartsWithTheSoundOn) {
    GameWorld world;
    world.makeApp();
    world.files.addSearchPath("res/");
    app->_isPlayingMusic = false;  // the overlay, not the app's default, decides
    auto scene = std::make_shared<MainScene>();
    EXPECT_TRUE(app->_isPlayingMusic);
    // The default is applied without being written: the key appears only once the button is
    // pressed.
    EXPECT_FALSE(world.prefs->has("ISPLAYINGMUSIC"));
}

TEST(TitleLayerButtons, OnlyTheTouchDownCounts) {
    Title t;
    TitleLayer& title = *t.title();
    ui::Button* shop = t.button("Bt_QvShangDian01");
    // The handler is called directly, so these phases arrive without a touch-down before them,
    // which a real touch could not do.
    for (auto type :
         {ui::TouchEventType::Moved, ui::TouchEventType::Ended, ui::TouchEventType::Canceled})
        title.onOK(shop, type);
    // Longer than the slide takes, so a move started by mistake would be over and visible in the
    // position.
    t.world.frames(30);
    EXPECT_EQ(title.position(), Vec2(0, 0));
    EXPECT_TRUE(t.sounds().empty());
}

TEST(TitleLayerRate, StoresAgreementBeforeCallingOut) {
    struct Case {
        Platform platform;
        bool host;  // the Android host rates; elsewhere the rating link opens
    };
    for (Case c : {Case{Platform::Android, true}, Case{Platform::IPhone, false},
                   Case{Platform::Linux, false}}) {
        Title t(c.platform);
        const std::string callOut = c.host ? "native host: BridgeJNI.rate" : "open url:";
        // The store as it stands when the call goes out, seen from the call's own log line.
        std::optional<bool> storedAtCall;
        engine::LogCapture log;
        const int sink = engine::Log::addSink([&](engine::LogLevel, std::string_view text) {
            // Only the first matching line is taken. A later one would see the store after the
            // press had finished and could hide a wrong order.
            if (!storedAtCall && text.find(callOut) != std::string_view::npos)
                storedAtCall = t.world.prefs->getBool("isPingFen", false);
        });
        t.press(*t.button("Bt_QvPingFen01"));
        // The sink refers to locals of this loop pass, so it must be gone before they are.
        engine::Log::removeSink(sink);

        EXPECT_TRUE(t.world.prefs->getBool("isPingFen", false));
        EXPECT_EQ(t.sounds(), std::vector<std::string>{"anniu01.mp3"});
        auto rates = t.hostCalls("rate");
        const auto& urls = t.world.urls.recorder().lines();
        if (c.host) {
            ASSERT_EQ(rates.size(), 1u);
            EXPECT_EQ(rates[0]["class"], "BridgeJNI");
            EXPECT_EQ(rates[0]["signature"], "()V");
            EXPECT_TRUE(rates[0]["args"].empty());
            EXPECT_TRUE(urls.empty());
        } else {
            EXPECT_TRUE(rates.empty());
            ASSERT_EQ(urls.size(), 1u);
            EXPECT_EQ(urls[0]["url"], t.world.context->settings.ratingUrl);
        }
        ASSERT_TRUE(storedAtCall.has_value()) << callOut;
        EXPECT_TRUE(*storedAtCall) << engine::Device::platformName(c.platform);
        // The frame that called out also saved it.
        t.world.prefs->waitUntilWritten();
        std::ifstream stored(t.world.prefs->filePath());
        // The last argument turns parse exceptions off, and the fallback of false makes a missing
        // key fail the comparison.
        EXPECT_EQ(nlohmann::json::parse(stored, nullptr, false).value("isPingFen", false), true);
    }
}

TEST(TitleLayerMore, OnlyAndroidHasAMoreGamesPage) {
    struct Case {
        Platform platform;
        std::size_t calls;
    };
    for (Case c : {Case{Platform::Android, 1}, Case{Platform::IPhone, 0}, Case{Platform::IPad, 0},
                   Case{Platform::Linux, 0}}) {
        Title t(c.platform);
        // Drops what the launch itself recorded. Off Android, an empty host record then proves
        // that the press made no host call of any kind.
        t.clearRecords();
        t.press(*t.button("Bt_QvGengDuo01"));
        auto more = t.hostCalls("gotoMore");
        ASSERT_EQ(more.size(), c.calls);
        if (c.calls) {
            EXPECT_EQ(more[0]["class"], "BridgeJNI");
            EXPECT_EQ(more[0]["signature"], "()V");
        } else {
            EXPECT_TRUE(t.world.host.recorder().lines().empty());
        }
        EXPECT_EQ(t.sounds(), std::vector<std::string>{"anniu01.mp3"});
        EXPECT_TRUE(t.world.urls.recorder().lines().empty());
        EXPECT_EQ(t.title()->position(), Vec2(0, 0));
        EXPECT_NE(t.title()->parent(), nullptr);
    }
}

TEST(TitleLayerMode, ModeButtonsRemoveTheOverlayOnTouchDownAndTheNextTapStarts) {
    struct Case {
        const char* button;
        int mode;
    };
    for (Case c : {Case{"Bt_QvMoShi01_en", 1}, Case{"Bt_QvMoShi02_en", 2}}) {
        Title t;
        const std::size_t tiles = t.scene->arr_box.size();
        // Two presses, because each flips the sound: the second turns it on again, and the mode
        // button's click can be heard below.
        t.press(*t.button("Bt_ShengYin01"));  // a tap on the overlay is not a start touch
        t.press(*t.button("Bt_ShengYin01"));
        t.clearRecords();

        // Handles of their own keep the overlay and the shop alive after removal, so their state
        // can still be checked.
        std::shared_ptr<engine::Node> overlay = t.scene->titleLayer;
        std::shared_ptr<ShopLayer> shop = t.title()->shopLayer;
        const Vec2 at = worldCentre(*t.button(c.button));
        // Touch-down only, with the lift sent later, to show that everything checked in between
        // happens before the finger leaves the screen.
        t.down(at);
        EXPECT_EQ(app->_gameMode, c.mode) << c.button;
        EXPECT_EQ(overlay->parent(), nullptr) << "gone before the finger lifts";
        EXPECT_FALSE(overlay->isRunning());
        EXPECT_EQ(overlay->numberOfRunningActions(), 0);
        EXPECT_EQ(shop->parent(), overlay.get());
        EXPECT_FALSE(shop->isRunning());
        EXPECT_EQ(t.button("Bt_QvShangDian01")->numberOfRunningActions(), 0) << "pulse stopped";
        for (auto& child : t.scene->children()) EXPECT_NE(child.get(), overlay.get());
        EXPECT_EQ(t.sounds(), std::vector<std::string>{"anniu01.mp3"});
        EXPECT_EQ(t.world.director.runningScene(), t.scene.get());
        EXPECT_EQ(t.scene->arr_box.size(), tiles);
        // The mode button's touch-down was the first of the two start touches.
        EXPECT_EQ(t.scene->firstKick, 1);
        // The lift belongs to a touch whose start is already counted, so the ball must still be at
        // rest.
        t.up(at);
        EXPECT_EQ(t.scene->ballSpeed, 0);

        t.tap({320, 500});
        EXPECT_EQ(t.scene->firstKick, -1);
        // Either direction is accepted; only the speed is fixed.
        EXPECT_EQ(std::abs(t.scene->ballSpeed), 280);
        EXPECT_EQ(app->_gameMode, c.mode);
    }
}

TEST(TitleLayerSlide, ShopButtonSlidesOverAndBackButtonSlidesBack) {
    Title t;
    TitleLayer& title = *t.title();
    t.press(*t.button("Bt_QvShangDian01"));
    EXPECT_EQ(t.sounds(), std::vector<std::string>{"anniu01.mp3"});
    // The press took one frame, so this makes 15, or a quarter of a second at 60 frames a second.
    // The overlay must be under way but not there yet.
    t.world.frames(14);  // 0.25 s after the press
    EXPECT_GT(title.position().x, 0);
    EXPECT_LT(title.position().x, 640);
    // Both axes run together on a straight line, so at every moment y / x equals 1136 / 640 =
    // 1.775.
    EXPECT_NEAR(title.position().y / title.position().x, 1136.f / 640.f, 0.01f);
    t.world.frames(6);
    // Exact equality is meant: after 21 frames the single move has ended on its target.
    EXPECT_EQ(title.position(), Vec2(640, 1136));
    // The shop now fills the screen.
    EXPECT_EQ(t.shop().worldPosition(), Vec2(0, 0));

    t.clearRecords();
    t.press(*t.backButton());
    EXPECT_EQ(t.sounds(), std::vector<std::string>{"anniu01.mp3"});
    t.world.frames(14);
    EXPECT_GT(title.position().x, 0);
    EXPECT_LT(title.position().x, 640);
    t.world.frames(6);
    EXPECT_EQ(title.position(), Vec2(0, 0));
    // Neither the shop press nor the back press was counted as a start touch.
    EXPECT_EQ(t.scene->firstKick, 2);
}

TEST(TitleLayerSlide, OpenedOnTheShopSideWhenShopHideIsFalse) {
    Title t(Platform::Linux, 0, 0, "en", {}, /*shopHide=*/false);
    EXPECT_EQ(t.title()->position(), Vec2(640, 1136));
    // The overlay is placed on the shop side at once, not slid there.
    EXPECT_EQ(t.title()->numberOfRunningActions(), 0);
    EXPECT_FALSE(app->_shopHide);  // the overlay leaves the flag to the result overlay
    t.press(*t.backButton());
    t.world.frames(20);
    EXPECT_EQ(t.title()->position(), Vec2(0, 0));
    // Position alone would not show that the title can be used again, so the mode button is also
    // tested for being hit at its centre.
    EXPECT_TRUE(t.button("Bt_QvMoShi01_en")->hitTest(worldCentre(*t.button("Bt_QvMoShi01_en"))));
}

TEST(TitleLayerSlide, BackButtonIgnoresOtherPhasesAndIsSilentWithSoundOff) {
    Title t(
        Platform::Linux, 0, 0, "en",
        [](engine::Preferences& p) { p.setBool("ISPLAYINGMUSIC", false); }, false);
    ui::Button* back = t.backButton();
    // A direct call with the lift phase alone; the overlay must still be on the shop side 20
    // frames later.
    t.shop().onOK(back, ui::TouchEventType::Ended);
    t.world.frames(20);
    EXPECT_EQ(t.title()->position(), Vec2(640, 1136));
    t.press(*back);
    t.world.frames(20);
    EXPECT_EQ(t.title()->position(), Vec2(0, 0));
    EXPECT_TRUE(t.sounds().empty());
}

TEST(TitleLayerSlide, EachBackPressStartsAFurtherMove) {
    Title t(Platform::Linux, 0, 0, "en", {}, false);
    t.press(*t.backButton());
    // Moves are relative, each by (-640, -1136), and do not replace one another. Two of them from
    // (640, 1136) end at (-640, -1136), past the title position. The press takes the button's
    // centre anew, so it follows the button as it moves.
    t.press(*t.backButton());  // still on the button as it slides away
    t.world.frames(20);
    // Two overlapping moves add their steps in floating point, so the end is compared with a small
    // tolerance.
    EXPECT_NEAR(t.title()->position().x, -640, 0.01f);
    EXPECT_NEAR(t.title()->position().y, -1136, 0.01f);
}

// ---------------------------------------------------------------- the shop

TEST(ShopLayerBuild, FirstStartShowsColourOneOwnedAndTheRestLocked) {
    Title t(Platform::Linux, 0, 0, "en", {}, false);
    ShopLayer& shop = t.shop();
    EXPECT_EQ(shop.coinTTF->getString(), "0");
    EXPECT_FLOAT_EQ(shop.coinTTF->scaleX(), 0.4f);
    ASSERT_EQ(shop.arr_goods.size(), 24u);
    ASSERT_EQ(shop.lvGoods->items().size(), 8u);
    for (int n = 1; n <= 24; ++n) {
        const Goods& g = *shop.arr_goods[static_cast<std::size_t>(n - 1)];
        auto record = ballRecord(n);
        EXPECT_EQ(g.Id, record["ID"].get<int>());
        EXPECT_EQ(g.price, record["Price"].get<int>());
        EXPECT_EQ(g.color, ballColour(n));
        ASSERT_NE(g.selectItem, nullptr);
        EXPECT_EQ(g.selectItem->isVisible(), n == 1) << n;
        EXPECT_EQ(g.isLock, n != 1) << n;

        ui::Button& b = t.cellButton(n);
        EXPECT_EQ(b.contentSize(), engine::Size(185, 95));
        EXPECT_EQ(b.normalFile(), "Sp_QvShangDian03.png");
        EXPECT_TRUE(b.pressedFile().empty());
        // Touches must pass through the button to the list as well, or a drag that begins on a
        // cell could not scroll it.
        EXPECT_FALSE(b.isSwallowTouches());
        // The depth tells the states apart: 4 while locked, 0 when owned at build. A cell bought
        // later goes to -9.
        EXPECT_EQ(b.localZOrder(), n == 1 ? 0 : 4) << n;
        engine::Sprite* cover = t.cover(n);
        EXPECT_EQ(cover != nullptr, n != 1) << n;
        if (!cover) continue;
        std::string price;
        // The price is a label inside the lock cover, so an owned cell, having no cover, shows
        // none.
        for (auto& child : cover->children())
            if (auto* l = dynamic_cast<engine::Label*>(child.get())) price = l->getString();
        EXPECT_EQ(price, std::to_string(g.price)) << n;
    }
    // Colour 1 is owned without its lock key ever being written.
    EXPECT_FALSE(t.world.prefs->has("goods1"));
    EXPECT_EQ(t.scene->_ball->color(), ballColour(1));
}

TEST(ShopLayerBuild, ColourOneIsOwnedEvenWithItsKeyStoredLocked) {
    // The "goods" keys store the lock, so true means locked and false means owned. Colour 1
    // overrides its key.
    Title t(
        Platform::Linux, 0, 0, "en", [](engine::Preferences& p) { p.setBool("goods1", true); },
        false);
    EXPECT_FALSE(t.shop().arr_goods[0]->isLock);
    EXPECT_EQ(t.cover(1), nullptr);
    t.pressCell(1);
    EXPECT_EQ(t.sounds(), std::vector<std::string>{"xuanze01.mp3"});
}

TEST(ShopLayerBuild, CellsSitInThreeColumnsFromTheViewTop) {
    struct Case {
        Platform platform;
        int w, h;
        engine::Rect view;
        float xs[3];
        float row1y, rowHeight;
    };
    // The view is in the shop's space, as are the column centres in `xs` and the centre height of
    // the first row.
    const Case cases[] = {
        {Platform::IPhone, 640, 960, {0, 260, 620, 530}, {120, 320, 520}, 730, 120},
        {Platform::IPad, 768, 1024, {0, 280, 700, 530}, {165, 385, 605}, 750, 120},
        {Platform::Linux, 640, 1136, {0, 300, 620, 600}, {120, 320, 520}, 835, 130},
    };
    for (const Case& c : cases) {
        Title t(c.platform, c.w, c.h, "en", {}, false);
        ShopLayer& shop = t.shop();
        EXPECT_EQ(shop.lvGoods->parent(), &shop);
        EXPECT_EQ(shop.lvGoods->position(), c.view.origin) << c.h;
        EXPECT_EQ(shop.lvGoods->contentSize(), c.view.size) << c.h;
        // Cells 1 to 3 cover the columns, 4 starts the second row and 8 lies in the middle of the
        // third.
        for (int n : {1, 2, 3, 4, 8}) {
            // The cell sits inside the scrolled list, so its centre goes through world space back
            // to the shop's. On the 1136 design cell 8 comes out at x 320 and y 835 - 2 * 130 =
            // 575.
            Vec2 at = shop.convertToNodeSpace(worldCentre(t.cellButton(n)));
            const int row = (n - 1) / 3;
            EXPECT_NEAR(at.x, c.xs[(n - 1) % 3], 0.01f) << c.h << " cell " << n;
            EXPECT_NEAR(at.y, c.row1y - row * c.rowHeight, 0.01f) << c.h << " cell " << n;
        }
    }
}

TEST(ShopLayerBuy, ExactDiamondsBuyAndSelectWithOrWithoutSound) {
    for (bool sound : {true, false}) {
        Title t(
            Platform::Linux, 0, 0, "en",
            [sound](engine::Preferences& p) {
                // Exactly the price of colour 2, so the purchase must accept an equal amount and
                // leave 0.
                p.setInteger("coinCount", 20);
                p.setBool("ISPLAYINGMUSIC", sound);
            },
            false);
        t.pressCell(2);  // costs 20
        EXPECT_EQ(t.sounds(),
                  sound ? std::vector<std::string>{"goumai01.mp3"} : std::vector<std::string>{});
        EXPECT_EQ(t.shop().coinCount, 0);
        // The fallback of -1 cannot be mistaken for a stored 0.
        EXPECT_EQ(t.world.prefs->getInteger("coinCount", -1), 0);
        EXPECT_EQ(t.shop().coinTTF->getString(), "0");
        EXPECT_EQ(t.title()->coinLab->getString(), "0");
        EXPECT_FALSE(t.world.prefs->getBool("goods2", true));
        EXPECT_FALSE(t.shop().arr_goods[1]->isLock);
        EXPECT_EQ(t.cover(2), nullptr);
        EXPECT_EQ(t.cellButton(2).localZOrder(), -9);
        EXPECT_EQ(t.world.prefs->getInteger("itemSelect", -1), 2);
        EXPECT_EQ(app->_ballNum, 2);
        EXPECT_EQ(t.scene->_ball->color(), ballColour(2));
        EXPECT_EQ(t.scene->ballColor, ballColour(2));
        EXPECT_TRUE(t.shop().arr_goods[1]->selectItem->isVisible());
        EXPECT_FALSE(t.shop().arr_goods[0]->selectItem->isVisible());
    }
}

TEST(ShopLayerBuy, TooFewDiamondsOnlyPlaysTheWarning) {
    // One diamond short of the price of 30, the nearest amount that must be refused.
    Title t(Platform::Linux, 0, 0, "en", coins(29), false);
    const nlohmann::json before = t.world.prefs->snapshot();
    t.pressCell(3);  // costs 30
    EXPECT_EQ(t.sounds(), std::vector<std::string>{"buzu01.mp3"});
    // Comparing the whole store also catches a stray write to the lock keys or the stored choice.
    EXPECT_EQ(t.world.prefs->snapshot(), before);
    EXPECT_EQ(t.shop().coinCount, 29);
    EXPECT_EQ(t.shop().coinTTF->getString(), "29");
    EXPECT_EQ(t.title()->coinLab->getString(), "29");
    EXPECT_NE(t.cover(3), nullptr);
    EXPECT_EQ(t.cellButton(3).localZOrder(), 4);
    EXPECT_TRUE(t.shop().arr_goods[2]->isLock);
    EXPECT_TRUE(t.shop().arr_goods[0]->selectItem->isVisible());
    EXPECT_FALSE(t.shop().arr_goods[2]->selectItem->isVisible());
    EXPECT_EQ(t.scene->_ball->color(), ballColour(1));
    EXPECT_EQ(app->_ballNum, 1);
}

TEST(ShopLayerBuy, HundredFromHundredFiftyKeepsTheCountersScales) {
    Title t(Platform::Linux, 0, 0, "en", coins(150), false);
    t.pressCell(6);  // costs 100
    EXPECT_EQ(t.shop().coinCount, 50);
    EXPECT_EQ(t.world.prefs->getInteger("coinCount", -1), 50);
    EXPECT_EQ(t.shop().coinTTF->getString(), "50");
    // The counters keep the scale for the 150 they were built with, although 50 would be built at
    // 0.4.
    EXPECT_FLOAT_EQ(t.shop().coinTTF->scaleX(), 0.35f);
    EXPECT_EQ(t.title()->coinLab->getString(), "50");
    EXPECT_FLOAT_EQ(t.title()->coinLab->scaleX(), 0.35f);

    // Tapped again, it is only selected: no second charge.
    t.clearRecords();
    t.pressCell(6);
    EXPECT_EQ(t.sounds(), std::vector<std::string>{"xuanze01.mp3"});
    EXPECT_EQ(t.shop().coinCount, 50);
    EXPECT_EQ(t.world.prefs->getInteger("coinCount", -1), 50);
}

TEST(ShopLayerBuy, AColourFurtherDownIsReachedByScrolling) {
    Title t(Platform::Linux, 0, 0, "en", coins(1500), false);
    // The list shows y from 300 to 900, while this row's centre starts at 835 - 6 * 130 = 55, so
    // the helper has to scroll before it can tap.
    t.pressCell(21);  // costs 1000, in the seventh row
    EXPECT_EQ(t.sounds(), std::vector<std::string>{"goumai01.mp3"});
    EXPECT_EQ(t.shop().coinCount, 500);
    EXPECT_EQ(t.title()->coinLab->getString(), "500");
    EXPECT_FLOAT_EQ(t.title()->coinLab->scaleX(), 0.3f);
    EXPECT_EQ(t.world.prefs->getInteger("itemSelect", -1), 21);
    EXPECT_EQ(t.scene->_ball->color(), ballColour(21));
}

TEST(ShopLayerSelect, AnOwnedColourIsSelectedForFree) {
    Title t(
        Platform::Linux, 0, 0, "en",
        [](engine::Preferences& p) {
            p.setInteger("coinCount", 500);
            // False means unlocked, so the colour is owned before the shop is built. Its depth is
            // then 0, not the -9 of a cell bought in the same visit.
            p.setBool("goods5", false);
        },
        false);
    EXPECT_EQ(t.cover(5), nullptr);
    EXPECT_EQ(t.cellButton(5).localZOrder(), 0);
    t.pressCell(5);
    EXPECT_EQ(t.sounds(), std::vector<std::string>{"xuanze01.mp3"});
    EXPECT_EQ(app->_ballNum, 5);
    EXPECT_EQ(t.scene->_ball->color(), ballColour(5));
    EXPECT_EQ(t.world.prefs->getInteger("itemSelect", -1), 5);
    EXPECT_EQ(t.world.prefs->getInteger("coinCount", -1), 500);
    for (int n = 1; n <= 24; ++n)
        EXPECT_EQ(t.shop().arr_goods[static_cast<std::size_t>(n - 1)]->selectItem->isVisible(),
                  n == 5)
            << n;

    // The marked colour again: the same tint and the same stored choice.
    t.clearRecords();
    t.pressCell(5);
    EXPECT_EQ(t.sounds(), std::vector<std::string>{"xuanze01.mp3"});
    EXPECT_EQ(t.scene->_ball->color(), ballColour(5));
    EXPECT_EQ(t.world.prefs->getInteger("itemSelect", -1), 5);
}

TEST(ShopLayerSelect, ADragOnTheListClicksNoCell) {
    Title t(Platform::Linux, 0, 0, "en", coins(500), false);
    const Vec2 at = worldCentre(t.cellButton(2));
    t.down(at);
    for (int i = 1; i <= 5; ++i) {
        // Five steps of 12 add up to 60 points, one step a frame, so the list sees a gradual drag.
        // The lift comes at the same point as the last step.
        t.world.director.queueTouch(engine::TouchPhase::Moved, at + Vec2(0, 12.f * i));
        t.world.frames(1);
    }
    EXPECT_GT(t.shop().lvGoods->scrollOffset(), 0) << "the drag scrolls the list";
    t.up(at + Vec2(0, 60));
    EXPECT_TRUE(t.sounds().empty());
    EXPECT_TRUE(t.shop().arr_goods[1]->isLock);
    EXPECT_EQ(t.world.prefs->getInteger("coinCount", -1), 500);
}

TEST(ShopLayerNextShop, BoughtColoursStayOwnedAndTheLastChoiceStaysMarked) {
    Title t(Platform::Linux, 0, 0, "en", coins(200), false);
    t.pressCell(2);  // 20
    t.pressCell(4);  // 50
    t.pressCell(2);  // back to colour 2, already owned
    // 200 - 20 - 50 = 130: going back to an owned colour costs nothing.
    EXPECT_EQ(t.world.prefs->getInteger("coinCount", -1), 130);

    // Home from a result: a new play scene with a new title overlay and shop.
    app->_coutinue = false;
    app->_shopHide = false;
    app->_first = false;  // no promotion request in this test
    app->enterMainScene();
    t.world.frames(1);
    auto* next = dynamic_cast<MainScene*>(t.world.director.runningScene());
    ASSERT_NE(next, nullptr);
    // The old scene is still held here, so the new one cannot have been given the same address.
    ASSERT_NE(next, t.scene.get());
    t.scene.reset();
    // From here on the helpers, which all start from `scene`, work on the new overlay and shop.
    t.scene = std::static_pointer_cast<MainScene>(t.world.director.runningSceneShared());

    ShopLayer& shop = t.shop();
    EXPECT_EQ(shop.coinCount, 130);
    EXPECT_EQ(shop.coinTTF->getString(), "130");
    EXPECT_FLOAT_EQ(shop.coinTTF->scaleX(), 0.35f);
    for (int n = 1; n <= 24; ++n) {
        const bool owned = n == 1 || n == 2 || n == 4;
        EXPECT_EQ(shop.arr_goods[static_cast<std::size_t>(n - 1)]->isLock, !owned) << n;
        EXPECT_EQ(t.cover(n) == nullptr, owned) << n;
        EXPECT_EQ(shop.arr_goods[static_cast<std::size_t>(n - 1)]->selectItem->isVisible(), n == 2)
            << n;
    }
    EXPECT_EQ(t.scene->_ball->color(), ballColour(2));
}

TEST(ShopLayerEvents, OnlyUnusualListEventsAreLogged) {
    Title t(Platform::Linux, 0, 0, "en", {}, false);
    engine::LogCapture log;
    // Called directly, as the test is about which names reach the log and not about how the list
    // raises them.
    for (const char* name : {"clicked", "moved", "ended"}) t.shop().touchListener(name);
    EXPECT_TRUE(log.lines().empty());
    t.shop().touchListener("bounceTop");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, "event name:bounceTop");
    EXPECT_EQ(log.lines()[0].level, engine::LogLevel::Plain);
}

TEST(ShopLayerBroken, ACellWhosePriceOrColourCannotBeReadStaysLockedAndIsNotForSale) {
    nlohmann::json table = nlohmann::json::parse(
        std::ifstream(std::filesystem::path(ISORUN_SOURCE_DIR) / "res" / "Ball.json"));
    table[0]["Price"] = "free";  // colour 1 is owned: its price is never needed
    // A number written as text is not converted: the cell counts as broken even though it reads as
    // 20.
    table[1]["Price"] = "20";
    table[2]["Price"] = nullptr;
    table[3]["Price"] = -5;
    // Ten billion does not fit a 32-bit int, so a plain conversion would give a wrong price
    // instead of an error.
    table[4]["Price"] = 10000000000;
    table[5]["Price"] = 2.5;
    table[6]["G"] = "0";
    // Not an object, so it has no "ID" to read. The shop must fall back on the place in the list,
    // which gives 8.
    table[7] = nlohmann::json::array({8, 10, 1, 2, 3});
    table[8].erase("B");
    // Cell numbers, one more than the table index. Colour 1 is left out although its price is
    // unreadable too.
    const std::vector<int> broken = {2, 3, 4, 5, 6, 7, 8, 9};

    // Starts before the launch because the records are checked, and their errors logged, while the
    // shop is being built.
    engine::LogCapture log;
    // A million diamonds, so that the refusals below cannot be put down to the price.
    Title t(Platform::Linux, 0, 0, "en", coins(1000000), false, table.dump());
    auto brokenLines = [&] {
        std::vector<std::string> lines;
        for (auto& line : log.texts(engine::LogLevel::Error))
            if (line.find("the Ball record") != std::string::npos) lines.push_back(line);
        return lines;
    };
    ASSERT_EQ(brokenLines().size(), broken.size());
    ASSERT_EQ(t.shop().arr_goods.size(), 24u);
    EXPECT_EQ(t.shop().arr_goods[7]->Id, 8);  // a record that is not an object keeps its place

    const nlohmann::json before = t.world.prefs->snapshot();
    for (int n : broken) {
        SCOPED_TRACE(n);
        const Goods& g = *t.shop().arr_goods[static_cast<std::size_t>(n - 1)];
        EXPECT_TRUE(g.isLock);
        // Cells 7 to 9 have an unreadable colour and fall back to white. Cells 2 to 6 lack only a
        // usable price, so their colour is not checked here.
        if (n >= 7) {
            EXPECT_EQ(g.color, engine::Color3B(255, 255, 255));
        }
        engine::Sprite* cover = t.cover(n);
        ASSERT_NE(cover, nullptr);
        for (auto& child : cover->children())
            EXPECT_EQ(dynamic_cast<engine::Label*>(child.get()), nullptr) << "no price shown";
        t.clearRecords();
        t.pressCell(n);
        EXPECT_EQ(t.sounds(), std::vector<std::string>{"buzu01.mp3"});
    }
    EXPECT_EQ(t.world.prefs->snapshot(), before);
    EXPECT_EQ(t.shop().coinCount, 1000000);
    // The count still equals that of the build: each record is reported once, and the taps rely on
    // what was found then.
    EXPECT_EQ(brokenLines().size(), broken.size()) << "taps log nothing more";

    // Colour 1 stays owned and selectable; a whole record is still for sale.
    EXPECT_EQ(t.cover(1), nullptr);
    t.clearRecords();
    t.pressCell(1);
    EXPECT_EQ(t.sounds(), std::vector<std::string>{"xuanze01.mp3"});
    t.clearRecords();
    t.pressCell(10);
    EXPECT_EQ(t.sounds(), std::vector<std::string>{"goumai01.mp3"});
    // Cell 10 is record index 9, which the test left as it was, so the price can be taken from the
    // edited copy.
    EXPECT_EQ(t.shop().coinCount, 1000000 - table[9]["Price"].get<int>());
}
