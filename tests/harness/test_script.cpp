// The harness's script format, read in-process: each kind of step, their order, bad lines.
#include <gtest/gtest.h>

#include "harness/Script.h"

namespace {

// ADD_FAILURE records the parse error but does not stop the caller, which goes on with an empty
// list. A test that indexes the steps should therefore check the size first, as the next test
// does.
std::vector<ScriptStep> stepsOf(const std::string& text) {
    auto parsed = parseScript(text);
    if (auto* error = std::get_if<std::string>(&parsed)) {
        ADD_FAILURE() << *error;
        return {};
    }
    return std::get<std::vector<ScriptStep>>(parsed);
}

std::string scriptErrorOf(const std::string& text) {
    auto parsed = parseScript(text);
    auto* error = std::get_if<std::string>(&parsed);
    return error ? *error : "";
}

}  // namespace

TEST(HarnessScript, ReadsEachKindOfStep) {
    // The frames never go down from line to line, so sorting leaves these steps in file order and
    // each index can be matched to its line by eye.
    auto steps = stepsOf(
        "{\"frame\": 3, \"touch\": \"down\", \"x\": 320, \"y\": 500.5}\n"
        "\n"
        "{\"frame\": 4, \"snapshot\": \"after\"}\n"
        "{\"frame\": 5, \"screenshot\": \"a.png\"}\n"
        "{\"frame\": 6, \"enter\": \"TitleScene\"}\n"
        "{\"frame\": 7, \"falling\": \"Stone\", \"name\": \"s\", \"x\": 1, \"y\": 2, \"ax\": 3, "
        "\"ay\": -4}\n"
        "{\"frame\": 7, \"falling\": \"Stone\", \"name\": \"t\", \"x\": 1, \"y\": 2, \"ay\": -4}\n"
        "{\"frame\": 8, \"falling\": \"Tailing\", \"name\": \"\", \"x\": -1, \"y\": 0}\n"
        "{\"frame\": 9, \"quit\": true}\n");
    ASSERT_EQ(steps.size(), 8u);
    using Kind = ScriptStep::Kind;
    EXPECT_EQ(steps[0].kind, Kind::Touch);
    EXPECT_EQ(steps[0].phase, engine::TouchPhase::Began);
    EXPECT_EQ(steps[0].point, engine::Vec2(320, 500.5f));
    // Lines are numbered from one, as an editor shows them.
    EXPECT_EQ(steps[0].line, 1);
    EXPECT_EQ(steps[1].kind, Kind::Snapshot);
    EXPECT_EQ(steps[1].name, "after");
    EXPECT_EQ(steps[1].line, 3);  // blank lines count
    EXPECT_EQ(steps[2].kind, Kind::Screenshot);
    EXPECT_EQ(steps[3].kind, Kind::Enter);
    EXPECT_EQ(steps[3].name, "TitleScene");
    EXPECT_EQ(steps[4].kind, Kind::Falling);
    EXPECT_EQ(steps[4].sprite, ScriptStep::Sprite::Stone);
    EXPECT_EQ(steps[4].name, "s");
    EXPECT_EQ(steps[4].point, engine::Vec2(1, 2));
    EXPECT_EQ(steps[4].acceleration, engine::Vec2(3, -4));
    EXPECT_EQ(steps[5].acceleration, engine::Vec2(0, -4));  // the one not given keeps zero
    // This line also shows that a falling sprite may have an empty name and a negative place.
    // Leaving the name out altogether is an error, as the bad lines below show.
    EXPECT_EQ(steps[6].sprite, ScriptStep::Sprite::Tailing);
    // Unset is not the same as zero: a Tailing given no acceleration falls at its class's own
    // rate, which the falling-sprites scenario checks. Giving just one of "ax" and "ay" is enough
    // to set it.
    EXPECT_FALSE(steps[6].acceleration);
    EXPECT_EQ(steps[7].kind, Kind::Quit);
}

TEST(HarnessScript, StepsOfAFrameKeepTheFileOrder) {
    auto steps = stepsOf(
        "{\"frame\": 9, \"snapshot\": \"late\"}\n"
        "{\"frame\": 2, \"snapshot\": \"b\"}\n"
        "{\"frame\": 2, \"enter\": \"TitleScene\"}\n"
        "{\"frame\": 0, \"snapshot\": \"first\"}\n"
        "{\"frame\": 2, \"snapshot\": \"a\"}\n"
        "{\"frame\": 2, \"falling\": \"Tailing\", \"name\": \"f\", \"x\": 0, \"y\": 0}\n");
    std::vector<int> lines;
    for (auto& s : steps) lines.push_back(s.line);
    EXPECT_EQ(lines, (std::vector<int>{4, 2, 3, 5, 6, 1}));
}

TEST(HarnessScript, BadLinesNameTheLineAndTheFault) {
    // The brackets balance, so this is well-formed JSON, and its depth is what must earn the "not
    // valid JSON" message.
    const std::string deep = std::string(65, '[') + std::string(65, ']');
    struct Case {
        std::string line;
        std::string message;
    };
    const Case cases[] = {
        {"{frame: 1}", "not valid JSON"},
        {"{\"frame\": 1, \"snapshot\": \"a\"} x", "not valid JSON"},
        {"{\"frame\": 1, \"deep\": " + deep + ", \"quit\": true}", "not valid JSON"},
        {"[1]", "a step must be a JSON object"},
        {"{\"snapshot\": \"a\"}", "\"frame\" must be a whole number"},
        {"{\"frame\": -1, \"snapshot\": \"a\"}", "\"frame\" must be a whole number"},
        {"{\"frame\": 1.5, \"snapshot\": \"a\"}", "\"frame\" must be a whole number"},
        {"{\"frame\": 1}", "exactly one of"},
        {"{\"frame\": 1, \"quit\": true, \"snapshot\": \"a\"}", "exactly one of"},
        {"{\"frame\": 1, \"touch\": \"tap\", \"x\": 1, \"y\": 1}", "\"touch\" must be"},
        {"{\"frame\": 1, \"touch\": \"up\", \"x\": \"1\", \"y\": 1}", "a touch needs numbers"},
        {"{\"frame\": 1, \"snapshot\": \"../a\"}", "a plain file name"},
        {"{\"frame\": 1, \"screenshot\": \"\"}", "a plain file name"},
        {"{\"frame\": 1, \"quit\": false}", "\"quit\" must be true"},
        {"{\"frame\": 1, \"enter\": \"\"}", "\"enter\" needs the name of a scene"},
        {"{\"frame\": 1, \"enter\": 3}", "\"enter\" needs the name of a scene"},
        {"{\"frame\": 1, \"falling\": \"Rock\", \"name\": \"n\", \"x\": 0, \"y\": 0}",
         "\"falling\" must be \"Stone\" or \"Tailing\""},
        {"{\"frame\": 1, \"falling\": \"Stone\", \"x\": 0, \"y\": 0}", "a text \"name\""},
        {"{\"frame\": 1, \"falling\": \"Stone\", \"name\": \"n\", \"x\": 0}", "numbers \"x\" and"},
        {"{\"frame\": 1, \"falling\": \"Stone\", \"name\": \"n\", \"x\": 0, \"y\": 0, \"ax\": "
         "\"fast\"}",
         "\"ax\" must be a number"},
    };
    for (const auto& c : cases) {
        std::string error = scriptErrorOf("{\"frame\": 0, \"snapshot\": \"ok\"}\n" + c.line + "\n");
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix without scanning the rest.
        EXPECT_EQ(error.rfind("script line 2: ", 0), 0u) << c.line << ": " << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.line << ": " << error;
    }
}

TEST(HarnessScript, EnteringAnUnknownSceneNamesTheFirstSuchLine) {
    auto steps = stepsOf(
        "{\"frame\": 9, \"enter\": \"Nowhere\"}\n"
        "{\"frame\": 1, \"enter\": \"TitleScene\"}\n"
        "{\"frame\": 2, \"enter\": \"Elsewhere\"}\n");
    // Three names check the commas and the "or" before the last one. The later call with a single
    // name checks that neither appears.
    const std::vector<std::string> scenes = {"GameOverScene", "MainScene", "TitleScene"};
    EXPECT_EQ(findUnknownScene(steps, scenes),
              "script line 1: no scene \"Nowhere\" to enter; use GameOverScene, MainScene or "
              "TitleScene");
    EXPECT_EQ(findUnknownScene(steps, {"TitleScene"}),
              "script line 1: no scene \"Nowhere\" to enter; use TitleScene");
    // Sorting put the TitleScene step of frame 1 at index 0, and that scene is known, so the
    // result holds no error.
    EXPECT_FALSE(findUnknownScene({steps[0]}, scenes));
}
