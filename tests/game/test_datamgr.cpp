// The data tables: what a fresh loader loads and logs, deep copies, and broken files.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/data/DataMgr.h"
#include "engine/base/Log.h"
#include "support/GameFixture.h"
#include "support/RunProgram.h"

namespace fs = std::filesystem;
using engine::LogLevel;

namespace {

// A launch whose resources are a folder of the test's own, filled from the real tables.
struct Tables {
    GameWorld world;
    TempDir root;
    Tables() {
        fs::create_directories(root.path() / "res");
        for (const char* name : {"shop", "Resurrection", "Scene", "Gashapon", "Ball"})
            fs::copy_file(fs::path(ISORUN_SOURCE_DIR) / "res" / (std::string(name) + ".json"),
                          root.path() / "res" / (std::string(name) + ".json"));
        world.files.setResourceRoot(root.path().string());
        world.files.addSearchPath("res/");
        world.makeApp();
    }
    std::string path(const std::string& name) const {
        return (root.path() / "res" / (name + ".json")).string();
    }
};

}  // namespace

TEST(DataMgr, AFreshLoaderLoadsAllFiveInOrder) {
    Tables t;
    engine::LogCapture log;
    DataMgr data;
    auto infos = log.texts(LogLevel::Info);
    ASSERT_EQ(infos.size(), 5u);
    const char* order[] = {"shop", "Resurrection", "Scene", "Gashapon", "Ball"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(infos[i], t.path(order[i]) + " loaded.");
    EXPECT_TRUE(log.texts(LogLevel::Error).empty());
    EXPECT_EQ(data.tbDatas.size(), 5u);

    // The shipped Ball table: 24 records or more, each ID its own position.
    const auto& ball = data.tbDatas.at(DataMgr::BALL);
    ASSERT_GE(ball.size(), 24u);
    for (std::size_t i = 0; i < ball.size(); ++i) EXPECT_EQ(ball[i]["ID"], i + 1);
    EXPECT_EQ(ball[0]["Price"], 0);
    for (std::size_t i = 2; i < 24; ++i) EXPECT_GT(ball[i]["Price"], ball[i - 1]["Price"]);
}

TEST(DataMgr, AMissingTableLogsAndTheOthersLoad) {
    Tables t;
    fs::remove(t.path("shop"));
    engine::LogCapture log;
    DataMgr data;
    auto errors = log.texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "shop.json not found!");
    EXPECT_EQ(log.texts(LogLevel::Info).size(), 4u);
    EXPECT_FALSE(data.tbDatas.contains("shop"));
    EXPECT_EQ(data.tbDatas.size(), 4u);
}

TEST(DataMgr, CopiesAreDeep) {
    Tables t;
    DataMgr data;
    auto copy = data.getTable(DataMgr::BALL);
    ASSERT_TRUE(copy);
    int price = (*copy)[4]["Price"];
    (*copy)[4]["Price"] = price + 1000;
    EXPECT_EQ(data.tbDatas.at(DataMgr::BALL)[4]["Price"], price);
    EXPECT_EQ((*data.getTable(DataMgr::BALL))[4]["Price"], price);
}

TEST(DataMgr, InvalidJsonLogsOnlyItsInfoLineAndIsTriedAgain) {
    Tables t;
    writeWholeFile(t.path("Scene"), "[{\"id\": 1,");
    engine::LogCapture log;
    DataMgr data;
    EXPECT_FALSE(data.tbDatas.contains("Scene"));
    EXPECT_TRUE(log.texts(LogLevel::Error).empty());
    log.clear();
    EXPECT_FALSE(data.getTable(DataMgr::SCENE));
    EXPECT_EQ(log.texts(LogLevel::Info), (std::vector<std::string>{t.path("Scene") + " loaded."}));
}

TEST(DataMgr, AnEmptyFileIsAReadFailure) {
    Tables t;
    writeWholeFile(t.path("Gashapon"), "");
    engine::LogCapture log;
    DataMgr data;
    EXPECT_EQ(log.texts(LogLevel::Error),
              (std::vector<std::string>{t.path("Gashapon") + " read failed!"}));
    EXPECT_FALSE(data.tbDatas.contains("Gashapon"));
}
