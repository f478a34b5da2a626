#include "sounds/playback.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "sounds/testing/alsa_env.h"
#include "talvo_audio/validate/ogg_opus_validate.h"

namespace talvo::sounds {
namespace {

std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

// An Ogg Opus file made by opus-tools from a sox tone: `seconds` long, `channels` wide.
std::vector<std::uint8_t> encode(const std::filesystem::path& dir, double seconds, int channels) {
  const auto wav = dir / "tone.wav";
  const auto ogg = dir / "tone.opus";
  const std::string command = "sox -q -n -r 48000 -c " + std::to_string(channels) + " -b 16 '" + wav.string() +
                              "' synth " + std::to_string(seconds) + " sine 440 vol 0.5 && opusenc --quiet '" +
                              wav.string() + "' '" + ogg.string() + "'";
  if (std::system(command.c_str()) != 0) {
    ADD_FAILURE() << "could not make the Ogg Opus fixture with sox and opusenc: " << command;
    return {};
  }
  return bytes_of(testing::read_file(ogg));
}

class PlaybackOggOpus : public ::testing::Test {
 protected:
  testing::AlsaConfig alsa{"file.asoundrc"};
};

std::size_t thread_count() {
  const auto tasks = std::filesystem::directory_iterator("/proc/self/task");
  return static_cast<std::size_t>(std::distance(begin(tasks), end(tasks)));
}

// Waits, without a deadline of its own, until the detached playing thread has
// ended; a thread that never ends is the test runner's timeout.
void wait_for_thread_count(std::size_t count) {
  while (thread_count() > count) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

TEST_F(PlaybackOggOpus, PlaysTheRecordingsLengthAndRefusesWhatDoesNotDecode) {
  const auto mono = encode(alsa.dir(), 1.0, 1);
  const auto stereo = encode(alsa.dir(), 0.5, 2);
  ASSERT_FALSE(mono.empty());
  ASSERT_FALSE(stereo.empty());
  const std::size_t threads_before = thread_count();
  auto playback = start_recording_playback("rec-0", mono);
  ASSERT_TRUE(playback) << playback.error().full();
  EXPECT_DOUBLE_EQ(playback->duration.count(), 1.0);
  playback->stop->store(true);
  // The playing thread is detached: let it end before the test's sound device goes.
  wait_for_thread_count(threads_before);

  std::vector<std::uint8_t> damaged = mono;
  damaged[mono.size() / 2] ^= 0xff;  // breaks a page checksum
  for (const auto& bad : {std::vector<std::uint8_t>{}, stereo, damaged, bytes_of("OggS")}) {
    auto refused = start_recording_playback("rec-bad", bad);
    ASSERT_FALSE(refused);
    EXPECT_FALSE(refused.error().message().empty());
  }
}

// Each step waits for the event it needs; the one time compared is the
// recording's own length, which a playback that ignored the flag would take.
TEST_F(PlaybackOggOpus, PlaybackStartsOnItsOwnThreadAndStopsOnTheFlag) {
  const auto length = std::chrono::seconds(30);
  const auto file = encode(alsa.dir(), static_cast<double>(length.count()), 1);
  ASSERT_FALSE(file.empty());
  const std::size_t threads_before = thread_count();
  const auto before = std::chrono::steady_clock::now();
  auto playback = start_recording_playback("rec-1", file);
  ASSERT_TRUE(playback) << playback.error().full();
  EXPECT_EQ(playback->id, "rec-1");
  EXPECT_DOUBLE_EQ(playback->duration.count(), static_cast<double>(length.count()));
  EXPECT_GE(playback->started, before);
  EXPECT_GT(thread_count(), threads_before) << "returns while its own thread plays";

  std::error_code absent;
  while (std::filesystem::file_size(alsa.output(), absent) == 0 || absent) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  playback->stop->store(true);
  wait_for_thread_count(threads_before);
  EXPECT_LT(std::chrono::steady_clock::now() - before, length) << "the playing thread outlived the stop";
}

TEST_F(PlaybackOggOpus, PlaybackOfABrokenFileReturnsTheDecodingError) {
  auto playback = start_recording_playback("rec-2", bytes_of("nope"));
  ASSERT_FALSE(playback);
  EXPECT_EQ(playback.error().message(), talvo_audio::validate::decode_ogg_opus("nope").error().message());
}

}  // namespace
}  // namespace talvo::sounds
