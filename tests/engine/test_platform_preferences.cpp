#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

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

    void putFile(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path dir_;
    std::string file_;
};

}  // namespace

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
        prefs.setInteger("coinCount", 43);  // overwrites
    }
    Preferences again(file_);
    EXPECT_EQ(again.getInteger("coinCount"), 43);
    EXPECT_EQ(again.getInteger("interstitialTime"), -7);
    EXPECT_FALSE(again.getBool("goods3", true));
    EXPECT_EQ(again.getString("curDate"), R"({"day": 5})");
    EXPECT_TRUE(again.has("goods3"));
    EXPECT_EQ(again.snapshot(), (json{{"coinCount", 43},
                                      {"interstitialTime", -7},
                                      {"goods3", false},
                                      {"curDate", R"({"day": 5})"}}));
    EXPECT_FALSE(fs::exists(file_ + ".tmp"));
}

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

TEST_F(PlatformPreferences, DamagedFileIsKeptAsideOnce) {
    for (const std::string damaged : {"{\"coinCount\": 3", "[1, 2]", "", "42", "\"text\""}) {
        SCOPED_TRACE(damaged);
        fs::remove(file_ + ".damaged");
        putFile(file_, damaged);
        LogCapture log;
        {
            Preferences prefs(file_);
            const auto errors = log.texts(LogLevel::Error);
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_NE(errors[0].find(file_), std::string::npos) << errors[0];
            EXPECT_NE(errors[0].find("kept it aside"), std::string::npos) << errors[0];
            EXPECT_EQ(readFile(file_ + ".damaged"), damaged);
            EXPECT_FALSE(fs::exists(file_));
            EXPECT_EQ(prefs.snapshot(), json::object());
            EXPECT_EQ(prefs.getInteger("coinCount"), 0);

            prefs.setInteger("coinCount", 1);
        }
        EXPECT_EQ(json::parse(readFile(file_)), (json{{"coinCount", 1}}));
        Preferences again(file_);
        EXPECT_EQ(again.getInteger("coinCount"), 1);
        EXPECT_EQ(log.texts(LogLevel::Error).size(), 1u);
    }
}

TEST_F(PlatformPreferences, FailedWriteKeepsTheValueInMemory) {
    Preferences prefs((dir_ / "gone" / "preferences.json").string());
    LogCapture log;
    prefs.setInteger("coinCount", 9);
    EXPECT_EQ(log.texts(LogLevel::Error).size(), 1u);
    EXPECT_TRUE(log.contains("coinCount"));
    EXPECT_EQ(prefs.getInteger("coinCount"), 9);
}

// A process killed in the middle of writing leaves a store that parses and holds, for every
// key, a value that was written at some point: never a torn or empty file.
TEST_F(PlatformPreferences, SurvivesBeingKilledWhileWriting) {
    {
        Preferences seed(file_);
        seed.setInteger("counter", 0);
        seed.setString("text", "v0");
    }
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delayMicros(2000, 40000);
    int last = 0;
    for (int round = 0; round < 6; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            engine::Log::setEcho(false);
            Preferences prefs(file_);
            // A long pad makes each write take long enough to be cut in the middle.
            const std::string pad(4096, 'x');
            const int start = prefs.getInteger("counter");
            // Bring the text up to the counter first: the last run may have died between them.
            prefs.setString("text", textOf(start));
            for (int i = start + 1;; ++i) {
                prefs.setInteger("counter", i);
                prefs.setString("text", textOf(i));
                prefs.setString("pad", pad + std::to_string(i));
            }
        }
        usleep(static_cast<useconds_t>(delayMicros(random)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        const json stored = json::parse(readFile(file_), nullptr, false);
        ASSERT_TRUE(stored.is_object()) << "round " << round << ": " << readFile(file_);
        ASSERT_TRUE(stored.contains("counter") && stored.at("counter").is_number_integer());
        const int counter = stored.at("counter").get<int>();
        EXPECT_GE(counter, last);
        const std::string text = stored.value("text", std::string());
        EXPECT_TRUE(text == textOf(counter) || text == textOf(counter - 1))
            << "counter " << counter << ", text " << text;
        last = counter;
    }
    EXPECT_GT(last, 0);
    EXPECT_FALSE(fs::exists(file_ + ".damaged"));
}
