/*
 * Runs cue and recording playback against test ALSA configurations and checks the samples that
 * reach the output file. Expected cues come from the same synthesis functions that the player
 * uses, so the comparisons cover the path from signal to device rather than the shape of a cue.
 * AlsaConfig has to exist before a sound is played, since it sets the environment that ALSA reads.
 * Tests of the sound thread wait for file contents or error lines, because the returned sender
 * does not tell when a cue has finished.
 */
#include "talvo_audio/playback/output.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "sounds/cue.h"
#include "sounds/playback.h"
#include "sounds/player.h"
#include "sounds/testing/alsa_env.h"
#include "talvo_audio/playback/sample_format.h"

namespace talvo::sounds {
namespace {

using Clock = std::chrono::steady_clock;

// The test output's default: 48 kHz stereo f32 (the first playable format it takes).
std::vector<float> written_frames(const std::filesystem::path& path) {
  const std::string raw = testing::read_file(path);
  // The division drops a trailing partial float, so a file that is still being written can be read
  // too.
  std::vector<float> out(raw.size() / sizeof(float));
  if (!out.empty()) std::memcpy(out.data(), raw.data(), out.size() * sizeof(float));
  return out;
}

// Checks that `written` starts, at frame `at`, with `signal` on both channels.
void expect_signal_at(const std::vector<float>& written, std::size_t at, const std::vector<float>& signal) {
  // Channels are interleaved: frame f sits at 2 * f and 2 * f + 1, so the file needs two floats
  // per frame.
  ASSERT_GE(written.size(), 2 * (at + signal.size()));
  for (std::size_t i = 0; i < signal.size(); ++i) {
    ASSERT_EQ(written[2 * (at + i)], signal[i]) << "frame " << at + i;
    ASSERT_EQ(written[2 * (at + i) + 1], signal[i]) << "frame " << at + i;
  }
}

TEST(SoundOutput, CuePlaysWholeThenSilenceAndWaitsItsTime) {
  testing::AlsaConfig alsa("file.asoundrc");
  const auto started = Clock::now();
  auto played = play_cue(CueKind::Start);
  const auto took = Clock::now() - started;
  ASSERT_TRUE(played) << played.error().full();
  // The cue is 4992 samples, 104 ms at 48 kHz; the other 150 ms is the wait that the call must add
  // before returning.
  EXPECT_GE(took, std::chrono::milliseconds(104 + 150));

  const auto written = written_frames(alsa.output());
  const auto cue = synthesize_cue(cue_definition(CueKind::Start), 48000);
  ASSERT_EQ(cue.size(), 4992u);
  expect_signal_at(written, 0, cue);
  EXPECT_GT(written.size(), 2 * cue.size());  // silence after the end
  for (std::size_t i = 2 * cue.size(); i < written.size(); ++i) ASSERT_EQ(written[i], 0.0f) << i;
}

TEST(SoundOutput, IntegerOnlyOutputGetsSixteenBitSamples) {
  testing::AlsaConfig alsa("integer.asoundrc");
  auto played = play_cue(CueKind::End);
  ASSERT_TRUE(played) << played.error().full();
  const std::string raw = testing::read_file(alsa.output());
  std::vector<std::int32_t> written(raw.size() / 4);
  if (!written.empty()) std::memcpy(written.data(), raw.data(), written.size() * 4);
  const auto cue = synthesize_cue(cue_definition(CueKind::End), 48000);
  ASSERT_GE(written.size(), 2 * cue.size());
  for (std::size_t i = 0; i < cue.size(); ++i) {
    // Multiplying by 65536 puts the 16-bit value in the upper half of a 32-bit sample: 1 becomes
    // 65536 and -1 becomes -65536.
    const std::int32_t expected = static_cast<std::int32_t>(to_i16(cue[i])) * 65536;
    ASSERT_EQ(written[2 * i], expected) << i;
    ASSERT_EQ(written[2 * i + 1], expected) << i;
  }
}

TEST(SoundOutput, SoundThreadPlaysQueuedCuesInOrder) {
  testing::AlsaConfig alsa("file.asoundrc");
  {
    // The sender dies with this block while cues may still be queued, so the test also needs the
    // thread to drain the channel before it ends.
    auto sender = start_sound_player();
    EXPECT_TRUE(sender.send(CueKind::Done));
    EXPECT_TRUE(sender.send(CueKind::End));
  }
  const auto done = synthesize_cue(cue_definition(CueKind::Done), 48000);
  const auto end = synthesize_cue(cue_definition(CueKind::End), 48000);
  // Each stream writes its own file: the first cue's, then the second's.
  auto second = alsa.output();
  second += ".0001";
  // The player's thread ends on its own; no deadline here races it.
  while (written_frames(second).size() <= 2 * end.size()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The second file now holds more than the whole second cue, which starts only after the first
  // has been played, so both can be compared.
  expect_signal_at(written_frames(alsa.output()), 0, done);
  expect_signal_at(written_frames(second), 0, end);
}

TEST(SoundOutput, FailuresAreReportedAndTheNextCueIsTried) {
  struct Case {
    std::string config;
    std::string error;
  };
  for (const Case& c : {Case{"mulaw.asoundrc", "The output uses unsupported MU_LAW audio"},
                        Case{"none.asoundrc", "No speaker or headphones were found"}}) {
    // A new configuration per case takes effect because the previous one's destructor frees ALSA's
    // cached global configuration.
    testing::AlsaConfig alsa(c.config);
    auto played = play_cue(CueKind::Error);
    ASSERT_FALSE(played) << c.config;
    EXPECT_EQ(played.error().full(), c.error);

    testing::StderrFile err(alsa.dir() / "stderr");
    {
      auto sender = start_sound_player();
      sender.send(CueKind::Start);
      sender.send(CueKind::Error);
    }
    const std::string text = err.wait_for_lines(2);
    err.restore();
    // The second line shows that a failed cue does not end the sound thread.
    EXPECT_EQ(text, "Could not play the Start sound: " + c.error + "\nCould not play the Error sound: " + c.error + "\n");
  }
}

TEST(RecordingPlayback, RecordingSignalLengths) {
  struct Case {
    std::size_t samples;
    std::uint32_t rate;
    std::size_t out;
  };
  for (const Case c : {Case{48000, 44100, 44100}, Case{48000, 48000, 48000}, Case{48000, 96000, 96000},
                       Case{480, 8000, 80}, Case{0, 44100, 0}}) {
    const std::vector<std::int16_t> samples(c.samples, 100);
    EXPECT_EQ(recording_signal(samples, c.rate).size(), c.out) << c.samples << " at " << c.rate;
  }
  // Half-way between two samples at twice the rate.
  const std::vector<std::int16_t> two = {0, 16384};
  // The ratio is 0.5, so the positions are 0, 0.5, 1 and 1.5; 16384 scales to 0.5, and the last
  // position has no right neighbour and repeats the last sample.
  EXPECT_EQ(recording_signal(two, 96000), (std::vector<float>{0.0f, 0.25f, 0.5f, 0.5f}));
}

// The stop is set once the device has received sound, and the playback must
// then end: the only time compared is the recording's own minute, which a
// playback that ignored the flag would take.
TEST(RecordingPlayback, StopFlagEndsPlaybackEarly) {
  testing::AlsaConfig alsa("file.asoundrc");
  const auto length = std::chrono::seconds(60);
  const std::vector<std::int16_t> minute(48000 * length.count(), 1000);
  std::atomic<bool> stop{false};
  std::thread stopper([&] {
    std::error_code absent;
    // While the file is missing, file_size returns its maximum value, not 0, and sets the error
    // code, so both conditions are needed to keep waiting.
    while (std::filesystem::file_size(alsa.output(), absent) == 0 || absent) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    stop.store(true);
  });
  const auto started = Clock::now();
  auto played = play_recording(minute, &stop);
  const auto took = Clock::now() - started;
  // The join comes before the first ASSERT, which returns on failure; destroying a thread that is
  // still joinable would terminate the process.
  stopper.join();
  ASSERT_TRUE(played) << played.error().full();
  EXPECT_TRUE(stop.load()) << "returned before anything was played";
  EXPECT_LT(took, length) << "played out although stopped";
  float first = 0.0f;
  std::ifstream(alsa.output(), std::ios::binary).read(reinterpret_cast<char*>(&first), sizeof first);
  EXPECT_EQ(first, 1000.0f / 32768.0f);
}

}  // namespace
}  // namespace talvo::sounds
