/*
 * Tests Ogg Opus decoding and recording playback with real files made by sox and opusenc. The
 * fixture gives each test a fresh temporary folder and points ALSA at a configuration whose output
 * lands in a raw file there. Decoding tests compare sample counts and error messages; playback
 * tests read the raw file to learn whether sound is being written.
 */
#include "sounds/ogg_opus.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "sounds/playback.h"
#include "sounds/testdata/alsa_env.h"

namespace talvo::sounds {
namespace {

std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

// An Ogg Opus file made by opus-tools from a sox tone: `seconds` long, `channels` wide.
std::vector<std::uint8_t> encode(const std::filesystem::path& dir, double seconds, int channels) {
  const auto wav = dir / "tone.wav";
  const auto ogg = dir / "tone.opus";
  // The paths sit in single quotes for the shell, and && runs opusenc only after sox has
  // succeeded, so one exit status covers both programs.
  const std::string command = "sox -q -n -r 48000 -c " + std::to_string(channels) + " -b 16 '" + wav.string() +
                              "' synth " + std::to_string(seconds) + " sine 440 vol 0.5 && opusenc --quiet '" +
                              wav.string() + "' '" + ogg.string() + "'";
  if (std::system(command.c_str()) != 0) {
    // ADD_FAILURE records the failure without leaving the function, so an empty result follows, on
    // which callers that assert a non-empty file stop.
    ADD_FAILURE() << "could not make the Ogg Opus fixture with sox and opusenc: " << command;
    return {};
  }
  return bytes_of(testing::read_file(ogg));
}

class PlaybackOggOpus : public ::testing::Test {
 protected:
  testing::AlsaConfig alsa{"file.asoundrc"};
};

TEST_F(PlaybackOggOpus, DecodesToTheRecordingsLength) {
  const auto file = encode(alsa.dir(), 1.0, 1);
  ASSERT_FALSE(file.empty());
  auto samples = decode_ogg_opus(file);
  ASSERT_TRUE(samples) << samples.error().full();
  EXPECT_EQ(samples->size(), 48000u);
  // The tone survives: about 440 sign changes per second in the middle.
  int crossings = 0;
  // Compares neighbours among samples 12000 to 35999, half a second at 48 kHz; a 440 Hz sine
  // changes sign twice per cycle, which gives 880 * 0.5 = 440.
  for (std::size_t i = 12001; i < 36000; ++i) crossings += ((*samples)[i - 1] < 0) != ((*samples)[i] < 0);
  EXPECT_NEAR(crossings, 440, 10);
}

TEST_F(PlaybackOggOpus, RefusesWhatIsNotAMonoOggOpusFile) {
  const auto good = encode(alsa.dir(), 0.5, 1);
  ASSERT_FALSE(good.empty());
  std::vector<std::uint8_t> damaged = good;
  damaged[good.size() / 2] ^= 0xff;  // breaks a page checksum
  struct Case {
    std::string name;
    std::vector<std::uint8_t> bytes;
    std::string error;
  };
  // Each input expects its own message, which also fixes the order of checks: 2000001 zero bytes
  // must fail on size, not as an invalid page.
  const std::vector<Case> cases = {
      {"empty", {}, "empty Ogg input"},
      {"too large", std::vector<std::uint8_t>(2000001, 0), "Ogg Opus exceeds 2000000 bytes"},
      {"not Ogg", bytes_of("this is not an Ogg file at all"), "invalid Ogg page or checksum"},
      {"stereo", encode(alsa.dir(), 0.5, 2), "Opus stream must be mono"},
      {"cut short", std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size()) - 100),
       "truncated Ogg page body"},
      {"shorter than a page header", bytes_of("OggS"), "truncated Ogg page header"},
  };
  for (const auto& c : cases) {
    auto samples = decode_ogg_opus(c.bytes);
    ASSERT_FALSE(samples) << c.name;
    EXPECT_EQ(samples.error().message(), c.error) << c.name;
  }
  EXPECT_FALSE(decode_ogg_opus(damaged)) << "a damaged page";
}

TEST_F(PlaybackOggOpus, PlaybackStartsOnItsOwnThreadAndStopsOnTheFlag) {
  const auto file = encode(alsa.dir(), 3.0, 1);
  ASSERT_FALSE(file.empty());
  const auto before = std::chrono::steady_clock::now();
  auto playback = start_recording_playback("rec-1", file);
  ASSERT_TRUE(playback) << playback.error().full();
  EXPECT_EQ(playback->id, "rec-1");
  EXPECT_DOUBLE_EQ(playback->duration.count(), 3.0);
  EXPECT_GE(playback->started, before);
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));  // returns before playing out
  std::string written;
  // Polls for the first output for about a second, 100 rounds of 10 ms, as the sound is played on
  // another thread.
  for (int i = 0; i < 100 && written.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    written = testing::read_file(alsa.output());
  }
  ASSERT_FALSE(written.empty()) << "nothing was played";
  playback->stop->store(true);
  // Stopped well before its 3 seconds: the output stops growing at once.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // The size is taken after a 300 ms pause so that writes under way at the stop are counted, then
  // must hold for another 300 ms.
  const std::size_t after_stop = testing::read_file(alsa.output()).size();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(testing::read_file(alsa.output()).size(), after_stop);
}

TEST_F(PlaybackOggOpus, PlaybackOfABrokenFileReturnsTheDecodingError) {
  auto playback = start_recording_playback("rec-2", bytes_of("nope"));
  ASSERT_FALSE(playback);
  EXPECT_EQ(playback.error().message(), "truncated Ogg page header");
}

}  // namespace
}  // namespace talvo::sounds
