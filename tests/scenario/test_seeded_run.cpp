// A seed lays the same path and plays the same run on every build: these runs are pinned by a
// hash of what they record, so any change of the random sequence, or of what it drives, is seen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "support/HarnessRun.h"

using nlohmann::json;

namespace {

// FNV-1a, 64 bits: defined here, so the hash is the same everywhere.
std::uint64_t fnv1a(const std::string& text) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3ULL;
    }
    return h;
}

std::string hex(std::uint64_t v) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

// Numbers rounded to 1/100, so that the last bits of a float do not count.
json rounded(const json& v) {
    if (v.is_number_float()) return std::round(v.get<double>() * 100) / 100;
    if (v.is_array() || v.is_object()) {
        json out = v;
        for (auto& [key, child] : out.items()) child = rounded(child);
        return out;
    }
    return v;
}

// The path's tiles in drawing order: where each stands and which kind of cell it is.
void collectTiles(const json& node, json& out) {
    if (node["class"] == "Box") out.push_back({node["pos"], node.value("state", json())});
    for (const auto& c : node["children"]) collectTiles(c, out);
}

}  // namespace

TEST(SeededRun, TheClockLaysThePinnedPath) {
    HarnessRun r({"--clock", kFixedClock, "--frames", "3", "--device", "iphone"},
                 "{\"frame\": 2, \"snapshot\": \"path\"}\n");
    ASSERT_EQ(r.result.status, 0) << r.result.output;
    json tiles = json::array();
    collectTiles(r.snapshot("path")["scene"], tiles);
    ASSERT_GT(tiles.size(), 20u);
    EXPECT_EQ(hex(fnv1a(rounded(tiles).dump())), "d6103956115911e3")
        << "the path laid from the clock changed; if that is meant, pin the new hash";
}

TEST(SeededRun, TwentySecondsOfAutoplayInEachModeRecordThePinnedRun) {
    struct Case {
        const char* mode;
        float buttonY;  // the title overlay's mode button, in design units
        const char* hash;
    } cases[] = {{"1", 470, "ccbabeb7df2afa50"}, {"2", 340, "ac2d92b37bd9ebb5"}};
    for (const auto& c : cases) {
        const std::string y = std::to_string(c.buttonY);
        HarnessRun r(
            {"--clock", kFixedClock, "--frames", "2400", "--device", "iphone", "--autoplay", "20"},
            "{\"frame\": 20, \"touch\": \"down\", \"x\": 320, \"y\": " + y +
                "}\n{\"frame\": 21, \"touch\": \"up\", \"x\": 320, \"y\": " + y +
                "}\n{\"frame\": 2400, \"snapshot\": \"end\"}\n");
        ASSERT_EQ(r.result.status, 0) << r.result.output;
        json end = r.snapshot("end");
        ASSERT_EQ(end["app"]["_gameMode"], std::stoi(c.mode));
        json run = {{"sounds", r.records("sounds.jsonl")},
                    {"host", r.records("host.jsonl")},
                    {"app", end["app"]},
                    {"prefs", end["prefs"]}};
        EXPECT_EQ(hex(fnv1a(rounded(run).dump())), c.hash)
            << "mode " << c.mode
            << ": the autoplayed run changed; if that is meant, pin the new hash";
    }
}
