// Script steps that reach what no play reaches: a scene switch by name and falling sprites.
#include <gtest/gtest.h>

#include <cmath>

#include "support/HarnessRun.h"

using nlohmann::json;

namespace {

// Only direct children are searched, and the first with the name wins. The pointer leads into the
// given JSON, so a caller must keep that value in a variable.
const json* childNamed(const json& node, const std::string& name) {
    for (const auto& c : node["children"])
        if (c["name"] == name) return &c;
    return nullptr;
}

}  // namespace

TEST(ScriptSteps, EnterSwitchesSceneByNameAtTheNextFrame) {
    for (std::string scene : {"TitleScene", "GameOverScene", "MainScene"}) {
        SCOPED_TRACE(scene);
        // The order of the three steps on frame 5 matters: "before" is taken ahead of the request
        // and "asked" just after it, in the same frame.
        HarnessRun r({"--frames", "8"},
                     "{\"frame\": 5, \"snapshot\": \"before\"}\n"
                     "{\"frame\": 5, \"enter\": \"" +
                         scene +
                         "\"}\n"
                         "{\"frame\": 5, \"snapshot\": \"asked\"}\n"
                         "{\"frame\": 6, \"snapshot\": \"entered\"}\n");
        ASSERT_EQ(r.result.status, 0) << r.result.output;
        EXPECT_EQ(r.snapshot("before")["pending"], false);
        json asked = r.snapshot("asked");
        // Asking does not switch at once: the old scene is still there and the new one is pending.
        // When the script enters MainScene itself, the class is the same before and after, so the
        // pending flag is what tells the two moments apart.
        EXPECT_EQ(asked["scene"]["class"], "MainScene");
        EXPECT_EQ(asked["pending"], true);
        json entered = r.snapshot("entered");
        EXPECT_EQ(entered["scene"]["class"], scene);
        EXPECT_EQ(entered["pending"], false);
    }
}

TEST(ScriptSteps, FallingSpritesAreSteppedEachFrameAboveEverything) {
    // The sprites are added on frame 3 and the first snapshot follows in that same frame, so it
    // shows them before they move. Frame 4 is then one step later and frame 63 is sixty steps
    // later.
    HarnessRun r({"--frames", "70"},
                 "{\"frame\": 3, \"falling\": \"Stone\", \"name\": \"rock\", \"x\": 100, "
                 "\"y\": 900, \"ax\": 60, \"ay\": -600}\n"
                 "{\"frame\": 3, \"falling\": \"Stone\", \"name\": \"still\", \"x\": 5, "
                 "\"y\": 6}\n"
                 "{\"frame\": 3, \"falling\": \"Tailing\", \"name\": \"trail\", \"x\": 320, "
                 "\"y\": 500}\n"
                 "{\"frame\": 3, \"snapshot\": \"added\"}\n"
                 "{\"frame\": 4, \"snapshot\": \"one\"}\n"
                 "{\"frame\": 63, \"snapshot\": \"sixty\"}\n");
    ASSERT_EQ(r.result.status, 0) << r.result.output;

    json added = r.snapshot("added")["scene"];
    ASSERT_EQ(added["class"], "MainScene");
    const json* rock = childNamed(added, "rock");
    ASSERT_NE(rock, nullptr) << added.dump(1);
    EXPECT_EQ((*rock)["class"], "Stone");
    EXPECT_EQ((*rock)["image"], "Sp_QvJueSe01.png");
    EXPECT_EQ((*rock)["pos"], json({100, 900}));
    // The rock is among the children and is compared with itself as well, so equal values have to
    // pass.
    for (const auto& c : added["children"])
        EXPECT_LE(c["z"].get<long>(), (*rock)["z"].get<long>()) << c["class"];
    EXPECT_EQ(added["children"].back()["name"], "trail");  // added last, drawn last

    // One step of 1/60 s adds the acceleration to the velocity, then the velocity to the place.
    auto place = [](const json& scene, const std::string& name) {
        // A sprite that is not there gives NAN, which fails both the near and the equal
        // comparisons, so the test reports a failure instead of following a null pointer.
        const json* node = childNamed(scene, name);
        return node ? std::array<double, 2>{(*node)["pos"][0], (*node)["pos"][1]}
                    : std::array<double, 2>{NAN, NAN};
    };
    const double dt = 1.0 / 60;
    // After step k the speed is k * a * dt, so that step moves k * a * dt * dt, and the sum over n
    // steps has the factor n * (n + 1) / 2. For the rock, one step is -600 / 3600, or about -0.17.
    // Sixty steps are 1830 times that, -305, which puts it at 595; the textbook a * t * t / 2
    // would give -300.
    auto fallen = [&](double a, int steps) { return a * dt * dt * steps * (steps + 1) / 2; };
    json one = r.snapshot("one")["scene"];
    EXPECT_NEAR(place(one, "rock")[0], 100 + fallen(60, 1), 1e-3);
    EXPECT_NEAR(place(one, "rock")[1], 900 + fallen(-600, 1), 1e-3);
    EXPECT_NEAR(place(one, "trail")[1], 500 + fallen(-800, 1), 1e-3);  // the class's own
    // Fading from 255 to 0 over sixty frames takes 4.25 a frame. The first leaves 250.75, which
    // shows as 251.
    EXPECT_EQ(childNamed(one, "trail")->at("opacity"), 251);

    json sixty = r.snapshot("sixty")["scene"];
    // The tolerance is wider than after one step because rounding adds up over sixty of them.
    EXPECT_NEAR(place(sixty, "rock")[1], 900 + fallen(-600, 60), 0.05);
    // Exact equality works here because a sprite with no speed and no acceleration has only zeros
    // added to its place.
    EXPECT_EQ(place(sixty, "still"), (std::array<double, 2>{5, 6}));  // a Stone starts at rest
    EXPECT_EQ(childNamed(sixty, "trail")->at("opacity"), 0);          // faded out after a second
}
