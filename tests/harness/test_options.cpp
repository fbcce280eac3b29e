// The harness's command line, read in-process.
#include <gtest/gtest.h>

#include "harness/Options.h"

namespace {

// An empty result means the arguments were accepted. In the bad-option cases, a search for the
// message in that empty text fails, so a wrongly accepted option shows up as a failed case.
std::string errorOf(const std::vector<std::string>& args) {
    auto parsed = parseOptions(args);
    auto* error = std::get_if<std::string>(&parsed);
    return error ? *error : "";
}

}  // namespace

TEST(HarnessOptions, ReadsEveryOption) {
    // The short text values differ from one another, so a value stored in the wrong field fails
    // the comparison for that field.
    auto parsed = parseOptions({"--headless", "--frames",   "120",      "--device", "ipad",
                                "--screen",   "768x1024",   "--lang",   "zh",       "--data-dir",
                                "d",          "--settings", "s",        "--clock",  "1767225600.5",
                                "--script",   "x",          "--record", "r",        "--autoplay",
                                "2.5",        "--verbose"});
    // This stops the test on an error because the std::get below would throw. The message after it
    // is evaluated only on failure, when the variant holds the error text.
    ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << std::get<std::string>(parsed);
    const Options& o = std::get<Options>(parsed);
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 120);
    EXPECT_EQ(o.device, engine::Platform::IPad);
    EXPECT_EQ(o.screen, engine::Size(768, 1024));
    EXPECT_EQ(o.language, "zh");
    EXPECT_EQ(o.dataDir, "d");
    EXPECT_EQ(o.settingsFile, "s");
    // A fraction of one half is exact in binary floating point, so plain equality works here and
    // for the 2.5 of --autoplay.
    EXPECT_EQ(o.clock, 1767225600.5);
    EXPECT_EQ(o.scriptFile, "x");
    EXPECT_EQ(o.recordDir, "r");
    EXPECT_EQ(o.autoplay, 2.5);
    EXPECT_TRUE(o.verbose);
    EXPECT_FALSE(o.help);

    // An empty argument list is valid. If it were rejected, std::get would throw and fail the
    // test.
    const Options plain = std::get<Options>(parseOptions({}));
    EXPECT_FALSE(plain.verbose);
    EXPECT_FALSE(plain.headless);
    EXPECT_EQ(plain.device, engine::Platform::Linux);
}

TEST(HarnessOptions, BadOptionsSayWhatIsWrong) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Several values are near misses: "12x" starts with a good number, "0x1136" has a zero width,
    // and "nan" and "inf" are texts that the standard number parsers accept. An empty value for
    // --record is reported like an absent one.
    const Case cases[] = {
        {{"--frames"}, "option --frames needs a value"},
        {{"--frames", "0"}, "--frames needs a positive whole number"},
        {{"--frames", "12x"}, "--frames needs a positive whole number"},
        {{"--device", "toaster"}, "unknown device \"toaster\""},
        {{"--screen", "640"}, "--screen needs WIDTHxHEIGHT"},
        {{"--screen", "0x1136"}, "--screen needs WIDTHxHEIGHT"},
        {{"--screen", "99999x10"}, "--screen needs WIDTHxHEIGHT"},
        {{"--lang", "fr"}, "--lang takes zh or en"},
        {{"--record", ""}, "option --record needs a value"},
        {{"--clock", "-1"}, "--clock needs Unix seconds"},
        {{"--clock", "nan"}, "--clock needs Unix seconds"},
        {{"--autoplay", "inf"}, "--autoplay needs seconds"},
        {{"--verbose=1"}, "unknown option \"--verbose=1\""},
    };
    for (const auto& c : cases) {
        std::string error = errorOf(c.args);
        // The message may sit anywhere in the error, so text around it can change freely. Each
        // case needs at least one argument because args[0] labels the failure.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.args[0] << ": " << error;
    }
}

TEST(HarnessOptions, HelpHasALineForEachOption) {
    // The walk below starts after the first newline, so the opening line is exempt from the "  --"
    // rule. It relies on the text ending in a newline: there at + 1 equals the size and the loop
    // stops.
    std::string usage = USAGE;
    // One line an option, none wrapped onto the next.
    for (std::size_t at = usage.find('\n'); at + 1 < usage.size(); at = usage.find('\n', at + 1))
        EXPECT_EQ(usage.compare(at + 1, 4, "  --"), 0) << usage.substr(at + 1);
    for (const char* option :
         {"--headless", "--frames", "--device", "--screen", "--lang", "--data-dir", "--settings",
          "--clock", "--script", "--record", "--autoplay", "--verbose", "--help"}) {
        // The leading newline and two spaces tie the match to the start of an option's own line,
        // so a mention inside another description does not count.
        auto at = usage.find(std::string("\n  ") + option);
        ASSERT_NE(at, std::string::npos) << option;
        // What it does follows on the same line, in the column after the longest option.
        std::string line = usage.substr(at + 1, usage.find('\n', at + 1) - at - 1);
        // The line is cut from its indent, so index 24 is its 25th character, where the
        // description has to begin.
        EXPECT_GT(line.size(), 24u) << line;
        EXPECT_NE(line[24], ' ') << line;
    }
}
