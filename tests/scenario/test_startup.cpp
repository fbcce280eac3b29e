// The program driven from outside through the headless harness: start-up, records, bad input.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/HarnessRun.h"

using nlohmann::json;
namespace fs = std::filesystem;

// One 45-frame launch is caught on both sides of the scene change: frame 10 must still hold
// LogoScene with a single child, and frame 40 must hold MainScene with nothing pending.
TEST(Startup, AndroidShowsTheLaunchImageThenAsksForThePlayScene) {
    HarnessRun l;
    auto r = l.run(
        {"--frames", "45", "--device", "android"},
        "{\"frame\": 10, \"snapshot\": \"logo\"}\n{\"frame\": 40, \"snapshot\": \"later\"}\n");
    ASSERT_EQ(r.status, 0) << r.output;
    json logo = l.snapshot("logo");
    EXPECT_EQ(logo["frame"], 10);
    EXPECT_EQ(logo["scene"]["class"], "LogoScene");
    ASSERT_EQ(logo["scene"]["children"].size(), 1u);
    json image = logo["scene"]["children"][0];
    EXPECT_EQ(image["image"], "Default-568h.png");
    // The middle of the 640 x 1136 design: 640 / 2 = 320 and 1136 / 2 = 568.
    EXPECT_EQ(image["world"], json({320, 568}));
    EXPECT_EQ(image["size"], json({640, 1136}));
    // The file's existence is checked apart from its emptiness, because readJsonLines also gives
    // an empty list for a missing file.
    EXPECT_TRUE(fs::exists(l.record() + "/host.jsonl"));
    EXPECT_TRUE(readJsonLines(l.record() + "/host.jsonl").empty());
    json later = l.snapshot("later");
    EXPECT_EQ(later["scene"]["class"], "MainScene");
    EXPECT_FALSE(later["pending"]);
}

TEST(Startup, InterstitialPreloadOnlyOnIPhoneAndIPad) {
    for (std::string device : {"iphone", "ipad", "android", "linux"}) {
        HarnessRun l;
        auto r = l.run({"--frames", "3", "--device", device});
        ASSERT_EQ(r.status, 0) << r.output;
        auto calls = readJsonLines(l.record() + "/host.jsonl");
        std::vector<json> preloads;
        for (auto& c : calls)
            if (c["method"] == "cacheInterstitial") preloads.push_back(c);
        if (device == "iphone" || device == "ipad") {
            // This must be an ASSERT, since preloads[0] is read below and does not exist when
            // nothing was recorded.
            ASSERT_EQ(preloads.size(), 1u) << device;
            EXPECT_EQ(preloads[0]["class"], "AppController");
            EXPECT_EQ(preloads[0]["frame"], 0);  // before the first scene
            // The preload must also be the first host call of the whole run, so a call of another
            // method slipping in before it fails here.
            EXPECT_EQ(calls[0], preloads[0]);
        } else {
            EXPECT_TRUE(preloads.empty()) << device;
        }
    }
}

TEST(Startup, SnapshotsGiveTheDesignSize) {
    struct Case {
        std::vector<std::string> args;
        json design;
        json screen;
    };
    // The rows tell the design size apart from the screen size. An iPad keeps 768 x 1024 even on a
    // 640 x 1136 screen. With a 640 x 960 screen an iPhone takes that as its design, while Android
    // keeps 640 x 1136.
    const Case cases[] = {
        {{"--device", "ipad"}, {768, 1024}, {1536, 2048}},
        {{"--device", "ipad", "--screen", "640x1136"}, {768, 1024}, {640, 1136}},
        {{"--device", "iphone", "--screen", "640x960"}, {640, 960}, {640, 960}},
        {{"--device", "iphone"}, {640, 1136}, {640, 1136}},
        {{"--device", "android", "--screen", "640x960"}, {640, 1136}, {640, 960}},
        {{"--device", "linux"}, {640, 1136}, {640, 1136}},
    };
    for (const auto& c : cases) {
        HarnessRun l;
        auto args = c.args;
        // Two frames are enough for the snapshot that the script asks for at frame 1. The options
        // go into a copy because the table is const.
        args.insert(args.end(), {"--frames", "2"});
        auto r = l.run(args, "{\"frame\": 1, \"snapshot\": \"s\"}\n");
        ASSERT_EQ(r.status, 0) << r.output;
        json s = l.snapshot("s");
        EXPECT_EQ(s["design"], c.design) << c.args[1];
        EXPECT_EQ(s["screen"], c.screen) << c.args[1];
        EXPECT_TRUE(s["prefs"].is_object());
        EXPECT_EQ(s["app"]["_gameMode"], 0);
    }
}

TEST(Startup, BadInputEndsWithAMessageAndStatusTwo) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string script;
        std::string message;
    };
    const Case cases[] = {
        {"unknown device",
         {"--frames", "1", "--device", "toaster"},
         "",
         "unknown device \"toaster\""},
        {"malformed script line",
         {"--frames", "5"},
         "{\"frame\": 1, \"snapshot\": \"a\"}\n{\"frame\": 2, \"touch\": \"tap\"}\n",
         "script line 2"},
        {"script line not JSON",
         {"--frames", "5"},
         "{frame: 1}\n",
         "script line 1: not valid JSON"},
        {"missing settings",
         {"--frames", "1", "--settings", "/nonexistent/settings.json"},
         "",
         "/nonexistent/settings.json"},
        {"bad frames", {"--frames", "ten"}, "", "--frames"},
        {"unknown option",
         {"--frames", "1", "--fullscreen"},
         "",
         "unknown option \"--fullscreen\""},
        {"no end headless", {}, "", "--frames"},
        {"settings folder", {"--frames", "1", "--settings", "{dir}"}, "", "cannot read settings"},
        {"script folder", {"--frames", "1", "--script", "{dir}"}, "", "cannot read script"},
        {"script line nested too deep",
         {"--frames", "5"},
         "{\"frame\": 1, \"x\": " + std::string(100, '[') + std::string(100, ']') + "}\n",
         "script line 1: not valid JSON"},
        {"unknown scene",
         {"--frames", "5"},
         "{\"frame\": 1, \"snapshot\": \"a\"}\n{\"frame\": 2, \"enter\": \"ShopScene\"}\n",
         "script line 2: no scene \"ShopScene\" to enter; use GameOverScene"},
        {"unknown sprite kind",
         {"--frames", "5"},
         "{\"frame\": 2, \"falling\": \"Ball\", \"name\": \"b\", \"x\": 1, \"y\": 1}\n",
         "script line 1: \"falling\" must be \"Stone\" or \"Tailing\""},
    };
    for (const auto& c : cases) {
        HarnessRun l;
        auto args = c.args;
        // The temporary folder's name is known only once the HarnessRun exists, so the table holds
        // the placeholder "{dir}" and it is filled in here. Those rows hand over a folder where a
        // file is expected.
        for (auto& a : args)
            if (a == "{dir}") a = l.dir.path().string();
        auto r = l.run(args, c.script);
        EXPECT_EQ(r.status, 2) << c.what << ": " << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.what << ": " << r.output;
        EXPECT_FALSE(fs::exists(l.record() + "/a.json")) << c.what << ": ran before stopping";
    }
}

TEST(Startup, APlainLaunchPrintsOnlyTheSoundLineAndLogsTheRest) {
    const std::string soundLine =
        "warning: audio: no sound device in a headless run; sound effects are only recorded\n";
    for (bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "verbose" : "quiet");
        HarnessRun l;
        std::vector<std::string> args = {"--frames", "120"};
        if (verbose) args.push_back("--verbose");
        // The second launch on a device also runs the promotion client, which prints lines of
        // its own.
        ASSERT_EQ(l.run(args).status, 0);
        // Both launches use the same HarnessRun and so the same data folder, which is what makes
        // this one the second launch on the device.
        auto r = l.run(args);
        ASSERT_EQ(r.status, 0) << r.output;
        std::string log = l.log();
        for (const std::string& line :
             {std::string("info: ") + ISORUN_SOURCE_DIR + "/res/Ball.json loaded.\n",
              std::string("send GetAppList\n")}) {
            EXPECT_NE(log.find(line), std::string::npos) << log;
            // Comparing with `verbose` tests both directions: the line must be in the output with
            // --verbose and must be missing from it without. The log has to hold it either way.
            EXPECT_EQ(r.output.find(line) != std::string::npos, verbose) << r.output;
        }
        if (!verbose) {
            // Equality, not a search: one more line on stdout or stderr, which arrive merged,
            // fails the quiet launch.
            EXPECT_EQ(r.output, soundLine);
        }
        // rfind with position 0 can match only at the very start, so this says that the log begins
        // with the sound line.
        EXPECT_EQ(log.rfind(soundLine, 0), 0u) << log;
    }
}

// The command is put together by hand because it has to start through env, which drops both
// display variables; runIsorun can only pass arguments to the program.
TEST(Startup, WithoutADisplayTheWindowedGameNamesHeadless) {
    TempDir dir;
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY '" + std::string(ISORUN_BINARY) +
                          "' --data-dir '" + dir.file("data") + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    // The output has been read to its end before this wait, so the child cannot stay blocked on a
    // full pipe while the test waits for it.
    int status = pclose(pipe);
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_NE(output.find("--headless"), std::string::npos) << output;
}

TEST(Startup, ADamagedPreferenceStoreIsKeptAsideAndTheGameRuns) {
    HarnessRun l;
    // The folder has to be made first: no launch has created it yet, and writeWholeFile opens the
    // file without making folders.
    fs::create_directories(l.data());
    writeWholeFile(l.data() + "/preferences.json", "{\"coinCount\": 12,");
    auto r = l.run({"--frames", "5"}, "{\"frame\": 4, \"snapshot\": \"s\"}\n");
    ASSERT_EQ(r.status, 0) << r.output;
    // The text set aside must equal the damaged one byte for byte, so whatever can still be read
    // from it is not lost.
    EXPECT_EQ(readWholeFile(l.data() + "/preferences.json.damaged"), "{\"coinCount\": 12,");
    EXPECT_FALSE(l.snapshot("s")["prefs"].contains("coinCount"));
    std::string log = l.log();
    int errors = 0;
    // Counts the lines where "preferences" follows "error: " before the line ends. When the word
    // does not come again, find gives npos, which is never less than the line end, so nothing is
    // counted. Stepping `at` by one moves the search past the hit just seen.
    for (std::size_t at = 0; (at = log.find("error: ", at)) != std::string::npos; ++at)
        if (log.find("preferences", at) < log.find('\n', at)) ++errors;
    EXPECT_EQ(errors, 1) << log;
}
