/*
 * Checks loops, the clock that absorbs frame hitches and the listing of the store's tracks, by
 * asking for values at chosen times. Loops are built by create, given a goal intensity, then read
 * through value or offset, whose first argument, when true, gives a still value in place of the
 * moving one. The clock test shares one clock and one map of loops across its calls, so each
 * expectation depends on the calls before it. The tracks test runs a store through writes, a
 * release and a step before it lists what remains.
 */
#include "kelp_motion/looping.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kelp_motion/clock.h"
#include "kelp_motion/store/tracks.h"

namespace kelp_motion {
namespace {

using looping::Loop;

// Builds a loop whose intensity goal is already 1. A loop straight from create is inactive until
// its intensity is raised, so tests of the curve alone use this to skip the fade.
Loop full(const LoopSpec& spec, double t = 0.0) {
  Loop l = Loop::create(spec, t);
  l.intensity().goals[0] = 1.0f;
  return l;
}

TEST(Loop, PulseAndSpinValues) {
  const Loop pulse = full({curve::Pulse{0.2f, 1.0f}, 1.0, 0.0});
  struct Case {
    double t;
    float want;
  };
  // The pulse climbs for half its period and comes back in the other half: 0.2 at 0, 0.6 at a
  // quarter, 1.0 at the half, 0.6 again at three quarters. Time 1.25 wraps round to 0.25.
  for (const Case c : {Case{0.0, 0.2f}, Case{0.25, 0.6f}, Case{0.5, 1.0f}, Case{0.75, 0.6f}, Case{1.25, 0.6f}}) {
    EXPECT_NEAR(pulse.value(false, c.t, 0.0), c.want, 1e-5f) << c.t;
  }
  // The still value of a pulse is its first bound, 0.2, even at 0.5 s, where the moving pulse is
  // at its peak.
  EXPECT_EQ(pulse.value(true, 0.5, 0.0), 0.2f);
  const Loop spin = full({curve::Spin{}, 2.0, 0.0});
  // Half a second of a two-second period is a quarter of a turn, given in radians.
  EXPECT_FLOAT_EQ(spin.value(false, 0.5, 0.0), 0.25f * 6.2831855f);
  EXPECT_EQ(spin.value(true, 0.5, 0.0), 0.0f);
}

TEST(Loop, UpdateKeepsProgressAcrossPeriodChanges) {
  Loop spin = full({curve::Spin{}, 1.0, 0.0});
  // At 10.25 the one-second spin is a quarter through, so the update stores 0.25 as the phase and
  // starts again from 10.25. One second later the new period of 2 s has added 0.5, hence 0.75 and
  // no visible jump.
  spin.update({curve::Spin{}, 2.0, 0.0}, 10.25);
  EXPECT_DOUBLE_EQ(spin.phase(), 0.25);
  EXPECT_DOUBLE_EQ(spin.start(), 10.25);
  EXPECT_DOUBLE_EQ(spin.progress(11.25), 0.75);
  spin.update({curve::Spin{}, 2.0, 0.0}, 50.0);  // identical: nothing changes
  EXPECT_DOUBLE_EQ(spin.start(), 10.25);
  EXPECT_DEATH(spin.update({curve::Spin{}, 0.0, 0.0}, 1.0),
               "assertion failed: spec.period.is_finite\\(\\) && spec.period > 0.0");
}

TEST(Loop, Sequences) {
  static const Keyframe keys[] = {{{}, 0.0, 0.0f, 1.0f}, {Easing::steps(2, Easing::JumpEnd), 1.0, 10.0f, -1.0f}};
  Loop seq = full({curve::Spin{}, 1.0, 0.0});
  // The start is the update time plus the delay: 3.0 + 0.5 = 3.5. The sequence then runs for its
  // period of 2 s, up to 5.5, after which it is inactive but still holds its last keyframe's 10.
  seq.update({curve::Sequence{keys, 0.0}, 2.0, 0.5}, 3.0);
  EXPECT_DOUBLE_EQ(seq.start(), 3.5);
  EXPECT_EQ(seq.intensity().value_at(3.5), 1.0f);
  EXPECT_EQ(seq.value(false, 3.0, 0.0), 0.0f);  // before its start: the first keyframe
  EXPECT_FALSE(seq.is_active(3.0));
  EXPECT_TRUE(seq.is_active(4.0));
  EXPECT_FLOAT_EQ(seq.value(false, 4.5, 0.0), 5.0f);  // sampled at 0.5 s: steps(2, end) gives half
  EXPECT_EQ(seq.value(false, 6.0, 0.0), 10.0f);
  EXPECT_FALSE(seq.is_active(5.5));
  // The still value of a sequence is its last keyframe, not its first.
  EXPECT_EQ(seq.value(true, 4.0, 0.0), 10.0f);
  EXPECT_DEATH(seq.update({curve::Sequence{keys, 1.0}, 2.0, -1.0}, 1.0),
               "assertion failed: spec.delay.is_finite\\(\\) && spec.delay >= 0.0");
  const Keyframe k = sequence::sample(keys, 0.5);
  EXPECT_EQ(k.b, 0.0f);  // b never interpolates below 0
  // Past the last keyframe its stored values come back as they are, so a negative b survives here.
  EXPECT_EQ(sequence::sample(keys, 9.0).b, -1.0f);
  // A single keyframe leaves nothing to interpolate: times before, at and after it all give its
  // value.
  static const Keyframe one[] = {{{}, 0.3, 4.0f, 2.0f}};
  for (double t : {-1.0, 0.3, 5.0}) EXPECT_EQ(sequence::sample(one, t).a, 4.0f);
  EXPECT_DEATH(sequence::sample({}, 1.0), "index out of bounds");
}

TEST(Loop, SweepOffsetAndWave) {
  const Loop sweep = full({curve::Sweep{Easing::linear(), {0, 0}, {10, 20}}, 1.0, 0.0});
  EXPECT_FLOAT_EQ(sweep.offset(false, 0.25)->x, 2.5f);
  // The still offset is the middle of the sweep, so y is 10, where the moving sweep at 0.25 would
  // give 5.
  EXPECT_FLOAT_EQ(sweep.offset(true, 0.25)->y, 10.0f);
  EXPECT_FALSE(full({curve::Spin{}, 1.0, 0.0}).offset(false, 0.1).has_value());
  static const Stop pts[] = {{0.25f, 0.0f}, {0.75f, 1.0f}};
  const Loop wave = full({curve::Wave{pts, 2.0f, 0.0f, 0.5f, 0.0f}, 1.0, 0.0});
  EXPECT_FLOAT_EQ(wave.value(false, 0.0, 1.0), 0.5f);  // shared time 1 s of a 2 s period
  // 0.2 s of 2 s is position 0.1, before the first stop, so that stop's value holds; 1.9 s is
  // 0.95, past the last stop.
  EXPECT_FLOAT_EQ(wave.value(false, 0.0, 0.2), 0.0f);
  EXPECT_FLOAT_EQ(wave.value(false, 0.0, 1.9), 1.0f);
  EXPECT_EQ(wave.value(true, 0.0, 1.0), 0.5f);
}

TEST(Loop, IntensityFadesAndShift) {
  Loop l = Loop::create({curve::Pulse{0, 1}, 1.0, 0.0}, 0.0);
  EXPECT_FALSE(l.is_active(0.0));
  // The loop counts as active from the moment the fade-in begins, though its intensity is still 0
  // then. After the fade-out starts at 1.0 it stays active until the spring has ended.
  l.intensity().spring_to(1.0f, 0.18f, 0.0f, 0.0);
  EXPECT_TRUE(l.is_active(0.0));
  l.intensity().spring_to(0.0f, 0.18f, 0.0f, 1.0);
  EXPECT_TRUE(l.is_active(1.05));
  EXPECT_FALSE(l.is_active(10.0));
  const double end = l.intensity().segments[0].end;
  // A shift moves the fade's segments along with the start; otherwise the fade would fall out of
  // step with its loop.
  l.shift(2.0);
  EXPECT_DOUBLE_EQ(l.intensity().segments[0].end, end + 2.0);
  EXPECT_DOUBLE_EQ(l.start(), 2.0);
}

TEST(MotionClockTest, HitchAbsorption) {
  Store store;
  store.set_node_rate(2, 0.5f);
  Loops loops;
  loops.emplace(1, full({curve::Spin{}, 1.0, 0.0}));
  loops.emplace(2, full({curve::Spin{}, 1.0, 0.0}));
  static const Keyframe keys[] = {{{}, 0.0, 0.0f, 0.0f}, {{}, 1.0, 1.0f, 0.0f}};
  loops.emplace(3, full({curve::Sequence{keys, 0.0}, 1.0, 0.0}));
  MotionClock clock;
  struct Step {
    double f, m, want;
  };
  const double third = 1.0 / 30;
  const Step steps[] = {{0.0, 0.0, 0.0}, {third, 0.0, third}};
  for (const Step& s : steps) EXPECT_EQ(clock.absorb_hitch(s.f, s.m, 1.0, loops, store), s.want);
  EXPECT_EQ(loops.at(1).start(), 0.0);  // exactly 1/30 shifts nothing
  // A step of 0.1 s is longer than 1/30, so the loops are shifted. Loop 1 moves back by the whole
  // lead of the frame time over the motion time of 0, and loop 2 by half of it, its node running
  // at rate 0.5.
  EXPECT_NEAR(clock.absorb_hitch(third + 0.1, 0.0, 1.0, loops, store), third + 0.1, 1e-12);
  EXPECT_EQ(clock.lag(), 0.0);
  EXPECT_NEAR(loops.at(1).start(), -(third + 0.1), 1e-12);
  EXPECT_NEAR(loops.at(2).start(), -(third + 0.1) * 0.5, 1e-12);
  // The lag never falls below -1/30.
  EXPECT_EQ(clock.absorb_hitch(third + 0.2, 0.5, 1.0, loops, store), -third);
  // Sequences are left out of the shift, so loop 3 keeps its start through both long steps.
  EXPECT_EQ(loops.at(3).start(), 0.0);
}

TEST(Tracks, NamesAndListing) {
  struct Case {
    PropId prop;
    std::string_view name;
  };
  // The scene's own properties and the element paint properties have names;
  // slotted paint properties share theirs; every other number is "custom".
  const Case cases[] = {{12, "custom"},          {63, "custom"},         {96, "custom"},        {65535, "custom"},
                        {0, "opacity"},          {3, "scale"},           {10, "presence"},      {11, "travel"},
                        {64, "fill-color"},      {68, "press-color"},    {69, "shadow-color"},  {72, "shadow-color"},
                        {73, "hover"},           {75, "gradient-color"}, {76, "gradient-color"}, {77, "outline-color"},
                        {78, "border-bottom-color"}, {79, "press-scale"}, {80, "radial-color"}, {87, "radial-color"},
                        {88, "icon-turn"},       {89, "scale"},          {90, "shadow"},        {93, "shadow"},
                        {94, "group-rest"},      {95, "trim"}};
  for (const Case& c : cases) EXPECT_EQ(tracks::prop_name(c.prop), c.name) << c.prop;

  Store store;
  const auto a = store.jump1(5, 0, ValueKind::Fraction, 1);
  store.jump1(6, 3, ValueKind::Ratio, 1);
  const auto gone = store.jump1(7, 2 + 64, ValueKind::Color, 1);
  // The track is unlinked from its node before it is released, and node 7 must then be missing
  // from the listing.
  store.unlink(7, gone.track);
  store.release_track(gone.track);
  Transition tr = Transition::of(MotionSpec::spring(0.3f, 0));
  const float zero[1] = {0};
  store.animate(a.track, zero, tr);
  // 0.01 s is well within the 0.3 s spring, so node 5's track is still running and is listed with
  // true.
  store.set_time(0.01);
  store.step();
  // Only node 5 has a path; for node 6 the empty result makes the listing fall back to "node:6".
  auto listing = tracks::list(store, [](NodeId id) -> std::optional<std::string> {
    if (id == 5) return "/root/card";
    return std::nullopt;
  });
  // Sorting makes the comparison independent of the store's order and puts equal entries side by
  // side, as std::unique needs.
  std::sort(listing.begin(), listing.end());
  listing.erase(std::unique(listing.begin(), listing.end()), listing.end());
  EXPECT_EQ(listing, (std::vector<tracks::Listing>{{"/root/card", "opacity", true}, {"node:6", "scale", false}}));
}

}  // namespace
}  // namespace kelp_motion
