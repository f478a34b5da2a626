/*
 * Checks the signal formulas at hand-picked samples, then the level meter's decay, rise and
 * guards. The expected meter values are worked out from its time constants and fall rate, so
 * changing either in the meter breaks these tests.
 */
#include "kelp/tooling/recorder/signal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "kelp/tooling/recorder/level_meter.h"

namespace kelp::tooling::recorder {
namespace {

// At 88,000 samples a second a quarter period of 220 Hz is exactly 100 samples. 0.8 s is sample
// 70,400, so sample 70,500 lands on a crest of the sine while the swell is still practically at
// its top.
TEST(SignalSource, SamplesFollowTheirSourcesFormulas) {
  const auto three = std::make_shared<const std::vector<float>>(std::vector<float>{0.25f, -0.5f, 0.75f});
  struct Case {
    SignalSource source;
    std::uint32_t rate;
    std::uint64_t i;
    float expected;
  };
  const Case cases[] = {
      {Tone{}, 48'000, 0, 0.0f},                                   // the swell starts at 0
      {Tone{}, 88'000, 70'500, 0.3f},                               // 0.8 s + a quarter period: swell at its top
      {Silence{}, 48'000, 12'345, 0.0f},
      {Sine{.frequency = 1, .amplitude = 0.5}, 4, 1, 0.5f},          // a quarter of a turn
      {Sine{.frequency = 1, .amplitude = 2}, 4, 3, -2.0f},           // not clipped here: the writer clips
      {Samples{.buffer = three}, 48'000, 4, -0.5f},                 // sample 4 is element 1
      {Samples{.buffer = std::make_shared<const std::vector<float>>()}, 48'000, 7, 0.0f},
      {Samples{}, 48'000, 7, 0.0f},
  };
  for (const Case& c : cases) EXPECT_NEAR(sample_at(c.source, c.rate, c.i), c.expected, 1e-4) << c.i;
}

// In 0.1 s the peak loses 2 dB, and the mean square falls from 0.5 to about 0.358.
TEST(LevelMeter, SilenceDecaysSlowlyAndTheHeldPeakFallsTwentyDbASecond) {
  LevelMeter m{.peak_db = -6.0, .mean_square = 0.5, .cursor = 0};
  m.feed(Silence{}, 0, 4'800, 48'000);  // 0.1 s
  EXPECT_NEAR(m.mean_square, 0.5 * std::exp(-0.1 / 0.3), 1e-12);
  EXPECT_DOUBLE_EQ(m.peak_db, -8.0);  // the silent block's own peak is -160
}

// Over one whole period the squares of a full-scale sine average 0.5, and sample 120 sits on the
// crest, which is 0 dB. The level rises from 0 to about 0.142.
TEST(LevelMeter, ALoudBlockIsFollowedQuicklyAndSetsThePeak) {
  LevelMeter m;
  m.feed(Sine{.frequency = 100, .amplitude = 1}, 0, 480, 48'000);  // one whole period in 10 ms
  EXPECT_NEAR(m.mean_square, 0.5 * (1.0 - std::exp(-0.01 / 0.03)), 1e-6);
  EXPECT_NEAR(m.peak_db, 0.0, 1e-6);
}

TEST(LevelMeter, EmptyOrBackwardRangesChangeNothing) {
  // For the backward pair an unsigned to - from would wrap to a huge count, so the meter has to
  // return before subtracting.
  for (const auto& [from, to] : {std::pair<std::uint64_t, std::uint64_t>{10, 10}, {10, 5}}) {
    // Values other than the defaults, so that a reset would show as well as an update.
    LevelMeter m{.peak_db = -20.0, .mean_square = 0.1, .cursor = 3};
    m.feed(Sine{}, from, to, 48'000);
    EXPECT_EQ(m.peak_db, -20.0);
    EXPECT_EQ(m.mean_square, 0.1);
  }
}

TEST(LevelMeter, SamplesThatAreNotFiniteCountAsSilence) {
  const auto odd = std::make_shared<const std::vector<float>>(std::vector<float>{NAN, INFINITY, -INFINITY});
  LevelMeter m;
  m.feed(Samples{.buffer = odd}, 0, 300, 48'000);
  EXPECT_EQ(m.mean_square, 0.0);
  EXPECT_EQ(m.peak_db, floor_db);
}

}  // namespace
}  // namespace kelp::tooling::recorder
