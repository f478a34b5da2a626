/*
 * Feeds generated sine tones through the resampler and judges it by its results alone. `stream`
 * cuts a tone into random runs, pushes them in order, finishes, and decodes the joined bytes into
 * 24 kHz samples. The tests check those samples for length, frequency, peak and onset. Others
 * drive the resampler directly for the 24 kHz pass-through and for the rate and duration limits.
 */
#include "talvo_audio/pcm/stream_resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "talvo_audio/pcm/sample.h"

namespace talvo_audio::pcm {
namespace {

// Samples before `start` stay zero, and the phase counts from `start`, so a late burst begins at a
// rising zero crossing and not in mid-wave.
std::vector<std::int16_t> tone(std::uint32_t rate, std::size_t n, double hz, double amplitude,
                               std::size_t start = 0) {
  std::vector<std::int16_t> out(n, 0);
  for (std::size_t i = start; i < n; ++i) {
    out[i] = from_float(static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * hz * (i - start) / rate)));
  }
  return out;
}

std::vector<std::int16_t> decode(const std::string& bytes) {
  std::vector<std::int16_t> out(bytes.size() / 2);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = read_le16(reinterpret_cast<const unsigned char*>(&bytes[2 * i]));
  return out;
}

// Pushes `input` in random runs (as the capture delivers it) and finishes.
std::vector<std::int16_t> stream(std::uint32_t rate, const std::vector<std::int16_t>& input, unsigned seed) {
  auto resampler = PcmStreamResampler::create(rate);
  EXPECT_TRUE(resampler);
  std::mt19937 rng(seed);
  // A run of 0 is possible, so empty pushes are exercised too; `at` then stays put and the loop
  // draws again.
  std::uniform_int_distribution<std::size_t> run(0, 5000);
  std::string out;
  for (std::size_t at = 0; at < input.size();) {
    const std::size_t n = std::min(run(rng), input.size() - at);
    auto bytes = resampler->push(std::span(input).subspan(at, n));
    EXPECT_TRUE(bytes);
    out += *bytes;
    at += n;
  }
  // The tail is part of the output: the exact length holds for the pushes and finish() together.
  auto tail = resampler->finish();
  EXPECT_TRUE(tail);
  out += *tail;
  return decode(out);
}

TEST(StreamChunk, TwentyMillisecondsCappedAt1024) {
  // The chunk is rate / 50 held between 1 and 1024: 44100 / 50 = 882, 96000 / 50 = 1920 is cut to
  // 1024, and 40 / 50 = 0 is raised to 1.
  const std::pair<std::uint32_t, std::size_t> cases[] = {{48000, 960}, {44100, 882}, {16000, 320}, {96000, 1024},
                                                         {40, 1},      {1, 1},       {50, 1},      {24000, 480}};
  for (auto [rate, chunk] : cases) EXPECT_EQ(stream_chunk_frames(rate), chunk) << rate;
}

TEST(PcmStreamResampler, OutputLengthIsExactForAnySplit) {
  const std::pair<std::uint32_t, std::size_t> cases[] = {
      {48000, 48000}, {44100, 1}, {44100, 44101}, {16000, 12345}, {8000, 999}, {96000, 96001},
      {22050, 7},     {11025, 0}, {7, 5},         {49, 100},      {8001, 20000}};
  for (auto [rate, n] : cases) {
    for (unsigned seed = 1; seed <= 3; ++seed) {
      const auto out = stream(rate, tone(rate, n, 440, 0.5), seed);
      // Rounds n * 24000 / rate up. For 5 samples at 7 Hz, 120000 / 7 = 17142.9 gives 17143; no
      // input gives 0.
      const std::uint64_t expected = (std::uint64_t{n} * 24000 + rate - 1) / rate;
      ASSERT_EQ(out.size(), expected) << rate << " Hz, " << n << " samples, seed " << seed;
    }
  }
}

// The frequency of a sine from its rising zero crossings, interpolated.
double measured_frequency(const std::vector<std::int16_t>& x, std::uint32_t rate, std::size_t from, std::size_t to) {
  double first = -1, last = -1;
  int crossings = 0;
  for (std::size_t i = from + 1; i < to; ++i) {
    if (x[i - 1] < 0 && x[i] >= 0) {
      // Places the crossing on the line between the two samples: from -100 to 300 it lies 100 /
      // 400 = 0.25 of a sample after the first. The divisor is positive because the signs differ.
      const double t = (i - 1) + static_cast<double>(-x[i - 1]) / (x[i] - x[i - 1]);
      if (first < 0) first = t;
      last = t;
      ++crossings;
    }
  }
  // N crossings enclose N - 1 whole periods.
  return (crossings - 1) / ((last - first) / rate);
}

TEST(PcmStreamResampler, ToneKeepsItsFrequencyAndAmplitude) {
  for (std::uint32_t rate : {48000u, 44100u, 16000u, 8000u, 96000u}) {
    const auto out = stream(rate, tone(rate, rate, 1000, 0.5), rate);
    ASSERT_EQ(out.size(), 24000u);
    // Leaves out a tenth of a second at each end, so the edges of the tone do not affect the
    // measurement.
    EXPECT_NEAR(measured_frequency(out, 24000, 2400, 21600), 1000.0, 0.05) << rate;
    const auto peak = *std::max_element(out.begin() + 2400, out.end() - 2400);
    EXPECT_NEAR(peak / 32768.0, 0.5, 0.01) << rate;
  }
}

TEST(PcmStreamResampler, OutputIsAlignedWithTheInput) {
  // A burst that starts half a second in starts half a second in at 24 kHz.
  for (std::uint32_t rate : {48000u, 44100u, 16000u}) {
    const auto out = stream(rate, tone(rate, rate, 1000, 0.5, rate / 2), 7);
    // The tone peaks near 16384, and at 24 kHz one sample of a 1 kHz sine already reaches about
    // 4240, so 3000 is passed right after the start. The tolerance of 8 samples is a third of a
    // millisecond.
    std::size_t onset = 0;
    while (onset < out.size() && std::abs(out[onset]) < 3000) ++onset;
    EXPECT_NEAR(static_cast<double>(onset), 12000.0, 8.0) << rate;
  }
}

TEST(PcmStreamResampler, PassThroughAt24kHz) {
  auto resampler = PcmStreamResampler::create(24000);
  ASSERT_TRUE(resampler);
  EXPECT_TRUE(resampler->passes_through());
  const std::vector<std::int16_t> in{1, -1, 300, -32768};
  EXPECT_EQ(*resampler->push(in), samples_to_bytes(in));
  EXPECT_EQ(*resampler->finish(), "");
}

TEST(PcmStreamResampler, NothingPushedGivesNothing) {
  auto resampler = PcmStreamResampler::create(48000);
  ASSERT_TRUE(resampler);
  EXPECT_EQ(*resampler->finish(), "");
}

TEST(PcmStreamResampler, RatesOutsideTheRangeFail) {
  for (std::uint32_t rate : {0u, 96001u}) {
    auto resampler = PcmStreamResampler::create(rate);
    ASSERT_FALSE(resampler);
    EXPECT_EQ(resampler.error().message(), "Invalid PCM sample rate");
  }
  EXPECT_TRUE(PcmStreamResampler::create(1));
  EXPECT_TRUE(PcmStreamResampler::create(96000));
}

TEST(PcmStreamResampler, MoreThan120SecondsFails) {
  // One rate is resampled and the other passes through, so the limit is checked on both paths.
  for (std::uint32_t rate : {16000u, 24000u}) {
    auto resampler = PcmStreamResampler::create(rate);
    ASSERT_TRUE(resampler);
    const std::vector<std::int16_t> second(rate, 0);
    // Exactly 120 seconds must still be accepted; the single sample after them is what fails.
    for (int i = 0; i < 120; ++i) ASSERT_TRUE(resampler->push(second)) << i;
    const std::vector<std::int16_t> one{0};
    auto over = resampler->push(one);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().message(), "Audio exceeds 120 seconds");
  }
}

}  // namespace
}  // namespace talvo_audio::pcm
