/*
 * Checks a host that takes the game's calls to Android and iOS platform code, and the recorder it
 * hands them to. A call is first matched against the host's platform and the form of its
 * arguments; one that is taken becomes a JSON record and a line in the log, while one that is
 * refused leaves no record. The recorder holds records in memory only while keeping is switched
 * on, and writes them to a file once one is set. The tests therefore switch keeping on before they
 * look at lines().
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/JsonLinesRecorder.h"
#include "engine/platform/NativeHost.h"

namespace fs = std::filesystem;
using engine::JsonLinesRecorder;
using engine::LogCapture;
using engine::LogLevel;
using engine::NativeHost;
using engine::Platform;
using nlohmann::json;

namespace {

// Expects one JSON value in each line and throws on a torn one, which fails the test. A file that
// can't be opened gives an empty list.
std::vector<json> readLines(const std::string& path) {
    std::vector<json> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
    return lines;
}

}  // namespace

// A call is taken when the signature has one "I" for each argument and returns "V": {1, -2} fits
// "(II)V", while {5} fits neither "()V" nor "(I)I".
TEST(PlatformNativeHost, AndroidChecksTheSignature) {
    struct Case {
        std::vector<int> args;
        const char* signature;
        bool taken;
    };
    const Case cases[] = {
        {{}, "()V", true},    {{120}, "(I)V", true}, {{1, -2}, "(II)V", true},
        {{}, "(I)V", false},  {{5}, "()V", false},   {{5}, "(Ljava/lang/String;)V", false},
        {{5}, "(I)I", false},
    };
    NativeHost host(Platform::Android);
    host.recorder().setKeeping(true);
    long frame = 0;
    // Captures frame by reference, so a record carries the number at the time of its call,
    // counting from 1 in the first case.
    host.setFrameSource([&] { return frame; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signature);
        ++frame;
        // A new capture for each case, so the counts below cover this one call; the recorder is
        // shared by the cases and has to be cleared instead.
        LogCapture log;
        host.recorder().clear();
        EXPECT_EQ(host.callStaticMethod("BridgeJNI", "sendMsgToFaceBook", c.args, c.signature),
                  c.taken);
        if (c.taken) {
            ASSERT_EQ(host.recorder().lines().size(), 1u);
            // Compared as JSON values, so the order of the keys doesn't matter.
            EXPECT_EQ(host.recorder().lines()[0], (json{{"frame", frame},
                                                        {"class", "BridgeJNI"},
                                                        {"method", "sendMsgToFaceBook"},
                                                        {"args", c.args},
                                                        {"signature", c.signature}}));
            EXPECT_TRUE(log.texts(LogLevel::Error).empty());
        } else {
            EXPECT_TRUE(host.recorder().lines().empty());
            ASSERT_EQ(log.texts(LogLevel::Error).size(), 1u);
            // The error names class and method, so a refused call can be found in the game's code.
            EXPECT_TRUE(log.contains("BridgeJNI.sendMsgToFaceBook"));
        }
    }
    LogCapture log;
    host.callStaticMethod("BridgeJNI", "showAds", {1, 2}, "(II)V");
    EXPECT_EQ(log.texts(LogLevel::Info),
              std::vector<std::string>{"native host: BridgeJNI.showAds(1, 2) (II)V"});
}

// Arguments may be a table, null or left out; the last two are recorded as an empty object. The
// returned pair holds whether the call was taken and its result, which is null for shareAction and
// the name set above for getPackageName.
TEST(PlatformNativeHost, IOSTakesKeyValueTables) {
    for (Platform platform : {Platform::IPhone, Platform::IPad}) {
        NativeHost host(platform);
        host.recorder().setKeeping(true);
        host.setPackageName("com.isorun.game");
        LogCapture log;
        EXPECT_EQ(host.callClassMethod("AppController", "shareAction", {{"step", 12}}),
                  std::make_pair(true, json(nullptr)));
        EXPECT_EQ(host.callClassMethod("AppController", "showGameCenter", nullptr).first, true);
        EXPECT_EQ(host.callClassMethod("AppController", "getPackageName"),
                  std::make_pair(true, json("com.isorun.game")));
        // An array has no keys, so it is refused: it accounts for the single error below and is
        // absent from the records.
        EXPECT_EQ(host.callClassMethod("AppController", "showAds", json::array({1})).first, false);
        // No frame source is set here, so the frame stays 0. Unlike the Android records, these
        // have no signature.
        EXPECT_EQ(host.recorder().lines(), (std::vector<json>{
                                               {{"frame", 0},
                                                {"class", "AppController"},
                                                {"method", "shareAction"},
                                                {"args", {{"step", 12}}}},
                                               {{"frame", 0},
                                                {"class", "AppController"},
                                                {"method", "showGameCenter"},
                                                {"args", json::object()}},
                                               {{"frame", 0},
                                                {"class", "AppController"},
                                                {"method", "getPackageName"},
                                                {"args", json::object()}},
                                           }));
        EXPECT_EQ(log.texts(LogLevel::Error).size(), 1u);
        EXPECT_TRUE(log.contains("native host: AppController.shareAction {\"step\":12}"));
    }
}

// Each kind of call belongs to its own platforms. On a wrong one it is refused without an error,
// unlike a call with bad arguments.
TEST(PlatformNativeHost, OtherPlatformsTakeNothing) {
    const struct {
        Platform platform;
        bool android, ios;
    } cases[] = {
        {Platform::Android, true, false}, {Platform::IPhone, false, true},
        {Platform::Mac, false, false},    {Platform::Windows, false, false},
        {Platform::Linux, false, false},
    };
    for (const auto& c : cases) {
        NativeHost host(c.platform);
        host.recorder().setKeeping(true);
        LogCapture log;
        EXPECT_EQ(host.callStaticMethod("BridgeJNI", "rate", {}, "()V"), c.android);
        EXPECT_EQ(host.callClassMethod("AppController", "getPackageName").first, c.ios);
        EXPECT_EQ(host.recorder().lines().size(), (c.android ? 1u : 0u) + (c.ios ? 1u : 0u));
        // One log line for each record, so a refusal adds none: Android and iPhone give one line
        // each, the desktop platforms give zero.
        EXPECT_EQ(log.lines().size(), host.recorder().lines().size());
    }
}

TEST(PlatformJsonLinesRecorder, WritesEachRecordAsAFlushedLine) {
    const std::string path =
        (fs::temp_directory_path() / ("isorun-recorder-" + std::to_string(getpid()) + ".jsonl"))
            .string();
    {
        // Old content that must be gone once the recorder takes this path over.
        std::ofstream(path) << "left from an earlier run\n";
        JsonLinesRecorder recorder;
        recorder.setKeeping(true);
        // Recorded before a file is set, but kept in memory; setFile writes the kept records out
        // first, so frame 1 still opens the file.
        recorder.record({{"frame", 1}, {"file", "a.mp3"}});
        ASSERT_TRUE(recorder.setFile(path));
        // JSON writes the newline in the name as an escape, so the record stays on one line and
        // readLines finds two lines, not three.
        recorder.record({{"frame", 2}, {"file", "b\nc.mp3"}});
        // Readable before the recorder closes the file.
        EXPECT_EQ(readLines(path), recorder.lines());
        EXPECT_EQ(recorder.lines().size(), 2u);

        LogCapture log;
        // The path is a regular file, so nothing can be opened under it. The failure must leave
        // the earlier file in use: frame 3 below still lands there.
        EXPECT_FALSE(recorder.setFile(path + "/under-a-file.jsonl"));
        EXPECT_EQ(log.texts(LogLevel::Error).size(), 1u);
        // Empties the memory only; the file keeps frames 1 and 2, as the last check shows.
        recorder.clear();
        recorder.record({{"frame", 3}});
        EXPECT_EQ(recorder.lines(), (std::vector<json>{{{"frame", 3}}}));
    }
    EXPECT_EQ(readLines(path), (std::vector<json>{{{"frame", 1}, {"file", "a.mp3"}},
                                                  {{"frame", 2}, {"file", "b\nc.mp3"}},
                                                  {{"frame", 3}}}));
    fs::remove(path);
}

// With keeping off, a long session must not grow in memory, yet its records still have to reach
// the file.
TEST(PlatformJsonLinesRecorder, KeepsNothingInMemoryUnlessAsked) {
    const std::string path =
        (fs::temp_directory_path() / ("isorun-recorder-off-" + std::to_string(getpid()) + ".jsonl"))
            .string();
    {
        JsonLinesRecorder recorder;
        recorder.record({{"frame", 1}});  // before any file: gone
        ASSERT_TRUE(recorder.setFile(path));
        for (int frame = 2; frame <= 1000; ++frame) recorder.record({{"frame", frame}});
        EXPECT_TRUE(recorder.lines().empty());

        // Keeping starts with the next record and brings none of the earlier ones back; switching
        // it off drops what was held.
        recorder.setKeeping(true);
        recorder.record({{"frame", 1001}});
        EXPECT_EQ(recorder.lines(), (std::vector<json>{{{"frame", 1001}}}));
        recorder.setKeeping(false);
        EXPECT_TRUE(recorder.lines().empty());
    }
    auto lines = readLines(path);
    // Frames 2 to 1000 are 999 records, and frame 1001 makes 1000. The check must stop the test on
    // failure, since front() and back() need a list that isn't empty.
    ASSERT_EQ(lines.size(), 1000u);
    EXPECT_EQ(lines.front(), (json{{"frame", 2}}));
    EXPECT_EQ(lines.back(), (json{{"frame", 1001}}));
    fs::remove(path);
}
