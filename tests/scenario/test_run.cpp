// A whole run through the harness: the fresh scene, autoplay, the end of the run and its records.
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "support/HarnessRun.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// The node itself is tried first, then its children depth first, and null means no match. The
// pointer leads into the caller's JSON, so that value has to outlive it.
const json* findClass(const json& node, const std::string& cls) {
    if (node["class"] == cls) return &node;
    for (const auto& c : node["children"])
        if (const json* found = findClass(c, cls)) return found;
    return nullptr;
}

// Unlike findClass, this goes on below a match, so nested nodes of the class are collected too.
// The pointers are good only while the JSON they lead into is alive and unchanged.
void collectClass(const json& node, const std::string& cls, std::vector<const json*>& out) {
    if (node["class"] == cls) out.push_back(&node);
    for (const auto& c : node["children"]) collectClass(c, cls, out);
}

// The play scene's own state in a snapshot.
json playState(const HarnessRun& r, const std::string& name) {
    // The state is copied into the result before the snapshot goes away at the end of the
    // statement. There is no null check, so the snapshot must contain a MainScene.
    return (*findClass(r.snapshot(name)["scene"], "MainScene"))["state"];
}

}  // namespace

TEST(PlayRun, AFreshSceneWaitsOnItsPath) {
    for (std::string lang : {"en", "zh"}) {
        // Frames count from zero, so frame 2 is the last of three. Both steps are taken on it and
        // describe the same moment.
        HarnessRun r({"--clock", kFixedClock, "--frames", "3", "--lang", lang},
                     "{\"frame\": 2, \"snapshot\": \"fresh\"}\n{\"frame\": 2, \"screenshot\": "
                     "\"fresh.png\"}\n");
        ASSERT_EQ(r.result.status, 0) << r.result.output;
        json snap = r.snapshot("fresh");
        const json* scene = findClass(snap["scene"], "MainScene");
        ASSERT_NE(scene, nullptr);
        std::vector<const json*> tiles;
        collectClass(*scene, "Box", tiles);
        ASSERT_EQ(tiles.size(), 21u);
        // Drawing order puts the platform (highest z) last; sort by z, highest first.
        std::sort(tiles.begin(), tiles.end(),
                  [](auto* a, auto* b) { return (*a)["z"] > (*b)["z"]; });
        EXPECT_EQ((*tiles[0])["tag"], 999);
        EXPECT_EQ((*tiles[0])["z"], 200000);
        // Each tile is compared with the one before it, so the loop starts at 1. Each step along
        // the path lowers z by one and goes 27 up and 47 to either side. The last tile, number 20,
        // has z 199980 and lies 540 above the platform.
        for (std::size_t i = 1; i < tiles.size(); ++i) {
            EXPECT_EQ((*tiles[i])["z"], 200000 - static_cast<int>(i));
            float dx = (*tiles[i])["pos"][0].get<float>() - (*tiles[i - 1])["pos"][0].get<float>();
            float dy = (*tiles[i])["pos"][1].get<float>() - (*tiles[i - 1])["pos"][1].get<float>();
            EXPECT_EQ(std::abs(dx), 47);
            EXPECT_EQ(dy, 27);
            // The four points form a diamond 96 wide and 56 high with one corner at the tile's own
            // origin.
            EXPECT_EQ((*tiles[i])["state"]["arr_original"],
                      json({{-48, -28}, {0, -56}, {48, -28}, {0, 0}}));
        }
        std::vector<const json*> labels;
        collectClass(*scene, "Label", labels);
        std::vector<std::string> texts;
        for (auto* l : labels) texts.push_back((*l)["text"]);
        EXPECT_NE(std::find(texts.begin(), texts.end(), "0"), texts.end());
        EXPECT_NE(std::find(texts.begin(), texts.end(), lang == "zh" ? "点击开始" : "TAP TO START"),
                  texts.end());
        EXPECT_EQ(playState(r, "fresh")["arr_coin"], 0);
        // The first play scene of a launch is built under the title overlay.
        EXPECT_EQ(playState(r, "fresh")["firstKick"], 2);
        EXPECT_NE(findClass(*scene, "TitleLayer"), nullptr);

        // IMG_Load returns null when the file is absent or unreadable, so that is checked before
        // the size is read. The size checks do not return on failure, so the surface is still
        // freed.
        SDL_Surface* shot = IMG_Load((r.dir.file("record") + "/fresh.png").c_str());
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(shot->w, 640);
        EXPECT_EQ(shot->h, 1136);
        SDL_FreeSurface(shot);
    }
}

TEST(PlayRun, AutoplayRunEndsWithBestScoreAndShareScreenOnIOSOnly) {
    for (std::string device : {"iphone", "android"}) {
        SCOPED_TRACE(device);
        // At 60 frames a second, 8 seconds of autoplay last 480 frames. Frame 300 is 5 seconds in,
        // with the ball still being steered. Frame 899 comes about 7 seconds after the last tap,
        // long enough for the ball to run off the path.
        HarnessRun r(
            {"--clock", kFixedClock, "--device", device, "--autoplay", "8", "--frames", "900"},
            "{\"frame\": 300, \"snapshot\": \"running\"}\n{\"frame\": 899, \"snapshot\": "
            "\"end\"}\n");
        ASSERT_EQ(r.result.status, 0) << r.result.output;
        json running = playState(r, "running");
        EXPECT_FALSE(running["isOver"]);
        EXPECT_GT(running["score"], 0);
        EXPECT_EQ(running["firstKick"], -1);

        json end = r.snapshot("end");
        json state = playState(r, "end");
        EXPECT_TRUE(state["isOver"]);
        EXPECT_FALSE(state["_Update"]);
        EXPECT_EQ(state["colorMode"], 10);
        // One score has to agree in three places: the scene's state, the app, and the stored
        // preference for mode 1.
        EXPECT_EQ(end["app"]["_gameScore"], state["score"]);
        EXPECT_EQ(end["app"]["_gameMode"], 1);  // autoplay picks the first mode
        EXPECT_EQ(end["prefs"]["score1"], state["score"]);
        EXPECT_NE(findClass(end["scene"], "GameOverLayer"), nullptr);
        std::vector<const json*> tiles;
        collectClass(end["scene"], "Box", tiles);
        // Without this check an empty list would let the colour loop pass without looking at a
        // single face.
        ASSERT_FALSE(tiles.empty());
        for (auto* t : tiles)
            for (auto& face : (*t)["children"]) EXPECT_EQ(face["color"], json({145, 145, 145}));
        bool ios = device == "iphone";
        // Comparing with the flag tests both directions: the picture must exist on the iPhone and
        // must be absent on Android.
        EXPECT_EQ(fs::exists(r.dir.file("data") + "/share.jpg"), ios);
        auto sounds = readJsonLines(r.dir.file("record") + "/sounds.jsonl");
        // Calling back() on an empty list is undefined, so this has to stop the test first.
        ASSERT_FALSE(sounds.empty());
        EXPECT_EQ(sounds.back()["file"], "siwang01.mp3");
        // Every diamond picked up was banked at once.
        int pickups = 0;
        for (auto& s : sounds) pickups += s["file"] == "zuanshi01.mp3";
        // The default of 0 covers a run with no pickups, where the key may never have been
        // written.
        EXPECT_EQ(end["prefs"].value("coinCount", 0), pickups);
    }
}
