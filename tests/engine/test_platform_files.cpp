/*
 * Checks on a real disk how file names are looked up, how whole files are written and read, how
 * leftover temporary files are cleared and where the writable folder lies. The fixture hands each
 * test an empty folder of its own, and its helpers turn relative names into full paths inside it.
 * Two tests change state that the whole process shares, the current directory and an environment
 * variable; both gather their results first and put the old state back before checking them, so a
 * failed check leaves nothing changed for the next test.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/Error.h"
#include "engine/base/Log.h"
#include "engine/platform/Files.h"

namespace fs = std::filesystem;
using engine::Files;

namespace {

// The folder's name joins the process id and the test's name, so that two runs at the same time,
// or two tests in one run, don't meet in it.
class PlatformFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("isorun-files-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids come round again, so a run that was killed may have left this folder behind.
        // Tests compare the full list of names in it and need it empty.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Makes the parent folders too, so a case can name a nested path straight away. The stream is
    // a temporary: the file is flushed and closed when its statement ends, before any test reads
    // it.
    std::string put(const std::string& relative, const std::string& text) {
        const fs::path path = dir_ / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    // Only joins the names and creates nothing, so it serves for files that must be missing as
    // well.
    std::string path(const std::string& relative) const { return (dir_ / relative).string(); }
    // The names in the folder, sorted.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(dir_))
            out.push_back(entry.path().filename().string());
        // A directory iterator promises no order, and the tests compare the whole list.
        std::sort(out.begin(), out.end());
        return out;
    }

    fs::path dir_;
};

}  // namespace

// A path gets its closing slash before it is compared: "res/" equals the earlier "res", and
// "res/UI" equals "res/UI/". Five calls thus leave three entries, each at the place where it was
// first added.
TEST_F(PlatformFiles, SearchPathsKeepOrderAndIgnoreDuplicates) {
    Files files;
    files.addSearchPath("res");
    files.addSearchPath("res/UI/");
    files.addSearchPath("res/");
    files.addSearchPath("/abs/dir");
    files.addSearchPath("res/UI");
    EXPECT_EQ(files.searchPaths(), (std::vector<std::string>{"res/", "res/UI/", "/abs/dir/"}));
}

// The same name lies in two places wherever two steps of the search compete, so the path returned
// tells which step won. An empty result means not found.
TEST_F(PlatformFiles, LookupOrder) {
    put("root/res/both.txt", "res");
    put("root/res/UI/both.txt", "ui");
    put("root/res/UI/ui.txt", "ui");
    // The file "inner" is here only to make dir.txt a folder.
    put("root/res/UI/dir.txt/inner", "a directory, not a file");
    put("root/res/UI2/dir.txt", "ui2");
    put("root/res/shadowed.txt", "res");
    put("data/shadowed.txt", "data");
    put("data/saved.txt", "data");
    put("root/top.txt", "root");
    put("root/saved.txt", "root");
    put("abs/absolute.txt", "abs");

    Files files;
    files.setResourceRoot(path("root"));
    files.addSearchPath("res");
    files.addSearchPath("res/UI");
    files.addSearchPath("res/UI2");
    // An absolute search path is used as it is: "abs" lies beside "root", not under it.
    files.addSearchPath(path("abs"));
    files.setWritablePath(path("data"));

    struct Case {
        const char* name;
        std::string expected;
    };
    const Case cases[] = {
        {"both.txt", path("root/res/both.txt")},  // the first search path wins
        {"ui.txt", path("root/res/UI/ui.txt")},
        {"dir.txt", path("root/res/UI2/dir.txt")},  // a directory of that name is skipped
        {"absolute.txt", path("abs/absolute.txt")},
        {"shadowed.txt", path("root/res/shadowed.txt")},  // search paths before the writable dir
        {"saved.txt", path("data/saved.txt")},            // the writable dir before the root
        {"top.txt", path("root/top.txt")},
        {"missing.txt", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(files.fullPathForFilename(c.name), c.expected);
        EXPECT_EQ(files.isFileExist(c.name), !c.expected.empty());
    }
    // A full path skips the search, but the file must still exist.
    EXPECT_EQ(files.fullPathForFilename(path("root/top.txt")), path("root/top.txt"));
    EXPECT_EQ(files.fullPathForFilename(path("root/nothing.txt")), "");
}

TEST_F(PlatformFiles, RelativePathsUseTheCurrentDirectoryWithoutRoot) {
    put("cwd/res/a.txt", "a");
    // Full path of the old directory, needed to get back; the tests that follow in this process
    // share the current directory.
    const fs::path old = fs::current_path();
    fs::current_path(dir_ / "cwd");
    Files files;
    files.addSearchPath("res");
    const std::string found = files.fullPathForFilename("a.txt");
    const auto text = files.readText("a.txt");
    fs::current_path(old);
    EXPECT_EQ(fs::path(found), dir_ / "cwd/res/a.txt");
    EXPECT_EQ(text, "a");
}

TEST_F(PlatformFiles, WriteAndReadBackWholeFiles) {
    Files files;
    files.addSearchPath(dir_.string());
    // Zero bytes, one of them last, a newline and 0xff: a writer or reader that treats the data as
    // text or stops at a zero would change them.
    const std::vector<std::uint8_t> bytes{0x89, 'P', 0, 0xff, '\n', 0};
    // Writing takes a full path, while reading below goes through the search path added above.
    ASSERT_TRUE(files.writeBytes(path("blob.bin"), bytes));
    EXPECT_EQ(files.readBytes("blob.bin"), bytes);

    ASSERT_TRUE(files.writeText(path("note.txt"), "old"));
    ASSERT_TRUE(files.writeText(path("note.txt"), "new text"));
    EXPECT_EQ(files.readText("note.txt"), "new text");
    EXPECT_EQ(names(), (std::vector<std::string>{"blob.bin", "note.txt"}));  // no temporaries

    // A missing file is told apart from an empty one by nullopt.
    EXPECT_EQ(files.readText("missing.txt"), std::nullopt);
    EXPECT_EQ(files.readBytes("missing.txt"), std::nullopt);
}

TEST_F(PlatformFiles, FailedWriteIsLoggedAndKeepsNothingBehind) {
    engine::LogCapture log;
    Files files;
    EXPECT_FALSE(files.writeText(path("no/such/dir/file.txt"), "x"));
    ASSERT_EQ(log.texts(engine::LogLevel::Error).size(), 1u);
    EXPECT_TRUE(log.contains("no/such/dir/file.txt"));

    // A directory in the way: the old content stays and the temporary file is removed.
    fs::create_directories(path("taken"));
    EXPECT_FALSE(files.writeText(path("taken"), "x"));
    EXPECT_TRUE(fs::is_directory(path("taken")));
    EXPECT_EQ(names(), std::vector<std::string>{"taken"});
}

// Only the temporaries of processes that no longer run are removed: a live one may be writing.
TEST_F(PlatformFiles, StaleTemporariesOfDeadWritersAreRemoved) {
    // Gives a process id that was real and is now surely ended. The waitpid below matters: until
    // the parent collects it, an ended child still counts as an existing process.
    const pid_t dead = fork();
    ASSERT_GE(dead, 0);
    // _exit leaves without running the exit handlers and buffers copied from the test program.
    if (dead == 0) _exit(0);
    ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
    const std::string deadPid = std::to_string(dead);
    struct Case {
        std::string name;
        bool removed;
    };
    // A removable name is the store's own name, ".tmp.", the id of a dead process, a dot and a
    // number, with nothing after it. The first two rows fit, which gives the count of 2 below;
    // each other row breaks one part of the rule.
    const Case cases[] = {
        {"store.json.tmp." + deadPid + ".0", true},
        {"store.json.tmp." + deadPid + ".17", true},
        {"store.json.tmp." + std::to_string(getpid()) + ".0", false},  // this process
        {"store.json.tmp.1.0", false},                                 // a process that runs
        {"store.json.tmp." + deadPid, false},
        {"store.json.tmp." + deadPid + ".x", false},
        {"store.json.tmp." + deadPid + ".1.2", false},
        {"store.json.tmp.", false},
        {"other.json.tmp." + deadPid + ".0", false},
        {"store.json", false},
    };
    for (const auto& c : cases) put(c.name, "x");
    EXPECT_EQ(Files::removeStaleTemporaries(path("store.json")), 2);
    for (const auto& c : cases) EXPECT_EQ(fs::exists(path(c.name)), !c.removed) << c.name;
}

TEST_F(PlatformFiles, WritablePathIsMadeWhenAskedFor) {
    Files files;
    files.setWritablePath(path("data/deep"));
    // Setting the path makes nothing; the folder and its parent appear with the first
    // writablePath() call.
    EXPECT_FALSE(fs::exists(path("data/deep")));
    EXPECT_EQ(files.writablePath(), path("data/deep") + "/");
    EXPECT_TRUE(fs::is_directory(path("data/deep")));
}

TEST_F(PlatformFiles, DefaultWritablePathIsPerUserAndNamedByTheApp) {
    const char* old = std::getenv("XDG_DATA_HOME");
    // A copy, since setenv may invalidate the text that getenv returned. Afterwards the old
    // pointer only tells whether the variable was set at all, so an unset one is unset again and
    // not left empty.
    const std::string saved = old ? old : "";
    // Points the per-user data folder into the test's own, so the user's real one isn't touched.
    setenv("XDG_DATA_HOME", path("xdg").c_str(), 1);
    const std::string writable = Files::defaultWritablePath("some-app");
    if (old) {
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
    // rfind from position 0 tests for a prefix: the folder must lie under the one just set.
    EXPECT_EQ(writable.rfind(path("xdg"), 0), 0u) << writable;
    EXPECT_NE(writable.find("some-app"), std::string::npos);
    EXPECT_EQ(writable.back(), '/');
    EXPECT_TRUE(fs::is_directory(writable));
    // The engine knows no folder of its own: one must be named.
    EXPECT_THROW(Files().writablePath(), engine::Error);
}
