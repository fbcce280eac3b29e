/*
 * Checks a store of named values that lives in memory and is saved as one JSON file. A set changes
 * memory only; commit hands the current state over for writing without waiting for the disk, and
 * waitUntilWritten returns once the pending values, committed or not, have been tried on disk.
 * Destroying a store or assigning another to it also writes what is pending. The later tests
 * damage the file, block its folder, kill the writer and let two processes save at once: the file
 * must stay whole, and the values in memory must outlive a failed write.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/Preferences.h"

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogLevel;
using engine::Preferences;
using nlohmann::json;

namespace {

// "v<n>", the text the writer stores beside counter n. Appended, since GCC 12 warns falsely on
// "v" + std::to_string(n).
std::string textOf(int n) {
    std::string out(1, 'v');
    out += std::to_string(n);
    return out;
}

// SetUp names the store's file but doesn't create it, so a test begins as on a first start unless
// it puts a file there.
class PlatformPreferences : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("isorun-prefs-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = (dir_ / "preferences.json").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The stream closes at the end of its statement, so a store opened next sees the whole text.
    void putFile(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        // Takes every byte to the end of the file. A missing file reads as empty text, which then
        // fails to parse in the tests that expect JSON.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The names in the folder, sorted.
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(dir_))
            out.push_back(entry.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    fs::path dir_;
    std::string file_;
};

}  // namespace

// A missing file is the normal first start, so nothing is logged, in contrast to a damaged one.
// Without a given default, an integer reads as 0 and a bool as false.
TEST_F(PlatformPreferences, MissingFileReadsAsDefaults) {
    LogCapture log;
    Preferences prefs(file_);
    EXPECT_EQ(prefs.getInteger("coinCount"), 0);
    EXPECT_EQ(prefs.getInteger("itemSelect", 1), 1);
    EXPECT_TRUE(prefs.getBool("ISPLAYINGMUSIC", true));
    EXPECT_FALSE(prefs.getBool("isPingFen"));
    EXPECT_EQ(prefs.getString("curDate", "{}"), "{}");
    EXPECT_FALSE(prefs.has("coinCount"));
    EXPECT_EQ(prefs.snapshot(), json::object());
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(fs::exists(file_));  // reading creates nothing
}

TEST_F(PlatformPreferences, ValuesPersistAcrossReopening) {
    {
        Preferences prefs(file_);
        prefs.setInteger("coinCount", 42);
        prefs.setInteger("interstitialTime", -7);
        prefs.setBool("goods3", false);
        prefs.setString("curDate", R"({"day": 5})");
        // No commit follows: the end of the block destroys the store, and that alone must save the
        // values.
        prefs.setInteger("coinCount", 43);  // overwrites
    }
    Preferences again(file_);
    EXPECT_EQ(again.getInteger("coinCount"), 43);
    EXPECT_EQ(again.getInteger("interstitialTime"), -7);
    // The default is the opposite of the stored value, so a key that got lost would show.
    EXPECT_FALSE(again.getBool("goods3", true));
    EXPECT_EQ(again.getString("curDate"), R"({"day": 5})");
    EXPECT_TRUE(again.has("goods3"));
    EXPECT_EQ(again.snapshot(), (json{{"coinCount", 43},
                                      {"interstitialTime", -7},
                                      {"goods3", false},
                                      {"curDate", R"({"day": 5})"}}));
    EXPECT_EQ(names(), std::vector<std::string>{"preferences.json"});  // no temporary left
}

TEST_F(PlatformPreferences, SetsReachTheDiskWithTheFrameCommitNewestLast) {
    Preferences prefs(file_);
    prefs.setInteger("coinCount", 1);
    prefs.setBool("goods3", true);
    EXPECT_FALSE(fs::exists(file_));  // the set itself does no disk work
    prefs.commit();
    // commit returns before the file is there, so the test has to wait before it reads.
    prefs.waitUntilWritten();
    // The whole store is one line with its keys in sorted order, the order in which a json object
    // holds them.
    EXPECT_EQ(readFile(file_), "{\"coinCount\":1,\"goods3\":true}\n");  // compact

    // Frames faster than the disk: older texts are dropped, the newest lands.
    for (int frame = 0; frame < 300; ++frame) {
        prefs.setInteger("coinCount", frame);
        prefs.commit();
    }
    prefs.waitUntilWritten();
    // 299 is the last of the frames 0 to 299. goods3 was not set again, but each text holds the
    // whole store, so skipping older ones loses no key.
    EXPECT_EQ(json::parse(readFile(file_)), (json{{"coinCount", 299}, {"goods3", true}}));
    EXPECT_EQ(names(), std::vector<std::string>{"preferences.json"});
}

// A store replaced by another still writes what it had pending, and only into its own file.
TEST_F(PlatformPreferences, ReplacingAStoreWritesWhatTheOldOneHadPending) {
    const std::string other = (dir_ / "other.json").string();
    Preferences prefs(file_);
    prefs.setInteger("coinCount", 5);
    // The old store's value must be on disk when the assignment returns, as the next line reads
    // the file without waiting. The new store finds no file of its own and starts empty.
    prefs = Preferences(other);
    EXPECT_EQ(json::parse(readFile(file_)), (json{{"coinCount", 5}}));
    EXPECT_FALSE(prefs.has("coinCount"));
    prefs.setInteger("itemSelect", 2);
    prefs.waitUntilWritten();
    EXPECT_EQ(json::parse(readFile(other)), (json{{"itemSelect", 2}}));
    EXPECT_EQ(json::parse(readFile(file_)), (json{{"coinCount", 5}}));
}

// A value of another type is never converted: the text "7" doesn't read as 7, nor true as 1, nor
// 2.5 as a rounded number. 9999999999 is a whole number but lies above 2147483647, the largest
// 32-bit int, so it gives the default too, as does its negative.
TEST_F(PlatformPreferences, WrongStoredTypeGivesTheDefault) {
    putFile(file_, R"({"int": 5, "bool": true, "text": "7", "real": 2.5, "big": 9999999999,
                       "negbig": -9999999999, "null": null, "list": [1]})");
    Preferences prefs(file_);
    EXPECT_EQ(prefs.getInteger("int", -1), 5);
    for (const char* key : {"bool", "text", "real", "big", "negbig", "null", "list"}) {
        EXPECT_EQ(prefs.getInteger(key, -1), -1) << key;
    }
    EXPECT_TRUE(prefs.getBool("bool"));
    for (const char* key : {"int", "text", "null"}) {
        EXPECT_TRUE(prefs.getBool(key, true)) << key;
    }
    EXPECT_EQ(prefs.getString("text"), "7");
    for (const char* key : {"int", "bool", "null"}) {
        EXPECT_EQ(prefs.getString(key, "def"), "def") << key;
    }
}

// Each damaged store is kept under a name of its own; none replaces one kept before it.
TEST_F(PlatformPreferences, DamagedFileIsKeptAsideOnce) {
    // Well-formed JSON, but nested 100000 deep. An array is no valid store in any case; what
    // counts here is that such depth is reported like other damage and doesn't exhaust the stack.
    const std::string tooDeep = std::string(100000, '[') + std::string(100000, ']');
    // An object cut short, four texts that hold no object, and the deep one. Valid JSON isn't
    // enough: the top level must be an object.
    const std::string damagedTexts[] = {"{\"coinCount\": 3", "[1, 2]", "", "42",
                                        "\"text\"",          tooDeep};
    for (std::size_t n = 0; n < std::size(damagedTexts); ++n) {
        const std::string& damaged = damagedTexts[n];
        // Cut to 20 characters, since the last text is 200000 long.
        SCOPED_TRACE(damaged.substr(0, 20));
        // The first copy ends in ".damaged" and later ones add a number: n = 1 gives ".damaged.1",
        // n = 5 gives ".damaged.5".
        const std::string aside = file_ + ".damaged" + (n ? "." + std::to_string(n) : "");
        putFile(file_, damaged);
        LogCapture log;
        {
            Preferences prefs(file_);
            const auto errors = log.texts(LogLevel::Error);
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_NE(errors[0].find(file_), std::string::npos) << errors[0];
            // The blank at the end makes the match exact: without it, ".damaged" would also be
            // found in ".damaged.1".
            EXPECT_NE(errors[0].find("kept it aside as " + aside + " "), std::string::npos)
                << errors[0];
            EXPECT_EQ(readFile(aside), damaged);
            // The damaged file is moved, not copied, so its name is free before the first save.
            EXPECT_FALSE(fs::exists(file_));
            EXPECT_EQ(prefs.snapshot(), json::object());
            EXPECT_EQ(prefs.getInteger("coinCount"), 0);

            prefs.setInteger("coinCount", 1);
        }
        EXPECT_EQ(readFile(file_), "{\"coinCount\":1}\n");
        Preferences again(file_);
        EXPECT_EQ(again.getInteger("coinCount"), 1);
        // The capture has been running since before the first opening, so the count of 1 also
        // shows that the save and the second opening logged no error.
        EXPECT_EQ(log.texts(LogLevel::Error).size(), 1u);
    }
    // A second pass after all the rounds: a later round must not have written over an earlier
    // copy.
    for (std::size_t n = 0; n < std::size(damagedTexts); ++n) {
        const std::string aside = file_ + ".damaged" + (n ? "." + std::to_string(n) : "");
        EXPECT_EQ(readFile(aside), damagedTexts[n]) << aside;
    }
}

// A write that fails is logged once for its kind of failure, not every frame; the values stay
// in memory and reach the disk with the first write that works again.
TEST_F(PlatformPreferences, FailedWritesAreLoggedOnceAndKeepTheValues) {
    // Not created yet, so each write into it fails until the test makes it.
    const fs::path folder = dir_ / "gone";
    Preferences prefs((folder / "preferences.json").string());
    LogCapture log;
    prefs.setInteger("coinCount", 9);
    prefs.waitUntilWritten();
    ASSERT_EQ(log.texts(LogLevel::Error).size(), 1u);
    // The error names the keys that didn't reach the disk.
    EXPECT_TRUE(log.contains("\"coinCount\""));
    EXPECT_EQ(prefs.getInteger("coinCount"), 9);
    for (int frame = 0; frame < 20; ++frame) {
        prefs.setInteger("score", frame);
        prefs.commit();
    }
    prefs.waitUntilWritten();
    // Twenty more frames failed in the same way and added no error.
    EXPECT_EQ(log.texts(LogLevel::Error).size(), 1u);

    fs::create_directories(folder);
    prefs.setBool("goods3", true);
    prefs.waitUntilWritten();
    // Each value set during the failures is there, with 19 as the score of the last frame.
    EXPECT_EQ(json::parse(readFile((folder / "preferences.json").string())),
              (json{{"coinCount", 9}, {"score", 19}, {"goods3", true}}));
    EXPECT_EQ(log.texts(LogLevel::Error).size(), 1u);

    // Failing again after a success is news again.
    fs::remove_all(folder);
    // coinCount is now the only unsaved key, as the good write above settled the others, so the
    // new error must name it alone.
    prefs.setInteger("coinCount", 10);
    prefs.waitUntilWritten();
    const auto errors = log.texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[1].find("\"coinCount\""), std::string::npos) << errors[1];
    EXPECT_EQ(errors[1].find("\"score\""), std::string::npos) << errors[1];  // saved before
}

// A directory where the store should be: reported, and the game plays on in memory.
TEST_F(PlatformPreferences, DirectoryInPlaceOfTheStore) {
    // The inner folder gives the test something to find afterwards: a store that removed the
    // directory and made a new one would lose it.
    fs::create_directories(dir_ / "preferences.json" / "inside");
    LogCapture log;
    {
        Preferences prefs(file_);
        auto errors = log.texts(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(file_ + " is a directory"), std::string::npos) << errors[0];
        EXPECT_EQ(prefs.snapshot(), json::object());
        for (int frame = 0; frame < 20; ++frame) {
            prefs.setInteger("coinCount", frame);
            prefs.commit();
            EXPECT_EQ(prefs.getInteger("coinCount"), frame);
        }
        prefs.waitUntilWritten();
        errors = log.texts(LogLevel::Error);
        // One error from opening the store and one from the first failed write; the other frames
        // repeat the same failure and stay quiet.
        ASSERT_EQ(errors.size(), 2u);
        EXPECT_NE(errors[1].find("cannot replace " + file_), std::string::npos) << errors[1];
    }
    // Counted again after the block, since destroying the store may try to write once more and
    // must not log that again.
    EXPECT_EQ(log.texts(LogLevel::Error).size(), 2u);
    EXPECT_TRUE(fs::is_directory(dir_ / "preferences.json" / "inside"));
    EXPECT_EQ(names(), std::vector<std::string>{"preferences.json"});
}

// A process killed in the middle of writing leaves a store that parses and holds one frame's
// values, never a torn or empty file; the next start clears the dead writer's temporaries.
TEST_F(PlatformPreferences, SurvivesBeingKilledWhileWriting) {
    {
        // Gives the file a valid start, so that even a child killed before its first write leaves
        // something to parse, with a text that matches the counter.
        Preferences seed(file_);
        seed.setInteger("counter", 0);
        seed.setString("text", "v0");
    }
    // A fixed seed gives the same delays in each run, though where in a write the kill falls still
    // depends on the machine.
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delayMicros(2000, 40000);
    int last = 0;
    for (int round = 0; round < 6; ++round) {
        // The seeding store is already gone here, and the child opens its own: a fork copies only
        // the calling thread, so a store that does work in another thread can't be carried across.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            engine::Log::setEcho(false);
            Preferences prefs(file_);
            // A long pad makes each write take long enough to be cut in the middle.
            const std::string pad(4096, 'x');
            // Goes on from the stored counter, so the numbers rise through all the rounds. The
            // loop has no end: the child leaves it only by being killed and never reaches the
            // parent's code below.
            for (int i = prefs.getInteger("counter") + 1;; ++i) {
                prefs.setInteger("counter", i);
                prefs.setString("text", textOf(i));
                prefs.setString("pad", pad + std::to_string(i));
                prefs.commit();
            }
        }
        // Waits 2 to 40 milliseconds, so the kill falls at a different stage of the child's work
        // in each round.
        usleep(static_cast<useconds_t>(delayMicros(random)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child that had ended by itself would show as a normal exit, and the round would have
        // tested nothing.
        ASSERT_TRUE(WIFSIGNALED(status));

        // Parses without exceptions: a torn file gives a value that is no object, and the next
        // check then prints the text.
        const json stored = json::parse(readFile(file_), nullptr, false);
        ASSERT_TRUE(stored.is_object()) << "round " << round << ": " << readFile(file_);
        ASSERT_TRUE(stored.contains("counter") && stored.at("counter").is_number_integer());
        const int counter = stored.at("counter").get<int>();
        // Equal is allowed, since a child may be killed before its first write lands; a smaller
        // number would mean that a finished save was lost.
        EXPECT_GE(counter, last);
        // Set in one frame, written in one go.
        EXPECT_EQ(stored.value("text", std::string()), textOf(counter));
        last = counter;
    }
    // At least one round must have got a save through, or the checks above only ever saw the seed.
    EXPECT_GT(last, 0);
    { Preferences after(file_); }
    // Opening the store just before has to remove what the killed writers left. Each of them was
    // collected by waitpid, so their ids no longer belong to a running process.
    EXPECT_EQ(names(), std::vector<std::string>{"preferences.json"});
}

// Two games on one data folder: every save of each succeeds, and the store stays whole.
TEST_F(PlatformPreferences, TwoProcessesSavingIntoOneFolderBothSucceed) {
    constexpr int kSaves = 60;
    pid_t children[2];
    // Both children are started before either is waited for, so that their saves overlap.
    for (int k = 0; k < 2; ++k) {
        children[k] = fork();
        ASSERT_GE(children[k], 0);
        if (children[k] == 0) {
            int failures = 0;
            {
                LogCapture log;
                Preferences prefs(file_);
                for (int i = 1; i <= kSaves; ++i) {
                    prefs.setInteger("game" + std::to_string(k), i);
                    // Waiting after each set makes every value a write of its own; otherwise most
                    // of the 60 could be dropped in favour of newer ones.
                    prefs.waitUntilWritten();
                }
                // Counted inside the block, while the capture still exists.
                failures = static_cast<int>(log.texts(LogLevel::Error).size());
            }
            // _exit runs no destructors, so the block above must end first to close the store.
            // Returning instead would let the child run on through the test program.
            _exit(failures == 0 ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed";
    }
    const json stored = json::parse(readFile(file_), nullptr, false);
    ASSERT_TRUE(stored.is_object()) << readFile(file_);
    // Each process writes only what it holds, so one may replace the other's key and both totals
    // can't be expected. Whichever writes last of all does so with its own final save, so at least
    // one of the two must stand at 60.
    EXPECT_TRUE(stored.value("game0", 0) == kSaves || stored.value("game1", 0) == kSaves)
        << stored.dump();
    EXPECT_EQ(names(), std::vector<std::string>{"preferences.json"});
}
