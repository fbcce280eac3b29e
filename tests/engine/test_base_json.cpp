/*
 * Checks which texts parseJson accepts, above all how deeply they may nest, and that an accepted
 * document keeps its content.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/base/Json.h"

namespace {

// Wraps inner in depth arrays: nested(2) gives [[1]].
std::string nested(int depth, const std::string& inner = "1") {
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

// An object counts as a level too, so one around kMaxJsonDepth arrays is too deep, while one
// around kMaxJsonDepth - 1 is read.
TEST(ParseJson, NestingUpToTheLimitIsReadAndDeeperIsNotJson) {
    struct Case {
        std::string text;
        bool valid;
    } cases[] = {
        {nested(1), true},
        {nested(engine::kMaxJsonDepth), true},
        {nested(engine::kMaxJsonDepth + 1), false},
        {nested(100000), false},
        {std::string(100000, '['), false},  // deep and never closed
        {"{\"a\":" + nested(engine::kMaxJsonDepth) + "}", false},
        {"{\"a\":" + nested(engine::kMaxJsonDepth - 1) + "}", true},
        {"[1, 2", false},
        {"", false},
        {"\"text\"", true},
    };
    // The message shows the first 80 characters, since the longest text here has 200001.
    for (const auto& c : cases)
        EXPECT_EQ(engine::parseJson(c.text).has_value(), c.valid) << c.text.substr(0, 80);
}

TEST(ParseJson, KeepsEveryValueOfAShallowDocument) {
    auto parsed = engine::parseJson(R"({"a": [1, {"b": null}], "c": "d"})");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, nlohmann::json::parse(R"({"a": [1, {"b": null}], "c": "d"})"));
}

}  // namespace
