/*
 * Runs particle systems from generated plist files and checks their counts, colours and lifetime
 * frame by frame. writePlist starts from a calm base, and a test changes just the keys it is
 * about. The expected counts follow from the emission rate, maxParticles divided by lifespan,
 * which is 20 / 0.5 = 40 a second for the base, and from frames of 1/60 s. Since the base
 * particles neither move nor change, a pixel at the emitter's position shows their colour
 * directly.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/base/Log.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/ParticleSystem.h"
#include "test_render_helpers.h"

using namespace engine;
using rendertest::near;
using rendertest::Stage;

namespace {

// A plist with the given keys over a base of 20 still, opaque, white particles of size 16 that
// live 0.5 s, emitted for 0.2 s.
void writePlist(const rendertest::TempDir& dir, const std::string& name,
                std::map<std::string, double> overrides = {}, bool withTexture = true) {
    std::map<std::string, double> keys = {
        {"maxParticles", 20},
        {"duration", 0.2},
        {"particleLifespan", 0.5},
        {"particleLifespanVariance", 0},
        {"angle", 90},
        {"angleVariance", 0},
        {"speed", 0},
        {"speedVariance", 0},
        {"gravityx", 0},
        {"gravityy", 0},
        {"startParticleSize", 16},
        {"finishParticleSize", -1},
        {"startColorRed", 1},
        {"startColorGreen", 1},
        {"startColorBlue", 1},
        {"startColorAlpha", 1},
        {"finishColorRed", 1},
        {"finishColorGreen", 1},
        {"finishColorBlue", 1},
        {"finishColorAlpha", 1},
        {"emitterType", 0},
        {"blendFuncSource", 770},
        {"blendFuncDestination", 771},
    };
    // Assigning through the index replaces a base key or adds a new one, such as the colour
    // variances that the base leaves out.
    for (auto& [k, v] : overrides) keys[k] = v;
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    // std::to_string writes a double without an exponent and with six decimals, so even 1e30 goes
    // into the file as a long row of digits.
    for (auto& [k, v] : keys)
        xml += "  <key>" + k + "</key>\n  <real>" + std::to_string(v) + "</real>\n";
    // The image is written together with the key that names it; without the flag the plist
    // mentions no texture at all.
    if (withTexture) {
        xml += "  <key>textureFileName</key>\n  <string>spark.png</string>\n";
        dir.writeSolidPng("spark.png", 8, 8, {255, 255, 255, 255});
    }
    xml += "</dict>\n</plist>\n";
    dir.writeText(name, xml);
}

}  // namespace

TEST(RenderParticles, EmitsForItsDurationThenRemovesItselfWhenTheLastDies) {
    Stage st;
    writePlist(st.dir, "p.plist");
    auto ps = ParticleSystem::create("p.plist");
    ps->setPosition(50, 100);
    ps->setAutoRemoveOnFinish(true);
    st.scene->addChild(ps);
    // Two steps at 40 a second make 40 * 2 / 60 = 1.33, so at least one particle is out.
    st.frame(3);  // on the stage from the first frame, it steps from the second
    EXPECT_TRUE(ps->isActive());
    EXPECT_GT(ps->particleCount(), 0);
    // That makes 15 steps in all. Emission stopped at 0.2 s after 40 * 0.2 = 8 particles, and none
    // has yet reached its 0.5 s. The tolerance of 1 allows for rounding at the ends.
    st.frame(13);  // 0.25 s: emission ended, at 40 a second
    EXPECT_FALSE(ps->isActive());
    EXPECT_NEAR(ps->particleCount(), 8, 1);
    // No longer active, but still in the scene: removal waits for the living particles.
    EXPECT_EQ(ps->parent(), st.scene.get());
    // 45 steps in all. A particle emitted at 0.2 s dies at 0.7 s. The test's own pointer keeps the
    // system alive after the removal, so it can still be asked for its count and parent.
    st.frame(30);  // 0.75 s: the last one emitted at 0.2 s has died
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_EQ(ps->parent(), nullptr);
    EXPECT_TRUE(st.scene->children().empty());
}

TEST(RenderParticles, StaysWithoutAutoRemoveAndPausesWithTheNode) {
    Stage st;
    writePlist(st.dir, "forever.plist", {{"duration", -1}});
    auto ps = ParticleSystem::create("forever.plist");
    st.scene->addChild(ps);
    // Almost a second, well past one lifespan, so births and deaths balance at 40 * 0.5 = 20. The
    // duration of -1 means that emission has no end.
    st.frame(60);
    EXPECT_TRUE(ps->isActive());
    EXPECT_NEAR(ps->particleCount(), 20, 1);  // the emission rate keeps the pool full
    ps->pause();
    int before = ps->particleCount();
    // Longer than a lifespan: if particles went on ageing during the pause, the old ones would be
    // gone by now.
    st.frame(60);
    EXPECT_EQ(ps->particleCount(), before);
    // Resuming has to come before the wait below, because paused particles would not die.
    ps->resume();
    ps->stopSystem();
    // 40 / 60 = 0.67 s outlasts the 0.5 s of the youngest particle.
    st.frame(40);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_EQ(ps->parent(), st.scene.get());
    ps->resetSystem();
    EXPECT_TRUE(ps->isActive());
    st.frame(3);
    EXPECT_GT(ps->particleCount(), 0);
}

TEST(RenderParticles, OverriddenColoursAreTheOnesDrawn) {
    Stage st;
    // The variances in the file would scatter red and blue, so the colours come out even only if
    // the setters replace the file's values as well.
    writePlist(
        st.dir, "c.plist",
        {{"duration", -1}, {"startColorVarianceRed", 0.5}, {"finishColorVarianceBlue", 0.5}});
    st.scene->addChild(LayerColor::create({0, 0, 0, 255}));
    auto ps = ParticleSystem::create("c.plist");
    const Color4F c{0.2f, 0.4f, 0.6f, 1};
    // Set before the first frame, so that no particle is born with the file's colours.
    ps->setStartColor(c);
    ps->setEndColor(c);
    ps->setStartColorVar({0, 0, 0, 0});
    ps->setEndColorVar({0, 0, 0, 0});
    ps->setPosition(50, 100);
    st.scene->addChild(ps);
    st.frame(10);
    ASSERT_GT(ps->particleCount(), 0);
    // Start and end colour are equal and the variances zero, so a particle has this colour at
    // whatever age it is.
    for (Color4F p : ps->particleColors()) {
        EXPECT_NEAR(p.r, c.r, 1e-4);
        EXPECT_NEAR(p.g, c.g, 1e-4);
        EXPECT_NEAR(p.b, c.b, 1e-4);
    }
    // The image is white and opaque, so the colour arrives unchanged: 0.2, 0.4 and 0.6 times 255
    // are 51, 102 and 153.
    EXPECT_TRUE(near(st.at(50.5f, 100.5f), {51, 102, 153, 255}));
}

TEST(RenderParticles, ColourVariancesAreDeterministicPerSeed) {
    Stage st;
    writePlist(st.dir, "v.plist", {{"duration", -1}, {"startColorVarianceRed", 0.5}});
    auto a = ParticleSystem::create("v.plist");
    // Same file and same steps as the first system, so both must draw the same random numbers in
    // the same order.
    auto b = ParticleSystem::create("v.plist");
    st.scene->addChild(a);
    st.scene->addChild(b);
    st.frame(10);
    auto ca = a->particleColors(), cb = b->particleColors();
    // Has to stop the test on a mismatch, as the loop uses one index for both lists.
    ASSERT_EQ(ca.size(), cb.size());
    bool varied = false;
    for (std::size_t i = 0; i < ca.size(); ++i) {
        EXPECT_EQ(ca[i], cb[i]);
        varied |= std::abs(ca[i].r - ca[0].r) > 0.01f;
    }
    // Guards against an empty success: two lists without any variation, or without any particles,
    // would also be equal.
    EXPECT_TRUE(varied);
}

TEST(RenderParticles, BlendFunctionsAndDefaults) {
    struct Case {
        int src, dst;
        BlendMode mode;
    };
    const Case cases[] = {{770, 771, BlendMode::Alpha},
                          {770, 1, BlendMode::Additive},
                          {1, 1, BlendMode::Additive},
                          {1, 771, BlendMode::Premultiplied}};
    Stage st;
    int n = 0;
    for (const Case& c : cases) {
        // A separate file name for each case, so none can pick up what an earlier one loaded.
        std::string name = "b" + std::to_string(n++) + ".plist";
        writePlist(st.dir, name, {{"blendFuncSource", c.src}, {"blendFuncDestination", c.dst}});
        EXPECT_EQ(ParticleSystem::create(name)->config().blend, c.mode) << c.src << "/" << c.dst;
    }
    writePlist(st.dir, "same.plist", {{"startParticleSize", 12}, {"finishParticleSize", -1}});
    // The config keeps the -1 as written and does not put the start size of 12 in its place.
    EXPECT_EQ(ParticleSystem::create("same.plist")->config().endSize, -1);
    EXPECT_EQ(ParticleSystem::create("same.plist")->className(), "ParticleSystem");
}

TEST(RenderParticles, MissingFilesAreReported) {
    Stage st;
    st.frame();  // the scene is on the stage before the systems join it
    // Cut off in the middle of the dict, so the file is found but cannot be parsed. absent.plist
    // is not written at all.
    st.dir.writeText("broken.plist", "<plist><dict><key>maxParticles</key>");
    writePlist(st.dir, "noimage.plist", {}, false);
    for (const char* name : {"absent.plist", "broken.plist"}) {
        LogCapture log;
        auto ps = ParticleSystem::create(name);
        EXPECT_TRUE(log.contains(name)) << name;
        EXPECT_FALSE(ps->isActive());
        ps->setAutoRemoveOnFinish(true);
        st.scene->addChild(ps);
        // A system that failed to load has nothing to emit, so with auto-removal on it leaves the
        // scene within a single frame.
        st.frame();
        EXPECT_EQ(ps->parent(), nullptr) << name;
    }
    // Without an image name it still draws, with a dot of its own.
    st.scene->addChild(LayerColor::create({0, 0, 0, 255}));
    auto ps = ParticleSystem::create("noimage.plist");
    ps->setPosition(50, 100);
    st.scene->addChild(ps);
    st.frame(3);
    // A loose limit, since the built-in dot need not be as bright as a solid white image.
    EXPECT_GT(st.at(50.5f, 100.5f).r, 100);
}

TEST(RenderParticles, AHugeParticleCountIsCappedWithALogLine) {
    Stage st;
    struct Case {
        const char* file;
        double asked;
        int held;
    };
    // Asking for exactly the limit is allowed and logs nothing. 1e30 does not fit into an int, so
    // the cap has to be applied before the number is converted.
    const Case cases[] = {
        {"few.plist", 80, 80},
        {"cap.plist", ParticleSystem::kMaxParticles, ParticleSystem::kMaxParticles},
        {"many.plist", 1e8, ParticleSystem::kMaxParticles},
        {"absurd.plist", 1e30, ParticleSystem::kMaxParticles}};
    for (const Case& c : cases) {
        writePlist(st.dir, c.file, {{"maxParticles", c.asked}, {"duration", -1}});
        LogCapture log;
        auto ps = ParticleSystem::create(c.file);
        EXPECT_EQ(ps->config().maxParticles, c.held) << c.file;
        EXPECT_EQ(log.contains("capped"), c.asked > c.held) << c.file;
        st.scene->addChild(ps);
        st.frame(20);
        EXPECT_GT(ps->particleCount(), 0) << c.file;
        EXPECT_LE(ps->particleCount(), c.held) << c.file;
        // Taken out again, so that the next case runs with its own system alone.
        ps->removeFromParent();
    }
}
