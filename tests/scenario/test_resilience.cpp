// The program with broken data, and with a first scene that cannot be built.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "engine/base/Log.h"
#include "harness/Harness.h"
#include "support/HarnessRun.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// The program takes its resources from the working folder when that holds a res/.
struct InFolder {
    // The initializer runs before the constructor's body, so this holds the folder in use before
    // the change.
    fs::path old = fs::current_path();
    explicit InFolder(const fs::path& dir) { fs::current_path(dir); }
    // The working folder belongs to the whole process, so it is put back on each way out of the
    // scope, including an exception. Otherwise later tests would start in a temporary folder that
    // has been removed.
    ~InFolder() { fs::current_path(old); }
};

}  // namespace

TEST(Resilience, ABrokenBallTableLeavesTheGameRunningWithAWhiteBall) {
    HarnessRun launch;
    const TempDir& dir = launch.dir;
    // The whole folder is copied so that the test can damage one table and leave the source tree
    // as it was.
    fs::copy(fs::path(ISORUN_SOURCE_DIR) / "res", dir.path() / "res", fs::copy_options::recursive);
    json table = json::parse(readWholeFile(dir.file("res/Ball.json")));
    // The damage takes three shapes: text where a number belongs, a null, and a row that is no
    // object at all.
    table[0]["R"] = "255";
    table[0]["G"] = nullptr;
    table[1] = "not a record";
    writeWholeFile(dir.file("res/Ball.json"), table.dump());

    ProgramRun r;
    {
        // The inner scope ends before the assertions, so the old folder is back before one of them
        // can return from the test.
        InFolder here(dir.path());
        r = launch.run({"--frames", "3"}, "{\"frame\": 2, \"snapshot\": \"up\"}\n");
    }
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("GAME ERROR"), std::string::npos) << r.output;
    json up = launch.snapshot("up");
    EXPECT_EQ(up["scene"]["class"], "MainScene");
    EXPECT_EQ(up["scene"]["state"]["ballColor"], json({255, 255, 255}));
}

TEST(Resilience, ShippedSettingsWithoutAKeyEndTheProgramWithStatusTwo) {
    TempDir dir;
    fs::copy(fs::path(ISORUN_SOURCE_DIR) / "res", dir.path() / "res", fs::copy_options::recursive);
    json settings = json::parse(readWholeFile(dir.file("res/settings.json")));
    // The file stays valid JSON; just the one key is gone, so the error has to come from the check
    // for keys and not from the parser.
    settings.erase("shortName");
    writeWholeFile(dir.file("res/settings.json"), settings.dump());

    ProgramRun r;
    {
        InFolder here(dir.path());
        r = runIsorun({"--headless", "--frames", "3", "--data-dir", dir.file("data")});
    }
    EXPECT_EQ(r.status, 2) << r.output;
    // The expected text stops at "(in ", so the test does not depend on what the message gives as
    // the place.
    EXPECT_NE(r.output.find("settings: \"shortName\" is missing (in "), std::string::npos)
        << r.output;
}

TEST(Resilience, AFirstSceneThatCannotBeBuiltEndsTheProgramWithStatusOne) {
    // The play scene's construction is made to fail from outside it: the log line it writes
    // when it makes the promotion client throws, once.
    TempDir dir;
    // The flag limits the failure to one throw, so later log lines get through. It also proves
    // that the line was reached: if its wording changed, the assertion on it below would fail.
    bool thrown = false;
    const int sink = engine::Log::addSink([&](engine::LogLevel, std::string_view line) {
        if (line == "create http" && !thrown) {
            thrown = true;
            throw std::runtime_error("the log cannot be written");
        }
    });
    testing::internal::CaptureStderr();
    const int status = runProgram({"--headless", "--frames", "5", "--data-dir", dir.file("data")});
    const std::string output = testing::internal::GetCapturedStderr();
    // The sink holds a reference to a local variable, so it is removed before the first assertion
    // that can return early.
    engine::Log::removeSink(sink);

    ASSERT_TRUE(thrown);
    EXPECT_EQ(status, 1) << output;
    // Both lines are required: the cause, which is the text of the thrown exception, and the
    // outcome for the program.
    EXPECT_NE(output.find("GAME ERROR: the log cannot be written"), std::string::npos) << output;
    EXPECT_NE(output.find("isorun: the first scene could not be built"), std::string::npos)
        << output;
}
