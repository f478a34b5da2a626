#include "sounds/cue.h"

#include <gtest/gtest.h>

#include <cmath>

namespace talvo::sounds {
namespace {

TEST(CueSound, LengthsFollowTheLastToneAndItsTail) {
  struct Case {
    CueKind kind;
    std::string_view name;
    float seconds;  // last tone's end plus the 14 ms tail
  };
  for (const Case c : {Case{CueKind::Start, "Start", 0.104f}, Case{CueKind::End, "End", 0.164f},
                       Case{CueKind::Done, "Done", 0.294f}, Case{CueKind::Error, "Error", 0.244f}}) {
    EXPECT_EQ(display_name(c.kind), c.name);
    for (std::uint32_t rate : {48000u, 44100u, 8000u}) {
      const auto samples = synthesize_cue(cue_definition(c.kind), rate);
      EXPECT_NEAR(static_cast<double>(samples.size()), c.seconds * rate, 1.0) << c.name << " at " << rate;
    }
  }
  EXPECT_EQ(synthesize_cue(cue_definition(CueKind::Start), 48000).size(), 4992u);
}

TEST(CueSound, StartsSecondToneAtItsOffset) {
  const auto s = synthesize_cue(cue_definition(CueKind::Start), 48000);
  // The first tone rings for round((0.032 + 0.014) x 48000) = 2208 samples; the
  // second starts at sample 2400 with an envelope of 0.
  for (std::size_t i = 2208; i <= 2400; ++i) ASSERT_EQ(s[i], 0.0f) << i;
  EXPECT_NE(s[2401], 0.0f);
  EXPECT_NE(s[100], 0.0f);
}

// Sign changes per second over a stretch of the signal.
double crossings_per_second(const std::vector<float>& s, std::size_t from, std::size_t to, std::uint32_t rate) {
  int count = 0;
  for (std::size_t i = from + 1; i < to; ++i) count += (s[i - 1] < 0) != (s[i] < 0);
  return count * static_cast<double>(rate) / static_cast<double>(to - from) / 2.0;
}

TEST(CueSound, TonesSoundAtTheirFrequencyAndGain) {
  const std::uint32_t rate = 48000;
  const auto done = synthesize_cue(cue_definition(CueKind::Done), rate);
  EXPECT_NEAR(crossings_per_second(done, 480, 1920, rate), 440.0, 20.0);
  float peak = 0;
  for (float x : done) peak = std::max(peak, std::abs(x));
  EXPECT_NEAR(peak, 0.0946f, 0.002f);  // one tone at amplitude 1 at a time, times the gain

  const auto start = synthesize_cue(cue_definition(CueKind::Start), rate);
  EXPECT_NEAR(crossings_per_second(start, 300, 1500, rate), 350.0, 20.0);
  EXPECT_NEAR(crossings_per_second(start, 2600, 4200, rate), 525.0, 25.0);

  // The error cue's two triangle tones beat together, under a low-pass and its gain.
  const auto error = synthesize_cue(cue_definition(CueKind::Error), rate);
  float error_peak = 0;
  for (float x : error) error_peak = std::max(error_peak, std::abs(x));
  EXPECT_GT(error_peak, 0.05f);
  EXPECT_LT(error_peak, 0.1581f * 1.2f + 0.001f);
}

TEST(CueSound, EndsInSilence) {
  for (CueKind kind : {CueKind::Start, CueKind::End, CueKind::Done, CueKind::Error}) {
    const auto s = synthesize_cue(cue_definition(kind), 48000);
    EXPECT_LT(std::abs(s.back()), 1e-3f) << display_name(kind);
  }
}

}  // namespace
}  // namespace talvo::sounds
