/*
 * Tests Audio with and without an output device, on sound files made for each test. The fixture
 * builds a temporary resource folder with one playable file and one broken one and points Files at
 * it, so effects are found by bare name. Results are read from return values, the recorder and the
 * captured log.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/Audio.h"
#include "engine/platform/Files.h"

namespace fs = std::filesystem;
using engine::Audio;
using engine::Files;
using engine::LogCapture;
using engine::LogLevel;
using nlohmann::json;

namespace {

class PlatformAudio : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and test name keep tests that run at the same time out of each other's
        // folders.
        dir_ = fs::temp_directory_path() /
               ("isorun-audio-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "res");
        files_.setResourceRoot(dir_.string());
        files_.addSearchPath("res");
        writeTone(dir_ / "res" / "tap.wav");
        std::ofstream(dir_ / "res" / "broken.wav") << "not a sound";
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A short 16-bit mono tone: the smallest file the mixer decodes.
    static void writeTone(const fs::path& path) {
        // 2205 samples at 22050 per second last a tenth of a second.
        const std::uint32_t rate = 22050, samples = 2205;
        std::vector<std::uint8_t> out;
        // WAV numbers are little-endian, so the bytes are written lowest first whatever the order
        // of the host.
        auto u32 = [&](std::uint32_t v) {
            for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        };
        auto u16 = [&](std::uint16_t v) {
            out.push_back(static_cast<std::uint8_t>(v));
            out.push_back(static_cast<std::uint8_t>(v >> 8));
        };
        auto tag = [&](const char* t) {
            for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(t[i]));
        };
        tag("RIFF");
        // The RIFF size leaves out its own first 8 bytes: 36 bytes of header plus 4410 of samples
        // gives 4446, in a file of 4454.
        u32(36 + samples * 2);
        tag("WAVE");
        tag("fmt ");
        u32(16);
        u16(1);  // PCM
        u16(1);  // mono
        u32(rate);
        u32(rate * 2);
        u16(2);
        u16(16);
        tag("data");
        u32(samples * 2);
        // The level flips every 25 samples, making a square wave of 441 Hz. As a signed 16-bit
        // value, 0xffff - 8000 is -8001.
        for (std::uint32_t i = 0; i < samples; ++i) u16((i / 25) % 2 ? 8000 : 0xffff - 8000);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(out.data()), static_cast<long>(out.size()));
    }

    fs::path dir_;
    Files files_;
};

}  // namespace

TEST_F(PlatformAudio, HeadlessRecordsEveryEffectStarted) {
    Audio audio(files_, false);
    audio.recorder().setKeeping(true);
    EXPECT_FALSE(audio.hasDevice());
    long frame = 7;
    audio.setFrameSource([&] { return frame; });
    LogCapture log;
    EXPECT_EQ(audio.playEffect("tap.wav"), 0);
    frame = 8;
    EXPECT_EQ(audio.playEffect("tap.wav"), 0);
    // A missing file gives -1 and an error, and it leaves no line in the record.
    EXPECT_EQ(audio.playEffect("missing.mp3"), -1);
    audio.pauseMusic();
    EXPECT_EQ(audio.recorder().lines(), (std::vector<json>{{{"frame", 7}, {"file", "tap.wav"}},
                                                           {{"frame", 8}, {"file", "tap.wav"}}}));
    const auto errors = log.texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("missing.mp3"), std::string::npos) << errors[0];
}

TEST_F(PlatformAudio, DeviceDecodesEachFileOnce) {
    // SDL's silent driver: a real device on every machine, and no click on a developer's.
    const char* old = std::getenv("SDL_AUDIODRIVER");
    // Copied because the pointer from getenv() may no longer be valid once setenv() has changed
    // the variable.
    const std::string saved = old ? old : "";
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    LogCapture log;
    Audio audio(files_, true);
    // Put back as soon as the device is open and before the first assertion, so a failing test
    // cannot leave the dummy driver set for later ones.
    if (old) {
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    } else {
        unsetenv("SDL_AUDIODRIVER");
    }
    ASSERT_TRUE(audio.hasDevice()) << (log.lines().empty() ? "" : log.lines()[0].text);
    audio.recorder().setKeeping(true);
    for (int i = 0; i < 3; ++i) EXPECT_GE(audio.playEffect("tap.wav"), 0);
    EXPECT_EQ(audio.cachedEffects(), 1u);
    EXPECT_TRUE(log.texts(LogLevel::Error).empty());

    // An undecodable file is an error each time but is still recorded as started.
    EXPECT_EQ(audio.playEffect("broken.wav"), -1);
    EXPECT_EQ(log.texts(LogLevel::Error).size(), 1u);
    EXPECT_EQ(audio.cachedEffects(), 1u);
    // Three plays of tap.wav and one of broken.wav make four lines, though only one effect is
    // cached.
    EXPECT_EQ(audio.recorder().lines().size(), 4u);
    audio.pauseMusic();
}
