/*
 * Checks segments against values worked out by hand, then the single-lane value built on them and
 * the tolerances of the value kinds. Samples are taken inside a motion, at its end and well past
 * it, because kinds differ in what they report after they finish.
 */
#include "kelp_motion/segment.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kelp_motion/value.h"

namespace kelp_motion {
namespace {

// One expected sample: the time, then the offset from the goal and the velocity there.
struct Point {
  double t;
  float offset;
  float velocity;
};

TEST(Segment, TweenAndCubicSamples) {
  struct Case {
    MotionSpec spec;
    float x;
    float v;
    std::vector<Point> points;
  };
  // A linear tween from 10 over 0.5 s moves at -20 per second and still reports that velocity at
  // time 3, after the offset has reached 0. The last cubic starts and ends at offset 0, so it
  // checks that both its start velocity 1 and end velocity 3 are met.
  const Case cases[] = {
      {MotionSpec::tween(0.5f, Easing::linear()), 10.0f, 0.0f,
       {{0.0, 10.0f, -20.0f}, {0.25, 5.0f, -20.0f}, {0.5, 0.0f, -20.0f}, {3.0, 0.0f, -20.0f}}},
      {MotionSpec::tween(0.3f, Easing::linear()), 10.0f, 0.0f, {{0.15, 5.0f, -33.333336f}, {0.9, 0.0f, -33.333336f}}},
      // A pure starting velocity rises, peaks at a third of the duration, and returns to the goal.
      {MotionSpec::tween(0.3f, Easing::ease_in_out()), 0.0f, 100.0f, {{0.1, 4.4444447f, 0.0f}, {0.3, 0.0f, 0.0f}}},
      {MotionSpec::cubic(1.0f, 0.0f), 1.0f, 0.0f, {{0.0, 1.0f, 0.0f}, {0.5, 0.5f, -1.5f}, {1.0, 0.0f, 0.0f}, {4.0, 0.0f, 0.0f}}},
      {MotionSpec::cubic(2.0f, 3.0f), 0.0f, 1.0f, {{0.0, 0.0f, 1.0f}, {2.0, 0.0f, 3.0f}}},
  };
  for (const Case& c : cases) {
    const Segment s = Segment::from_spec(c.spec, 0.0, c.x, c.v, 0.01f, 0.1f);
    for (const Point& p : c.points) {
      const SegmentSample got = s.sample(p.t);
      EXPECT_NEAR(got.offset, p.offset, 1e-5f) << c.spec.kind << " t=" << p.t;
      EXPECT_NEAR(got.velocity, p.velocity, 1e-4f) << c.spec.kind << " t=" << p.t;
    }
  }
}

TEST(Segment, RestCases) {
  // The decay rests because the starting velocity passed below is 0; the others have no positive
  // duration to run for.
  const MotionSpec rests[] = {MotionSpec::jump(), MotionSpec::tween(0.0f, {}), MotionSpec::tween(-1.0f, {}),
                              MotionSpec::cubic(0.0f, 1.0f), MotionSpec::decay(3.0f)};
  for (const MotionSpec& spec : rests) {
    const Segment s = Segment::from_spec(spec, 1.0, 5.0f, 0.0f, 0.01f, 0.1f);
    EXPECT_TRUE(s.is_rest()) << spec.kind;
    // An end of minus infinity makes any ordinary time count as past the end.
    EXPECT_EQ(s.end, -std::numeric_limits<double>::infinity());
  }
  // The duration is valid here, but with no displacement and no velocity there is nothing to
  // animate.
  EXPECT_TRUE(Segment::from_spec(MotionSpec::tween(1.0f, {}), 1.0, 0.0f, 0.0f, 0.01f, 0.1f).is_rest());
}

// Halfway through, two of the four steps are done, so the offset is 8 * (1 - 0.5) = 4. The curve
// is flat between steps, which makes the velocity 0.
TEST(Segment, StepsTweenHasNoSlopeVelocity) {
  const Segment s = Segment::from_spec(MotionSpec::tween(1.0f, Easing::steps(4, Easing::JumpEnd)), 0.0, 8.0f, 0.0f,
                                       0.01f, 0.1f);
  EXPECT_FLOAT_EQ(s.sample(0.5).offset, 4.0f);
  EXPECT_EQ(s.sample(0.5).velocity, 0.0f);
}

TEST(MotionValue, SpringToContinuesAndIgnoresSameGoal) {
  MotionValue v = MotionValue::at(0.0f);
  v.spring_to(1.0f, 0.3f, 0.0f, 0.0);
  EXPECT_FLOAT_EQ(v.value_at(0.0), 0.0f);
  const float mid = v.value_at(0.1);
  // A copy, since spring_to writes into the same segment.
  const Segment before = v.segments[0];
  v.spring_to(1.0f, 0.9f, 0.5f, 0.1);  // same goal: untouched even with another spring
  EXPECT_EQ(v.segments[0].start, before.start);
  v.spring_to(2.0f, 0.3f, 0.0f, 0.1);
  // Changing the goal from 1 to 2 must not make the value jump at the moment of the change.
  EXPECT_NEAR(v.value_at(0.1), mid, 1e-5f);
  // Exact equality holds because a spring past its end reports offset 0, leaving just the goal.
  EXPECT_EQ(v.value_at(50.0), 2.0f);
  // The tiny duration with bounce 0 becomes a jump, so the value is 5 at the very time of the
  // call.
  v.spring_to(5.0f, 0.000001f, 0.0f, 1.0);
  EXPECT_EQ(v.spec.kind, MotionSpec::Jump);
  EXPECT_EQ(v.value_at(1.0), 5.0f);
}

TEST(ValueKinds, Tolerances) {
  EXPECT_FLOAT_EQ(tolerance(ValueKind::Point, 2.0f), 1.0f / 256);
  // Point's tolerance halves at 2 but does not double at 0.5: strict proportion would give 1/64
  // here, and 1/128 is expected.
  EXPECT_FLOAT_EQ(tolerance(ValueKind::Point, 0.5f), 1.0f / 128);
  EXPECT_FLOAT_EQ(tolerance(ValueKind::Fraction, 2.0f), 1.0f / 1024);
  EXPECT_FLOAT_EQ(tolerance(ValueKind::Trim, 2.0f), 0.0001f);
  EXPECT_FLOAT_EQ(tolerance(ValueKind::Presence, 2.0f), 0.00001f);
  EXPECT_EQ(debug_node(7), "NodeId(7)");
  EXPECT_EQ(debug_prop(3), "PropId(3)");
}

}  // namespace
}  // namespace kelp_motion
