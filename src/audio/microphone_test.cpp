/*
 * Opens microphones from the test ALSA configuration and compares what the capture thread stores
 * with the known input. The other tests cover selection errors, the limits on a device's
 * configuration and the duration arithmetic. Tests that capture first call wait_for_samples,
 * because samples arrive on another thread after open_microphone returns.
 */
#include "audio/microphone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "talvo_audio/capture/capture_callback.h"
#include "talvo_build_paths.h"

namespace talvo::audio {
namespace {

// The test ALSA configuration's default device is a stereo 16-bit capture fed
// from this file.
std::vector<std::int16_t> fixture_interleaved() {
  // Each sample is put together from its low byte then its high byte, so the result doesn't depend
  // on the machine's byte order.
  std::ifstream in(std::string(TALVO_SOURCE_DIR) + "/src/audio/testing/mic_stereo_s16.raw", std::ios::binary);
  std::vector<std::int16_t> out;
  unsigned char b[2];
  while (in.read(reinterpret_cast<char*>(b), 2)) out.push_back(static_cast<std::int16_t>(b[0] | b[1] << 8));
  return out;
}

// Waits for the capture thread without a deadline of its own, which a loaded
// machine could miss; a device that never delivers is the test runner's timeout.
// A failure the recorder reports ends the wait at once.
bool wait_for_samples(Recorder& recorder, std::uint64_t count) {
  while (recorder.captured.load() < count) {
    // check_running yields a value once the recorder has failed, and nothing while it runs.
    if (recorder.check_running()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TEST(Microphone, CapturesTheDeviceExactlyAsMonoPcm16) {
  const auto interleaved = fixture_interleaved();
  // 9600 interleaved values are 4800 stereo frames, which is 100 ms at 48 kHz and becomes 4800
  // mono samples.
  ASSERT_EQ(interleaved.size(), 9600u);
  std::shared_ptr<Recorder> recorder;
  {
    auto mic = open_microphone(std::nullopt);
    ASSERT_TRUE(mic) << mic.error().full();
    EXPECT_EQ(mic->sample_rate(), 48000u);
    // The shared recorder outlives the microphone, so its counter and samples can still be read
    // after the inner scope closes the device.
    recorder = mic->recorder();
    ASSERT_TRUE(wait_for_samples(*recorder, 4800));
    EXPECT_GE(mic->duration(), std::chrono::milliseconds(100));
  }  // dropping the microphone stops capture
  const std::uint64_t after_stop = recorder->captured.load();
  // Gives a capture thread that was still running time to move the counter, which must stay where
  // it was.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(recorder->captured.load(), after_stop);

  // Copied under the lock, which is released at the end of this statement.
  const auto samples = *recorder->samples.lock();
  // Special frames first: full-scale pairs, opposite extremes, rounding of odd sums.
  const std::vector<std::int16_t> head{32766, -32768, -1, 0, -1, 1, -2, 0, 16384, -16384};
  EXPECT_EQ(std::vector<std::int16_t>(samples.begin(), samples.begin() + 10), head);
  for (std::size_t f = 0; f < 4800; ++f) {
    // Frame f is the pair at 2f and 2f + 1, each scaled to -1..1 and averaged. The pair goes
    // through the same mix_to_pcm16 rounding as the capture is expected to use, so equality is
    // exact.
    const float mean = (interleaved[2 * f] / 32768.0f + interleaved[2 * f + 1] / 32768.0f) / 2.0f;
    ASSERT_EQ(samples[f], mix_to_pcm16(mean)) << "frame " << f;
  }
  EXPECT_FALSE(recorder->check_running());
}

// The level is read from a live capture, so it may be taken after any number of buffers; the
// constant peak makes the expected value the same for all of them.
TEST(Microphone, LevelMeterFollowsTheSignal) {
  auto mic = open_microphone(InputDevice{"alsa:talvo_half_mic", "Half-scale mic"});
  ASSERT_TRUE(mic) << mic.error().full();
  ASSERT_TRUE(wait_for_samples(*mic->recorder(), 4096));
  // Every buffer peaks at 0.5, so the meter stands at sqrt(0.5).
  EXPECT_NEAR(mic->recorder()->level(), std::sqrt(0.5f), 1e-6);
  EXPECT_EQ(mic->recorder()->samples.lock()->front(), 16384);
}

TEST(Microphone, OpensASelectedDeviceById) {
  // The second id differs only in the case of the host part, which must not matter.
  for (const char* id : {"alsa:talvo_stereo_mic", "ALSA:talvo_stereo_mic"}) {
    auto mic = open_microphone(InputDevice{id, "Test mic"});
    ASSERT_TRUE(mic) << id << ": " << mic.error().full();
    EXPECT_TRUE(wait_for_samples(*mic->recorder(), 10)) << id;
  }
}

TEST(Microphone, SelectionErrorsNameTheProblem) {
  struct Case {
    InputDevice device;
    const char* error;
  };
  // The first two ids fail in parse_device_id, for a missing host and a foreign one, and share a
  // sentence. The next two parse but match no enumerated name; the trailing space counts because
  // names aren't trimmed. The speaker is found by name, so its error comes from opening it.
  const Case cases[] = {
      {{"talvo_stereo_mic", "Test mic"}, "The selected microphone ID is invalid. Select it again in Settings."},
      {{"pulse:talvo_stereo_mic", "Test mic"}, "The selected microphone ID is invalid. Select it again in Settings."},
      {{"alsa:not_there", "USB Headset"},
       "USB Headset is unavailable. Connect it or select another microphone in Settings."},
      {{"alsa:talvo_stereo_mic ", "Test mic"},
       "Test mic is unavailable. Connect it or select another microphone in Settings."},
      // Listed by a hint but not a capture device at all.
      {{"alsa:talvo_speaker", "Speaker"}, "Could not read the microphone configuration"},
  };
  for (const Case& c : cases) {
    auto mic = open_microphone(c.device);
    ASSERT_FALSE(mic) << c.device.id;
    EXPECT_EQ(mic.error().message(), c.error);
  }
  EXPECT_EQ(parse_device_id("alsa:hw:CARD=PCH,DEV=0").value(), "hw:CARD=PCH,DEV=0");
  // The user's sentence is the message, and the technical reason stays reachable among the causes.
  EXPECT_FALSE(parse_device_id("nocolon").error().causes().empty());
}

TEST(Microphone, DefaultConfigurationRules) {
  struct Case {
    alsa::StreamConfig config;
    const char* error;  // nullptr: accepted
  };
  // The rate limit is inclusive: 96000 passes and 96001 doesn't. Zero channels and a zero rate
  // share one error, and a rate as low as 1 is accepted.
  const Case cases[] = {
      {{48000, 2, SampleFormat::I16}, nullptr},
      {{96000, 1, SampleFormat::F32}, nullptr},
      {{1, 1, SampleFormat::U8}, nullptr},
      {{192000, 2, SampleFormat::I16}, "Set the microphone sample rate to 96 kHz or lower in system sound settings."},
      {{96001, 2, SampleFormat::I16}, "Set the microphone sample rate to 96 kHz or lower in system sound settings."},
      {{0, 2, SampleFormat::I16}, "The microphone reported an invalid audio configuration"},
      {{48000, 0, SampleFormat::I16}, "The microphone reported an invalid audio configuration"},
      {{48000, 2, SampleFormat::DsdU8}, "The microphone uses unsupported dsdu8 audio"},
      {{48000, 2, SampleFormat::DsdU32}, "The microphone uses unsupported dsdu32 audio"},
  };
  for (const Case& c : cases) {
    auto checked = check_input_config(c.config);
    if (c.error == nullptr) {
      EXPECT_TRUE(checked) << c.config.rate;
    } else {
      ASSERT_FALSE(checked) << c.config.rate;
      EXPECT_EQ(checked.error().message(), c.error);
    }
  }
}

TEST(Microphone, DurationIsCapturedOverRate) {
  auto recorder = Recorder::create(10);
  // 5,784,000 samples at 48000 per second are 120.5 s. Only the counter is set and the buffer
  // stays empty, so the duration must come from the counter.
  recorder->captured = 48000 * 120 + 24000;
  const Microphone mic(nullptr, recorder, 48000);
  EXPECT_EQ(mic.duration(), std::chrono::milliseconds(120500));
}

}  // namespace
}  // namespace talvo::audio
