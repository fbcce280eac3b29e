// Start-up: design sizes, the first scene, the app object's state, registry and scene switch.
#include <gtest/gtest.h>

#include "app/MyApp.h"
#include "app/config.h"
#include "engine/base/Error.h"
#include "engine/base/Log.h"
#include "engine/core/Guard.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "harness/ErrorHook.h"
#include "support/GameFixture.h"

using engine::Platform;

namespace {

// A scene class of the tests' own, counting its set-ups and constructions.
struct ProbeScene : engine::Scene {
    // Both counters are static and outlive a test, so registerProbe zeroes them. The pointer below
    // is not reset and holds whatever the latest construction saw.
    static inline int classLoads = 0;
    static inline int constructed = 0;
    static inline engine::Scene* runningAtConstruction = nullptr;
    ProbeScene() {
        ++constructed;
        // Taken inside the constructor, this shows whether the previous scene was still running
        // while the new one was being built. Tests only compare the pointer and never dereference
        // it.
        runningAtConstruction = engine::Director::current()->runningScene();
    }
    std::string className() const override { return "ProbeScene"; }
};

// Registration has two levels: the outer function stands for loading the class and returns a
// factory, and the factory builds one scene per call. Counting them apart lets a test tell a
// reload from a second scene: two switches should give 1 load and 2 constructions.
void registerProbe(MyApp& a, const std::string& name) {
    a.registerSceneClass(name, [] {
        ++ProbeScene::classLoads;
        return
            [] { return std::static_pointer_cast<engine::Scene>(std::make_shared<ProbeScene>()); };
    });
    // Must run before the first scene is requested, or that scene would be missing from the
    // counts.
    ProbeScene::classLoads = ProbeScene::constructed = 0;
}

}  // namespace

// The model decides first, then the pixel size. An iPad gets 768 × 1024 whatever its pixels; an
// iPhone gets 640 × 960 only for exactly that size; the rest get 640 × 1136. So 640 × 960 gives a
// height of 960 on an iPhone but 1136 on Android, and a sideways 960 × 640 iPhone also falls
// through to 1136.
TEST(Config, DesignSizeByModel) {
    struct Case {
        const char* model;
        int w, h;
        int designW, designH;
    };
    const Case cases[] = {
        {"ipad", 1536, 2048, 768, 1024},   {"ipad", 768, 1024, 768, 1024},
        {"ipad", 640, 960, 768, 1024},     {"iphone", 640, 960, 640, 960},
        {"iphone", 640, 1136, 640, 1136},  {"iphone", 960, 640, 640, 1136},
        {"android", 720, 1280, 640, 1136}, {"android", 640, 960, 640, 1136},
        {"linux", 640, 960, 640, 1136},    {"mac", 1536, 2048, 640, 1136},
    };
    for (const auto& c : cases) {
        auto d = config::CONFIG_SCREEN_AUTOSCALE_CALLBACK(c.w, c.h, c.model);
        EXPECT_EQ(d.width, c.designW) << c.model << " " << c.w << "x" << c.h;
        EXPECT_EQ(d.height, c.designH) << c.model << " " << c.w << "x" << c.h;
        EXPECT_EQ(d.scaleX, 1);
        EXPECT_EQ(d.scaleY, 1);
    }
}

TEST(MyApp, StateAtLaunch) {
    GameWorld world;
    MyApp& a = world.makeApp();
    // makeApp also sets the global app pointer, which other tests and scenes read.
    EXPECT_EQ(app, &a);
    // The whole object is compared, so a field that is added, dropped or renamed fails here as
    // well as a changed value. The null for _ballNum means present but unset, which is not the
    // same as absent.
    EXPECT_EQ(a.describeState(), (nlohmann::json{{"_isPlayingMusic", true},
                                                 {"_gameMode", 0},
                                                 {"_gameScore", 0},
                                                 {"_newRecord", false},
                                                 {"_coutinue", false},
                                                 {"_shopHide", true},
                                                 {"_ballNum", nullptr},
                                                 {"_first", true}}));
    EXPECT_FALSE(a.isObjectExists(MyApp::INSTANCE_HTTP));
}

TEST(MyApp, RegistryFailsWithItsMessages) {
    GameWorld world;
    MyApp& a = world.makeApp();
    auto object = std::make_shared<int>(7);
    a.setObject("http", object);
    EXPECT_TRUE(a.isObjectExists("http"));
    // Compares the shared pointers, so the registry must hand back the very same object and not an
    // equal copy.
    EXPECT_EQ(a.getObjectAs<int>("http"), object);
    try {
        a.setObject("http", std::make_shared<int>(8));
        // FAIL returns from the test and throws nothing, so the catch below sees only what
        // setObject threw.
        FAIL() << "a second registration must fail";
    } catch (const engine::Error& e) {
        EXPECT_STREQ(e.what(), "MyApp:setObject() - id \"http\" already exists");
    }
    // Still 7 and not 8: the duplicate is refused before anything is stored.
    EXPECT_EQ(*a.getObjectAs<int>("http"), 7);
    try {
        a.getObject("promo");
        FAIL() << "a lookup of an unknown id must fail";
    } catch (const engine::Error& e) {
        EXPECT_STREQ(e.what(), "MyApp:getObject() - id \"promo\" not exists");
    }
}

TEST(MyApp, FirstScenePerPlatform) {
    struct Case {
        Platform platform;
        bool logo;
        int cacheCalls;
    };
    const Case cases[] = {{Platform::Android, true, 0}, {Platform::IPhone, false, 1},
                          {Platform::IPad, false, 1},   {Platform::Linux, false, 0},
                          {Platform::Mac, false, 0},    {Platform::Windows, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(engine::Device::platformName(c.platform)));
        GameWorld world(c.platform);
        MyApp& a = world.makeApp();
        // The probe takes the name MainScene, so the start-up path runs without building the real
        // play scene, and its constructions can be counted.
        registerProbe(a, "MainScene");
        a.run();
        // The pre-load comes before any scene exists.
        ASSERT_EQ(world.host.recorder().lines().size(), static_cast<std::size_t>(c.cacheCalls));
        // Only the two iOS rows expect a recorded call. The size check above has to pass first,
        // since lines()[0] on an empty list would be out of range.
        if (c.cacheCalls) {
            auto& line = world.host.recorder().lines()[0];
            EXPECT_EQ(line["class"], "AppController");
            EXPECT_EQ(line["method"], "cacheInterstitial");
            // Frame 0 means the call was made inside run(), before the first frame.
            EXPECT_EQ(line["frame"], 0);
        }
        // Without a logo, run() builds the play scene at once, although it becomes the running
        // scene only with the next frame. With a logo nothing of the play scene exists yet.
        EXPECT_EQ(ProbeScene::constructed, c.logo ? 0 : 1);
        world.frames(1);
        ASSERT_NE(world.director.runningScene(), nullptr);
        EXPECT_EQ(world.director.runningScene()->className(), c.logo ? "LogoScene" : "ProbeScene");
        // What follows is the logo's own timing, which only the Android row reaches.
        if (!c.logo) continue;

        auto* logo = world.director.runningScene();
        // Has to stop the test on failure, because the next line indexes the first child.
        ASSERT_EQ(logo->children().size(), 1u);
        auto* image = dynamic_cast<engine::Sprite*>(logo->children()[0].get());
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->file(), "Default-568h.png");
        // The centre of the 640 × 1136 design area: 640 / 2 = 320 and 1136 / 2 = 568.
        EXPECT_EQ(image->worldPosition(), engine::Vec2(320, 568));
        EXPECT_EQ(image->contentSize(), engine::Size(640, 1136));
        // 1 + 29 = 30 frames have run after this, but the first of them does not count towards the
        // wait.
        world.frames(29);  // the wait starts in the second frame; 29 of it: not yet half a second
        EXPECT_EQ(ProbeScene::constructed, 0);
        world.frames(1);  // the 31st frame ends the half second and asks for the play scene
        EXPECT_EQ(ProbeScene::constructed, 1);
        EXPECT_TRUE(world.director.isReplacePending());
        // The play scene is already built but only pending; one more frame swaps it in.
        world.frames(1);
        EXPECT_EQ(world.director.runningScene()->className(), "ProbeScene");
        EXPECT_EQ(world.host.recorder().lines().size(), 0u);
    }
}

TEST(MyApp, UnknownSceneClassLogsAndChangesNothing) {
    GameWorld world(Platform::Android);
    MyApp& a = world.makeApp();
    a.run();
    world.frames(1);
    engine::Scene* logo = world.director.runningScene();
    // Capturing starts after launch, so the single error expected below can only come from the
    // enterScene call.
    engine::LogCapture log;
    a.enterScene("PauseScene");
    auto errors = log.texts(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("\"PauseScene\""), std::string::npos);
    EXPECT_FALSE(world.director.isReplacePending());
    // A pending switch would be carried out on the next frame, so an unchanged pointer after two
    // frames shows that none was queued. That makes 3 frames in all, well short of the 31st, when
    // the logo itself would ask for the play scene.
    world.frames(2);
    EXPECT_EQ(world.director.runningScene(), logo);
}

TEST(MyApp, TwoSwitchesGiveTwoScenesFromOneClass) {
    GameWorld world;
    MyApp& a = world.makeApp();
    registerProbe(a, "MainScene");
    a.enterMainScene();
    world.frames(1);
    engine::Scene* first = world.director.runningScene();
    a.enterMainScene();
    // The new scene was built while the first still ran; the swap waits for the next frame.
    EXPECT_EQ(ProbeScene::runningAtConstruction, first);
    EXPECT_EQ(world.director.runningScene(), first);
    world.frames(1);
    // The old scene may be gone by now, so its address is only compared. The two cannot share an
    // address, because the second was built while the first was still alive.
    EXPECT_NE(world.director.runningScene(), first);
    EXPECT_EQ(ProbeScene::constructed, 2);
    // The loader ran for the first switch only; the second reused the factory it had returned.
    EXPECT_EQ(ProbeScene::classLoads, 1);
}

namespace {

// A scene class whose construction throws while `failing` is set.
struct FailingScene : engine::Scene {
    // Static, so the value carries over from one use to the next; set it before each enterScene
    // call that depends on it.
    static inline bool failing = true;
    FailingScene() {
        // Throwing from the constructor means no scene object ever exists, so enterScene has
        // nothing to queue.
        if (failing) throw engine::Error("table field of the wrong type");
    }
    std::string className() const override { return "FailingScene"; }
};

void registerFailing(MyApp& a) {
    a.registerSceneClass("FailingScene", [] {
        return [] {
            return std::static_pointer_cast<engine::Scene>(std::make_shared<FailingScene>());
        };
    });
}

}  // namespace

TEST(MyApp, ASceneThatFailsToBuildIsReportedAndTheSwitchIsDropped) {
    std::vector<std::string> reported;
    // The handler is global and holds a reference to the local vector, so it must be removed
    // before that vector goes away.
    engine::setErrorHandler([&](const std::exception& e) { reported.push_back(e.what()); });
    // Clears the handler even when an ASSERT leaves the test early. Being declared after the
    // vector, it is destroyed first, so the handler never refers to a dead vector.
    struct Restore {
        ~Restore() { engine::setErrorHandler(nullptr); }
    } restore;

    // As the first scene: reported, nothing runs or waits to.
    {
        // This world lives in its own block so that it is torn down before the second one is made.
        GameWorld world;
        MyApp& a = world.makeApp();
        registerFailing(a);
        FailingScene::failing = true;
        EXPECT_EQ(a.enterScene("FailingScene"), nullptr);
        EXPECT_EQ(reported, std::vector<std::string>{"table field of the wrong type"});
        // False here means that no scene is running and none is waiting.
        EXPECT_FALSE(a.hasScene());
        world.frames(2);
        EXPECT_EQ(world.director.runningScene(), nullptr);
    }
    // Later: the old scene goes on, and a switch that works afterwards still goes through.
    reported.clear();
    GameWorld world;
    MyApp& a = world.makeApp();
    registerProbe(a, "MainScene");
    registerFailing(a);
    a.enterMainScene();
    world.frames(1);
    engine::Scene* old = world.director.runningScene();
    ASSERT_NE(old, nullptr);
    FailingScene::failing = true;
    EXPECT_EQ(a.enterScene("FailingScene"), nullptr);
    EXPECT_EQ(reported.size(), 1u);
    // True only because the old scene is still there; the failed one left nothing behind.
    EXPECT_TRUE(a.hasScene());
    EXPECT_FALSE(world.director.isReplacePending());
    world.frames(2);
    EXPECT_EQ(world.director.runningScene(), old);
    // The same registered class now builds, so an earlier failure does not spoil its registration.
    FailingScene::failing = false;
    ASSERT_NE(a.enterScene("FailingScene"), nullptr);
    world.frames(1);
    EXPECT_EQ(world.director.runningScene()->className(), "FailingScene");
}

TEST(ErrorHook, PrintsTheFramedBlock) {
    engine::LogCapture log;
    // guarded catches the exception and passes it to the installed handler, here errorHook, which
    // logs one plain message.
    engine::setErrorHandler(errorHook);
    engine::guarded([] { throw engine::Error("attempt to index a nil value"); });
    // Removed before the first ASSERT, which could otherwise return and leave the hook installed
    // for later tests.
    engine::setErrorHandler(nullptr);
    auto lines = log.texts(engine::LogLevel::Plain);
    ASSERT_EQ(lines.size(), 1u);
    const std::string& text = lines[0];
    const std::string rule(40, '-');
    // rfind with position 0 can match only at the start, so this is a prefix test. It also proves
    // the text long enough for the subtraction below not to wrap.
    ASSERT_EQ(text.rfind(rule + "\nGAME ERROR: attempt to index a nil value\n\n", 0), 0u) << text;
    // The last 41 characters: a line break and the 40 dashes.
    EXPECT_EQ(text.substr(text.size() - rule.size() - 1), "\n" + rule);
    // The trace names the function that raised it.
    EXPECT_NE(text.find("ErrorHook_PrintsTheFramedBlock"), std::string::npos) << text;
}
