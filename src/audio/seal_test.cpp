/*
 * Feeds synthetic recordings to seal_recording and checks the returned WAV or rejection together
 * with the state left in the recorder. tone and filled build the input without a device, and
 * rejection pulls the typed reason out of the error. Sample counts are chosen to sit right at the
 * length and loudness limits.
 */
#include "audio/seal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "talvo_audio/pcm/sample.h"
#include "talvo_audio/pcm/wav.h"

namespace talvo::audio {
namespace {

// A sine whose amplitude is a fraction of full scale; 0.5 peaks near 16384.
std::vector<std::int16_t> tone(std::uint32_t rate, std::size_t n, double amplitude, double hz = 200.0) {
  std::vector<std::int16_t> out(n);
  for (std::size_t i = 0; i < n; ++i) {
    out[i] = static_cast<std::int16_t>(std::lround(amplitude * 32767 * std::sin(2 * std::numbers::pi * hz * i / rate)));
  }
  return out;
}

std::shared_ptr<Recorder> filled(std::vector<std::int16_t> samples) {
  // The size is read here, before the next statement moves the samples away.
  auto recorder = Recorder::create(samples.size());
  *recorder->samples.lock() = std::move(samples);
  return recorder;
}

// Null both for an accepted recording and for an error that isn't a RecordingRejected, so callers
// assert on it before reading the reason.
const RecordingRejected* rejection(const std::expected<std::string, base::Error>& sealed) {
  return sealed ? nullptr : sealed.error().find<RecordingRejected>();
}

TEST(Seal, ShortestRecordingIsRoundedUp) {
  // 8001 Hz needs 2400.3 samples and 1 Hz needs 0.3, so these two show the rounding; the other
  // rates divide evenly.
  const std::pair<std::uint32_t, std::uint64_t> cases[] = {{48000, 14400}, {44100, 13230}, {8001, 2401}, {1, 1}};
  for (auto [rate, min] : cases) EXPECT_EQ(shortest_recording(rate), min) << rate;
}

TEST(Seal, RefusesShortAndQuietRecordings) {
  using Reason = RecordingRejected::Reason;
  struct Case {
    const char* name;
    std::vector<std::int16_t> samples;
    std::uint32_t rate;
    Reason reason;
    const char* debug;
  };
  // 14399 is one below the 14400 samples required at 48 kHz. The DC case is loud until its mean is
  // removed, which leaves zero. The hum peaks near 0.001, under the 0.008 limit. The click peaks
  // near 0.03 and passes that limit, but its RMS over a 24000-sample window is about 0.0002, under
  // 0.0015.
  const Case cases[] = {
      {"one sample short", tone(48000, 14399, 0.5), 48000, Reason::TooShort, "TooShort"},
      {"empty", {}, 48000, Reason::TooShort, "TooShort"},
      {"silence", std::vector<std::int16_t>(48000, 0), 48000, Reason::NoSpeech, "NoSpeech"},
      {"pure DC", std::vector<std::int16_t>(48000, 12000), 48000, Reason::NoSpeech, "NoSpeech"},
      {"quiet hum", tone(48000, 48000, 0.001), 48000, Reason::NoSpeech, "NoSpeech"},
      {"single click", [] {
         auto s = std::vector<std::int16_t>(48000, 0);
         s[100] = 1000;  // a loud enough peak, far too little energy
         return s;
       }(), 48000, Reason::NoSpeech, "NoSpeech"},
  };
  for (const Case& c : cases) {
    auto recorder = filled(c.samples);
    const auto sealed = seal_recording(*recorder, c.rate);
    const RecordingRejected* r = rejection(sealed);
    ASSERT_NE(r, nullptr) << c.name;
    EXPECT_EQ(r->reason, c.reason) << c.name;
    EXPECT_EQ(r->debug(), c.debug) << c.name;
    EXPECT_EQ(sealed.error().message(), c.reason == Reason::TooShort
                                            ? "Recording is too short. Hold the shortcut while you speak, then release."
                                            : "No speech was detected. Try speaking closer to the microphone.");
    EXPECT_EQ(recorder->state(), RecorderState::Cancelled) << c.name;
    // A refused recording must not carry a confirmation time.
    EXPECT_FALSE(recorder->speech_confirmed_at.get());
  }
}

TEST(Seal, AcceptsALoudRecordingAsAByteExactWav) {
  // 14400 samples is exactly the shortest length accepted at 48 kHz, so the limit itself passes.
  const auto samples = tone(48000, 14400, 0.3);
  auto recorder = filled(samples);
  const auto sealed = seal_recording(*recorder, 48000);
  ASSERT_TRUE(sealed) << sealed.error().message();
  EXPECT_EQ(*sealed, *talvo_audio::pcm::pcm16_to_wav(talvo_audio::pcm::samples_to_bytes(samples), 48000));
  // A 44-byte header plus two bytes for each sample.
  EXPECT_EQ(sealed->size(), 44u + 2 * 14400);
  EXPECT_EQ(sealed->substr(0, 4), "RIFF");
  EXPECT_EQ(recorder->state(), RecorderState::Sealed);
  EXPECT_TRUE(recorder->speech_confirmed_at.get());
}

TEST(Seal, ThresholdsAreStrict) {
  // Half a second of a square wave at exactly 0.008 (peak) and RMS 0.008.
  const auto value = static_cast<std::int16_t>(0.008 * 32768);  // 262 -> 0.00799560546875
  auto just_under = std::vector<std::int16_t>(24000);
  // Alternating signs over an even count give a mean of zero, so peak and RMS both equal the
  // sample value. The RMS is far above its limit, which leaves the peak to decide.
  for (std::size_t i = 0; i < just_under.size(); ++i) just_under[i] = i % 2 ? value : -value;
  auto recorder = filled(just_under);
  EXPECT_NE(rejection(seal_recording(*recorder, 48000)), nullptr);

  auto at = just_under;
  // One step louder, 263 / 32768 is about 0.00803 and reaches the 0.008 peak limit.
  for (std::size_t i = 0; i < at.size(); ++i) at[i] = i % 2 ? 263 : -263;
  auto loud = filled(at);
  EXPECT_TRUE(seal_recording(*loud, 48000));
}

TEST(Seal, ShortRecordingIsJudgedOverItsOwnLength) {
  // 0.4 s at 48 kHz is shorter than the half-second window.
  auto recorder = filled(tone(48000, 19200, 0.2));
  // The window is cut from 24000 to the 19200 samples present; otherwise it would never fill and
  // the measured energy would stay zero.
  EXPECT_TRUE(seal_recording(*recorder, 48000));
}

TEST(Seal, DetectorVerdictsDecideLoudRecordings) {
  // Only a definite NoSpeech refuses a recording; an unavailable detector lets it through.
  const std::pair<SpeechVerdict, bool> cases[] = {
      {SpeechVerdict::Speech, true}, {SpeechVerdict::Unavailable, true}, {SpeechVerdict::NoSpeech, false}};
  for (auto [verdict, accepted] : cases) {
    auto recorder = filled(tone(16000, 16000, 0.3));
    std::size_t seen = 0;
    const auto sealed = seal_recording(*recorder, 16000, [&, v = verdict](std::span<const std::int16_t> s, std::uint32_t rate) {
      // Recording the count proves that the check was called and was given the whole recording.
      seen = s.size();
      EXPECT_EQ(rate, 16000u);
      return v;
    });
    EXPECT_EQ(sealed.has_value(), accepted);
    EXPECT_EQ(seen, 16000u);
  }
  // Quiet recordings never reach the detector.
  auto quiet = filled(std::vector<std::int16_t>(16000, 0));
  bool asked = false;
  (void)seal_recording(*quiet, 16000, [&](std::span<const std::int16_t>, std::uint32_t) {
    asked = true;
    return SpeechVerdict::Speech;
  });
  EXPECT_FALSE(asked);
}

TEST(Seal, BrokenSamplesLockAndWavLimitsArePassedOn) {
  auto broken = filled(tone(48000, 48000, 0.3));
  try {
    auto guard = broken->samples.lock();
    // Unwinding destroys the guard while the exception is in flight, which poisons the lock.
    throw std::runtime_error("holder ended abnormally");
  } catch (const std::runtime_error&) {
  }
  const auto sealed = seal_recording(*broken, 48000);
  ASSERT_FALSE(sealed);
  EXPECT_EQ(sealed.error().message(), "The microphone recorder stopped unexpectedly");
  // The poisoned lock is noticed before any state change, so the recorder still says Recording.
  EXPECT_EQ(broken->state(), RecorderState::Recording);

  // A rate of 100 Hz keeps a 121-second recording down to 12100 samples.
  auto too_long = filled(tone(100, 100 * 121, 0.3, 7.0));
  const auto over = seal_recording(*too_long, 100);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().message(), "Audio exceeds 120 seconds");
  // The length limit belongs to the WAV encoder, which runs after the state is set, so the
  // recorder is already Sealed when the error comes back.
  EXPECT_EQ(too_long->state(), RecorderState::Sealed);
}

}  // namespace
}  // namespace talvo::audio
