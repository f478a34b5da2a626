// The latest frame in which a node moves at a probe point.
#include "kelp/el/moving_sample.h"

#include <gtest/gtest.h>

#include <limits>

namespace kelp::el::motion_gate {
namespace {

// A frame holding keys 3, 7 and 9; key 7 is painted at (10, 10, 20 × 10).
FrameRecord frame(MotionSample seven, float opacity = 1.0f) {
  // Key 9 is always moving and its box also covers the usual probe (20, 15), so a lookup that
  // landed on the neighbour of 7 would return a sample instead of null.
  FrameRecord f;
  f.painted = {{3, 0, 0, 5, 5, 1}, {7, 10, 10, 20, 10, opacity}, {9, 0, 0, 100, 100, 1}};
  f.samples = {{SampleState::ByAmounts, {}, 0}, seven, {SampleState::Moving, {}, 0}};
  return f;
}

MotionSample moving(std::uint32_t order) { return {SampleState::Moving, {}, order}; }

TEST(MovingSample, MatchRules) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  auto amounts = [](float v) {
    std::array<float, 6> a{};
    // The other five amounts sit exactly on the 0.05 threshold, which does not count as motion, so
    // the outcome depends on `v` alone.
    a.fill(0.05f);
    a[4] = v;
    return a;
  };
  struct Case {
    const char* name;
    FrameRecord f;
    float px, py;
    bool want;
  };
  FrameRecord short_samples = frame(moving(1));
  // Only key 3 keeps its sample; key 7 is still painted at index 1, past the end of the list.
  short_samples.samples.resize(1);
  // Key 7's box spans x 10 to 30 and y 10 to 20 with its edges included, so (30, 20) matches and
  // 30.01 does not.
  const std::vector<Case> cases = {
      {"moving with no amounts", frame(moving(1)), 20, 15, true},
      {"all amounts exactly 0.05", frame({SampleState::ByAmounts, amounts(0.05f), 1}), 20, 15, false},
      {"one amount above 0.05", frame({SampleState::ByAmounts, amounts(0.0501f), 1}), 20, 15, true},
      {"NaN amount", frame({SampleState::ByAmounts, amounts(nan), 1}), 20, 15, false},
      {"no sample this frame", frame({SampleState::Absent, amounts(1.0f), 1}), 20, 15, false},
      {"right and bottom edges", frame(moving(1)), 30, 20, true},
      {"left and top edges", frame(moving(1)), 10, 10, true},
      {"outside", frame(moving(1)), 30.01f, 20, false},
      {"NaN probe", frame(moving(1)), nan, 15, false},
      {"opacity 0.02", frame(moving(1), 0.02f), 20, 15, false},
      {"opacity NaN", frame(moving(1), nan), 20, 15, false},
      {"sample list too short", short_samples, 20, 15, false},
      {"empty frame", FrameRecord{}, 20, 15, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(match(c.f, 7, c.px, c.py) != nullptr, c.want) << c.name;
  }
  EXPECT_EQ(match(frame(moving(1)), 8, 20, 15), nullptr);  // key absent between 7 and 9
}

TEST(MovingSample, LatestOrderWins) {
  const std::vector<FrameRecord> frames = {frame(moving(5)), frame(moving(9)), frame({SampleState::Absent, {}, 50}),
                                           frame(moving(9)), frame(moving(4))};
  const FrameRecord first = frame(moving(3));
  // Starting from order 3, the search takes 5, then 9 at index 1. The absent sample is skipped
  // despite its order 50, the second 9 at index 3 replaces the first, and 4 is too low.
  const Best best = moving_sample_at(frames, 7, 20, 15, {3, &first});
  EXPECT_EQ(best.order, 9u);
  EXPECT_EQ(best.record, &frames[3]);  // the later of the two equal order numbers

  const Best unchanged = moving_sample_at({}, 7, 20, 15, {3, &first});
  EXPECT_EQ(unchanged.record, &first);
  // A start of 10 beats each order in the list, so the caller's record stays.
  const Best higher_start = moving_sample_at(frames, 7, 20, 15, {10, &first});
  EXPECT_EQ(higher_start.record, &first);
}

}  // namespace
}  // namespace kelp::el::motion_gate
