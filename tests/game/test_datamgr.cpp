// The data tables: what a fresh loader loads and logs, deep copies, and broken files.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/data/DataMgr.h"
#include "app/scenes/MainScene.h"
#include "app/scenes/ShopLayer.h"
#include "app/scenes/TitleLayer.h"
#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"
#include "support/GameFixture.h"
#include "support/RunProgram.h"

namespace fs = std::filesystem;
using engine::LogLevel;

namespace {

// A launch whose resources are a folder of the test's own, filled from the real tables.
struct Tables {
    GameWorld world;
    TempDir root;
    // The tables are copied so that a test can delete or overwrite one without touching the
    // repository. Tests do so before they construct their own DataMgr, because its constructor is
    // what reads the files.
    Tables() {
        fs::create_directories(root.path() / "res");
        for (const char* name : {"shop", "Resurrection", "Scene", "Gashapon", "Ball"})
            fs::copy_file(fs::path(ISORUN_SOURCE_DIR) / "res" / (std::string(name) + ".json"),
                          root.path() / "res" / (std::string(name) + ".json"));
        // The root has to point at the temporary folder for the relative search path res/ to find
        // the copies.
        world.files.setResourceRoot(root.path().string());
        world.files.addSearchPath("res/");
        world.makeApp();
    }
    // Gives the full path in the form the loader logs it, so tests can compare whole messages.
    std::string path(const std::string& name) const {
        return (root.path() / "res" / (name + ".json")).string();
    }
};

// A launch with the repository's resources, but a Ball table of the test's own found first.
struct OwnBallTable {
    GameWorld world;
    explicit OwnBallTable(const std::string& ballJson) {
        fs::create_directories(world.dir.path() / "tables");
        writeWholeFile((world.dir.path() / "tables" / "Ball.json").string(), ballJson);
        // Added ahead of res/, so this Ball.json hides the shipped one, while the other tables and
        // the images still come from the repository.
        world.files.addSearchPath((world.dir.path() / "tables").string());
        for (const char* p : {"res/", "res/UI/", "res/UI2/"}) world.files.addSearchPath(p);
        world.makeApp();
    }
};

}  // namespace

TEST(DataMgr, AFreshLoaderLoadsAllFiveInOrder) {
    Tables t;
    // Starts after the app is made, so only the lines of the DataMgr built next are counted.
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
    // IDs count from 1 and positions from 0, so the record at index 0 has ID 1.
    for (std::size_t i = 0; i < ball.size(); ++i) EXPECT_EQ(ball[i]["ID"], i + 1);
    EXPECT_EQ(ball[0]["Price"], 0);
    // Prices must rise strictly from the second ball to the 24th. The loop starts by comparing
    // index 2 with index 1, so the step up from the free first ball is not checked, nor are
    // records past the 24th.
    for (std::size_t i = 2; i < 24; ++i) EXPECT_GT(ball[i]["Price"], ball[i - 1]["Price"]);
}

TEST(DataMgr, AMissingTableLogsAndTheOthersLoad) {
    Tables t;
    fs::remove(t.path("shop"));
    engine::LogCapture log;
    DataMgr data;
    auto errors = log.texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    // The message has the bare file name, unlike the others, which give the full path: the search
    // found no path to report.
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
    // The price is read before the change and raised by 1000 in the copy only. Both the stored
    // table and a second copy must still show the old price.
    int price = (*copy)[4]["Price"];
    (*copy)[4]["Price"] = price + 1000;
    EXPECT_EQ(data.tbDatas.at(DataMgr::BALL)[4]["Price"], price);
    EXPECT_EQ((*data.getTable(DataMgr::BALL))[4]["Price"], price);
}

TEST(DataMgr, InvalidJsonLogsOnlyItsInfoLineAndIsTriedAgain) {
    Tables t;
    // The array is cut off in the middle, so the file reads well but does not parse.
    writeWholeFile(t.path("Scene"), "[{\"id\": 1,");
    engine::LogCapture log;
    DataMgr data;
    EXPECT_FALSE(data.tbDatas.contains("Scene"));
    EXPECT_TRUE(log.texts(LogLevel::Error).empty());
    // Drops the lines from construction, so the one checked below comes from getTable alone.
    log.clear();
    // A table that failed to parse is not stored, so asking for it reads the file again. The
    // "loaded." line tells only that the file was read, which is why it appears although no table
    // results.
    EXPECT_FALSE(data.getTable(DataMgr::SCENE));
    EXPECT_EQ(log.texts(LogLevel::Info), (std::vector<std::string>{t.path("Scene") + " loaded."}));
}

TEST(DataMgr, AnEmptyFileIsAReadFailure) {
    Tables t;
    // The file exists, so this is not the "not found!" case; having no content counts as a failed
    // read and, unlike broken JSON, logs an error.
    writeWholeFile(t.path("Gashapon"), "");
    engine::LogCapture log;
    DataMgr data;
    EXPECT_EQ(log.texts(LogLevel::Error),
              (std::vector<std::string>{t.path("Gashapon") + " read failed!"}));
    EXPECT_FALSE(data.tbDatas.contains("Gashapon"));
}

TEST(DataMgr, ATableNestedTooDeeplyIsNotLoaded) {
    struct Case {
        int depth;
        bool loads;
    };
    // Both texts are valid JSON: depth 2 would be [[]]. The loader's limit lies somewhere between
    // 8 and 100000, and going over it must end in a missing table, not in a crash or an error
    // line.
    for (Case c : {Case{8, true}, Case{100000, false}}) {
        Tables t;
        writeWholeFile(t.path("Scene"), std::string(c.depth, '[') + std::string(c.depth, ']'));
        engine::LogCapture log;
        DataMgr data;
        EXPECT_EQ(data.tbDatas.contains("Scene"), c.loads) << c.depth;
        EXPECT_EQ(data.getTable(DataMgr::SCENE).has_value(), c.loads) << c.depth;
        EXPECT_TRUE(log.texts(LogLevel::Error).empty()) << c.depth;
    }
}

TEST(DataMgr, FieldsAreReadByTheirType) {
    struct Case {
        const char* record;
        // Empty means the field was refused; nothing is converted, rounded or clamped to make it
        // fit.
        std::optional<int> price;  // read as a Price of 0 or more
        bool colour;               // R, G and B all readable
    };
    // The limits come in pairs: 2147483647 fits an int and 2147483648 does not; 255 is a valid
    // channel and 256 is not. Some large values would look valid if cut to 32 bits: 4294967297
    // would become 1. The last rows are not objects at all and must give an empty result without
    // throwing.
    const Case cases[] = {
        {R"({"Price": 20, "R": 1, "G": 2, "B": 3})", 20, true},
        {R"({"Price": 0, "R": 0, "G": 255, "B": 0})", 0, true},
        {R"({"Price": 2147483647, "R": 0, "G": 0, "B": 0})", 2147483647, true},
        {R"({"Price": "20", "R": "1", "G": 2, "B": 3})", std::nullopt, false},
        {R"({"Price": null, "R": null, "G": 2, "B": 3})", std::nullopt, false},
        {R"({"Price": 20.5, "R": 1.5, "G": 2, "B": 3})", std::nullopt, false},
        {R"({"Price": -1, "R": -1, "G": 2, "B": 3})", std::nullopt, false},
        {R"({"Price": 2147483648, "R": 256, "G": 2, "B": 3})", std::nullopt, false},
        {R"({"Price": 18446744073709551615, "R": 1, "G": 2, "B": 4294967297})", std::nullopt,
         false},
        {R"({"Price": 1e30, "R": 1e30, "G": 2, "B": 3})", std::nullopt, false},
        {R"({"Price": [20], "R": {"v": 1}, "G": true, "B": 3})", std::nullopt, false},
        {R"({"G": 2, "B": 3})", std::nullopt, false},
        {R"([20, 1, 2, 3])", std::nullopt, false},
        {R"("Price")", std::nullopt, false},
        {R"(null)", std::nullopt, false},
    };
    for (const Case& c : cases) {
        const auto record = nlohmann::json::parse(c.record);
        EXPECT_EQ(DataMgr::intField(record, "Price", 0), c.price) << c.record;
        // One bad channel makes the whole colour unreadable; there is no partly read colour.
        EXPECT_EQ(DataMgr::colourField(record).has_value(), c.colour) << c.record;
    }
    EXPECT_EQ(DataMgr::colourField(nlohmann::json::parse(cases[0].record)),
              engine::Color3B(1, 2, 3));
    // Without the third argument there is no lower bound, so a negative number is accepted.
    EXPECT_EQ(DataMgr::intField(nlohmann::json::parse(R"({"ID": -7})"), "ID"), -7);
}

TEST(DataMgr, ABallThatCannotBeReadIsWhiteAndTheSceneIsBuilt) {
    // Each record breaks its colour in one way; the last one is whole.
    const std::string table = R"([
      {"ID": 1, "Price": 0, "R": "12", "G": 0, "B": 0},
      {"ID": 2, "Price": 10, "R": null, "G": 0, "B": 0},
      {"ID": 3, "Price": 10, "R": 12.5, "G": 0, "B": 0},
      {"ID": 4, "Price": 10, "R": 0, "G": -1, "B": 0},
      {"ID": 5, "Price": 10, "R": 0, "G": 0, "B": 256},
      {"ID": 6, "Price": 10, "R": 100000000000000000000, "G": 0, "B": 0},
      {"ID": 7, "Price": 10, "G": 0, "B": 0},
      [7, 0, 0],
      "red",
      {"ID": 10, "Price": 10, "R": 1, "G": 2, "B": 3}
    ])";
    const engine::Color3B white(255, 255, 255);
    // The selected item counts from 1, so n = 8 and 9 pick the records that are an array and a
    // string, and n = 10 picks the whole one.
    for (int n = 1; n <= 10; ++n) {
        OwnBallTable t(table);
        // Set before the scene is constructed, since the ball's colour is settled during
        // construction.
        t.world.prefs->setInteger("itemSelect", n);
        app->_coutinue = true;  // no title overlay: the ball alone
        std::shared_ptr<MainScene> scene;
        ASSERT_NO_THROW(scene = std::make_shared<MainScene>()) << n;
        EXPECT_EQ(scene->ballColor, n == 10 ? engine::Color3B(1, 2, 3) : white) << n;
        // The sprite must carry the same colour as the scene's field, fallback included.
        EXPECT_EQ(scene->_ball->color(), scene->ballColor) << n;
    }
    // A table that is not an array has no records: white, and the shop under the title
    // overlay is built without cells.
    for (const char* notAList : {R"({"1": {"R": 1, "G": 2, "B": 3}})", R"("Ball")", "7"}) {
        OwnBallTable t(notAList);
        std::shared_ptr<MainScene> scene;
        ASSERT_NO_THROW(scene = std::make_shared<MainScene>()) << notAList;
        EXPECT_EQ(scene->ballColor, white) << notAList;
        // _coutinue keeps its launch value of false in this loop, so the title overlay exists and
        // its shop can be inspected.
        auto* title = dynamic_cast<TitleLayer*>(scene->titleLayer.get());
        ASSERT_NE(title, nullptr);
        EXPECT_TRUE(title->shopLayer->arr_goods.empty());
    }
}
