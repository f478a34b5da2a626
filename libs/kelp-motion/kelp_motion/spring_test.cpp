#include "kelp_motion/spring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace kelp_motion {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(SpringSolve, RestAndTimeLimits) {
  struct Case {
    float bounce;
  };
  for (float bounce : {0.0f, 0.5f, -0.5f}) {
    const auto still = spring::solve(0.4f, bounce, 3.0f, 0.0f, 3.0f, 0.2f);
    EXPECT_EQ(still.value, 3.0f);
    EXPECT_EQ(still.velocity, 0.0f);
    const auto inf = spring::solve(0.4f, bounce, 0.0f, 5.0f, 10.0f, kInf);
    EXPECT_EQ(inf.value, 10.0f);
    EXPECT_EQ(inf.velocity, 0.0f);
    // Negative and NaN times give the state at release.
    for (float t : {-1.0f, std::nanf("")}) {
      const auto s = spring::solve(0.4f, bounce, 0.0f, 5.0f, 10.0f, t);
      EXPECT_FLOAT_EQ(s.value, 0.0f) << bounce;
      if (bounce >= 0.0f) {
        EXPECT_NEAR(s.velocity, 5.0f, 1e-4f) << bounce;
      }
    }
  }
}

// Each regime follows its ODE x'' = -w^2 x - 2 z w x' (checked by finite differences).
TEST(SpringSolve, RegimesObeyTheirEquation) {
  struct Case {
    float bounce;
    float zeta;
  };
  const Case cases[] = {{0.0f, 1.0f}, {0.5f, 0.5f}, {-0.5f, 2.0f}, {0.00005f, 0.99995f}};
  for (const Case& c : cases) {
    const double w = 2.0 * std::numbers::pi / 0.5;
    for (double t = 0.05; t < 0.6; t += 0.05) {
      const double h = 1e-3;
      const auto a = spring::solve(0.5f, c.bounce, 100.0f, -30.0f, 0.0f, static_cast<float>(t - h));
      const auto b = spring::solve(0.5f, c.bounce, 100.0f, -30.0f, 0.0f, static_cast<float>(t));
      const auto d = spring::solve(0.5f, c.bounce, 100.0f, -30.0f, 0.0f, static_cast<float>(t + h));
      const double accel = (d.velocity - a.velocity) / (2 * h);
      const double want = -w * w * b.value - 2 * c.zeta * w * b.velocity;
      EXPECT_NEAR(accel, want, 2.0 + std::fabs(want) * 0.01) << c.bounce << " t=" << t;
      EXPECT_NEAR((d.value - a.value) / (2 * h), b.velocity, 1.0 + std::fabs(b.velocity) * 0.01);
    }
  }
}

TEST(SpringSegment, KindsAndSampling) {
  struct Case {
    float bounce;
    std::uint8_t kind;
  };
  const Case cases[] = {{0.0f, Segment::Critical}, {0.00009f, Segment::Critical}, {0.3f, Segment::Under},
                        {-0.4f, Segment::Over}};
  for (const Case& c : cases) {
    const Segment s = spring::segment(0.35f, c.bounce, 2.0, 40.0f, 7.0f, 1.0f / 256, 10.0f / 256);
    EXPECT_EQ(s.kind, c.kind);
    const SegmentSample at_start = s.sample(2.0);
    EXPECT_NEAR(at_start.offset, 40.0f, 1e-4f);
    EXPECT_NEAR(at_start.velocity, 7.0f, 2e-3f);
    // Sampling agrees with solve at every time before the end.
    for (double e = 0.0; e < 0.5; e += 0.031) {
      const auto want = spring::solve(0.35f, c.bounce, 40.0f, 7.0f, 0.0f, static_cast<float>(e));
      const SegmentSample got = s.sample(2.0 + e);
      if (2.0 + e < s.end) {
        EXPECT_NEAR(got.offset, want.value, 1e-4f);
        EXPECT_NEAR(got.velocity, want.velocity, 1e-3f);
      }
    }
    // Settled from the end on: within the thresholds just before, exactly 0 after.
    const SegmentSample before = s.sample(s.end - 1e-9);
    EXPECT_LE(std::fabs(before.offset), 1.0f / 256 + 1e-6f);
    EXPECT_LE(std::fabs(before.velocity), 10.0f / 256 + 1e-5f);
    EXPECT_EQ(s.sample(s.end).offset, 0.0f);
    // The end is tight: a bit earlier the motion was still outside a threshold.
    const SegmentSample early = s.sample(2.0 + (s.end - 2.0) * 0.9);
    EXPECT_TRUE(std::fabs(early.offset) > 1.0f / 256 * 0.5f || std::fabs(early.velocity) > 10.0f / 256 * 0.5f);
  }
}

TEST(SpringSegment, SettleTimeEdges) {
  const Segment zero = spring::segment(0.3f, 0.0f, 1.0, 0.0f, 0.0f, 0.01f, 0.1f);
  EXPECT_TRUE(zero.is_rest());
  const Segment within = spring::segment(0.3f, 0.0f, 1.0, 0.001f, 0.0f, 0.01f, 0.1f);
  EXPECT_EQ(within.end, 1.0);
  EXPECT_EQ(within.sample(1.0).offset, 0.0f);
  // A spring so slow it cannot settle within the search ends 120 s after its start.
  const Segment slow = spring::segment(9000.0f, -0.9f, 1.0, 1e6f, 0.0f, 1e-6f, 1e-5f);
  EXPECT_EQ(slow.end, 121.0);
  // A slow spring that settles between the last doubling below 120 s and 120 s ends
  // where it settles: (1 + ωt)·e^(−ωt) falls to 0.001 at ωt ≈ 9.23, about 73 s for a
  // 50 s period.
  const Segment long_critical = spring::segment(50.0f, 0.0f, 1.0, 1.0f, 0.0f, 0.001f, 1.0f);
  EXPECT_NEAR(long_critical.end - 1.0, 9.2335 * 50.0 / 6.2831855, 0.05);
}

TEST(SpringSpecCheck, StopsOnBadParameters) {
  EXPECT_DEATH(SpringSpec::checked(0.0f, 0.0f), "spring duration must be positive seconds");
  EXPECT_DEATH(SpringSpec::checked(10000.0f, 0.0f), "spring duration must be positive seconds");
  EXPECT_DEATH(SpringSpec::checked(0.3f, 1.0f), "spring bounce must be in \\(-1, 1\\)");
  EXPECT_DEATH(SpringSpec::checked(0.3f, std::nanf("")), "spring bounce must be in \\(-1, 1\\)");
  EXPECT_EQ(SpringSpec::checked(0.3f, -0.99f).bounce, -0.99f);
}

TEST(Decay, SegmentAndLimits) {
  const Segment d = spring::decay(4.0f, 0.0, 100.0f, 0.01f, 0.1f);
  EXPECT_EQ(d.kind, Segment::DecayKind);
  EXPECT_FLOAT_EQ(d.sample(0.0).offset, -25.0f);
  EXPECT_FLOAT_EQ(d.sample(0.0).velocity, 100.0f);
  EXPECT_NEAR(d.sample(0.25).velocity, 100.0 * std::exp(-1.0), 1e-3);
  const double w = std::max(std::log(25.0 / 0.01), std::log(100.0 / 0.1)) / 4.0;
  EXPECT_NEAR(d.end, w, 1e-6);
  EXPECT_TRUE(spring::decay(4.0f, 0.0, 0.0f, 0.01f, 0.1f).is_rest());
  const Segment slow = spring::decay(0.0f, 5.0, 1.0f, 0.01f, 0.1f);
  EXPECT_FLOAT_EQ(slow.c[1], 0.001f);
  EXPECT_FLOAT_EQ(slow.c[0], -1000.0f);
  EXPECT_EQ(slow.end, 125.0);
}

}  // namespace
}  // namespace kelp_motion
