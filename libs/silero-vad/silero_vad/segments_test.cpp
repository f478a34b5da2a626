/*
 * Feeds hand-made probability runs to find_segments and compares the sample positions that come
 * back. Expected values are written as window counts times kWin, plus or minus the pad, so they
 * can be read off the runs.
 */
#include "silero_vad/segments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace silero_vad {
namespace {

constexpr int kRate = 16000;
constexpr int kWin = 512;
constexpr std::uint64_t kPad = 480;  // 30 ms

// Probabilities written as runs: {value, windows}.
std::vector<float> runs(std::initializer_list<std::pair<float, int>> parts) {
  std::vector<float> out;
  for (auto [value, count] : parts) out.insert(out.end(), count, value);
  return out;
}

struct Case {
  std::string name;
  std::vector<float> probs;
  std::vector<Segment> expected;
};

TEST(FindSegments, Table) {
  // With neg_threshold left unset, silence means below 0.25, which puts the 0.3 run between the
  // thresholds. 160 ms is 2560 samples, or five windows, so the three-window blip is dropped. The
  // pad must stay equal to kPad.
  const Params params{.threshold = 0.4, .min_speech_ms = 160, .min_silence_ms = 100, .speech_pad_ms = 30};
  const std::vector<Case> cases = {
      {"all silence", runs({{0.1f, 40}}), {}},
      {"one run of speech, closed by enough silence",
       runs({{0.1f, 5}, {0.9f, 10}, {0.1f, 10}}),
       {{5 * kWin - kPad, 15 * kWin + kPad}}},
      {"a blip shorter than the shortest speech", runs({{0.1f, 5}, {0.9f, 3}, {0.1f, 10}}), {}},
      {"speech up to the end ends at the length", runs({{0.1f, 2}, {0.9f, 8}}), {{2 * kWin - kPad, 10 * kWin}}},
      {"a short pause does not split speech", runs({{0.9f, 6}, {0.1f, 2}, {0.9f, 6}, {0.1f, 10}}),
       {{0, 14 * kWin + kPad}}},
      {"values between the two thresholds keep speech going", runs({{0.9f, 6}, {0.3f, 12}, {0.1f, 10}}),
       {{0, 18 * kWin + kPad}}},
      {"a long pause splits speech", runs({{0.9f, 6}, {0.1f, 8}, {0.9f, 6}, {0.1f, 10}}),
       {{0, 6 * kWin + kPad}, {14 * kWin - kPad, 20 * kWin + kPad}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(find_segments(c.probs, c.probs.size() * kWin, params, kRate, kWin), c.expected) << c.name;
  }
}

TEST(FindSegments, ClosePadsShareTheGapBetweenThem) {
  // The silence between the two segments (4096 samples) is narrower than two
  // 150 ms pads, so the segments meet in its middle.
  const auto probs = runs({{0.9f, 6}, {0.1f, 8}, {0.9f, 6}, {0.1f, 10}});
  const Params wide{.threshold = 0.4, .min_speech_ms = 160, .min_silence_ms = 100, .speech_pad_ms = 150};
  const auto segments = find_segments(probs, probs.size() * kWin, wide, kRate, kWin);
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_EQ(segments[0].end, segments[1].start);
  // Speech stops at 3072 and resumes at 7168; half of the 4096 between them puts the meeting point
  // at 5120.
  EXPECT_EQ(segments[0].end, 6 * kWin + (14 - 6) * kWin / 2);
}

TEST(FindSegments, LongestSpeechSplitsALongSegment) {
  const auto probs = runs({{0.9f, 100}});
  // The limit works out at 15488 samples, first passed at window 31, so the first segment is 15872
  // long and the next starts at window 32. The four windows left over at the end are too short to
  // be kept.
  const Params limited{.threshold = 0.4, .min_speech_ms = 160, .speech_pad_ms = 0, .max_speech_ms = 1000};
  const auto segments = find_segments(probs, probs.size() * kWin, limited, kRate, kWin);
  ASSERT_GT(segments.size(), 1u);
  for (const auto& s : segments) EXPECT_LE(s.end - s.start, 16000u);
}

}  // namespace
}  // namespace silero_vad
