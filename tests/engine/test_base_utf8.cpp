/*
 * Decodes short byte strings to the end with nextCodePoint and compares the code points, for
 * well-formed and broken input alike.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Utf8.h"

namespace {

std::vector<std::uint32_t> decode(std::string_view text) {
    std::vector<std::uint32_t> out;
    // The loop has no step of its own: nextCodePoint moves i past what it read.
    for (std::size_t i = 0; i < text.size();) out.push_back(engine::nextCodePoint(text, i));
    return out;
}

}  // namespace

TEST(Utf8, DecodesEachLengthAndReplacesBrokenBytesOneAtATime) {
    struct Case {
        std::string text;
        std::vector<std::uint32_t> codePoints;
    };
    // Broken input gives one U+FFFD for each bad byte, so the five bytes starting with F8 give
    // five.
    const Case cases[] = {
        {"A", {0x41}},
        {"\xC3\xA9", {0xE9}},
        {"\xE7\x82\xB9x", {0x70B9, 'x'}},
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"\xE7\x82", {0xFFFD, 0xFFFD}},        // cut off at the end
        {"\xE4\x41\x41", {0xFFFD, 'A', 'A'}},  // no continuation bytes
        {"\x80z", {0xFFFD, 'z'}},              // a stray continuation byte
        {"\xF8\x88\x80\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
    };
    for (const Case& c : cases) EXPECT_EQ(decode(c.text), c.codePoints) << c.text;
}
