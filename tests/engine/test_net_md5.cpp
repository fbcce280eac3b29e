/*
 * Compares Md5::hex() with the well-known digest of each input as lowercase hex text, so a change
 * of letter case or digest length fails as well.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/platform/Md5.h"

TEST(NetMd5, KnownDigests) {
    const std::pair<std::string, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
        {std::string(1, '\0'), "93b885adfe0da089cdf634904fd59f71"},  // length, not strlen
    };
    for (const auto& [text, digest] : cases) EXPECT_EQ(engine::Md5::hex(text), digest);
}
