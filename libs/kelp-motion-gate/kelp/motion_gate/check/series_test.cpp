/*
 * Runs scan over short hand-made series and compares its findings field by field with a table,
 * then checks segment_distance, rounded_frames and limits_for on their own. In a row of the table
 * a value's position is its frame number, and series_of turns the row into samples. The expected
 * frames therefore hang on the lengths given to held: lengthening one stretch moves the at, from
 * and to of what follows it.
 */
#include "kelp/motion_gate/check/series.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace kelp::motion_gate::check::series {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SeriesFinding and outside the unnamed one below.
void PrintTo(const SeriesFinding& f, std::ostream* os) {
  *os << "{" << f.kind << " @" << f.at << " " << f.from << "–" << f.to << " size " << f.size << "}";
}

namespace {

constexpr SeriesLimits kLimits{.min_rest_frames = 2, .max_rest_frames = 15, .window_frames = 24, .snap = 1,
                               .flash = 0.5f, .rest = 0.06f};

// One component per frame; NaN marks an absent sample.
std::vector<SeriesSample> series_of(const std::vector<float>& values) {
  std::vector<SeriesSample> out;
  // An absent sample still carries the NaN in its value, so present has to be looked at before the
  // value is used.
  for (const float v : values) out.push_back({.present = !std::isnan(v), .value = {v, 0, 0, 0, 0, 0}});
  return out;
}

std::vector<float> then(std::vector<float> a, const std::vector<float>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<float> held(float v, int n) { return std::vector<float>(static_cast<std::size_t>(n), v); }

struct Case {
  std::string name;
  std::vector<float> values;
  std::vector<SeriesFinding> want;
  // The same weight is given for each frame of the row; the rows for weightless steps set it to 0
  // and -1.
  float weight = 1;
};

std::vector<Case> cases() {
  std::vector<float> drift = held(0, 3);
  // Each step is about 0.1, above the rest limit of 0.06 and below the flash limit of 0.5, so the
  // climb over frames 3 to 12 is a drift and not a step.
  for (int k = 1; k <= 10; ++k) drift.push_back(0.1f * static_cast<float>(k));
  // The first change fills frames 10 to 12, the rest at 1 frames 13 to 16 and the second change
  // frames 17 to 19. The finding is thus at 17, from the last still frame 9 to the landing frame
  // 19, with size 2.
  const std::vector<float> twice = then(then(then(then(held(0, 10), {0.33f, 0.67f, 1}), held(1, 4)), {1.33f, 1.67f, 2}),
                                        held(2, 5));
  const std::vector<float> thrice =
      then(then(twice, {2.33f, 2.67f, 3}), held(3, 5));
  return {
      {"a step between still frames snaps", {0, 0, 0, 1, 1, 1}, {{"snap", 3, 2, 3, 1}}},
      {"a one-frame blip flashes and its step back is claimed", {0, 0, 0, 1, 0, 0, 0}, {{"flash", 3, 2, 5, 1}}},
      {"a drift that snaps back to rest flashes from the resting frame", then(drift, held(0, 3)),
       {{"flash", 13, 2, 13, 1}}},
      {"two changes the same way with a rest of four frames change twice", twice, {{"changes-twice", 17, 9, 19, 2}}},
      {"three such changes report only the first pair", thrice, {{"changes-twice", 17, 9, 19, 2}}},
      {"a rest of one frame is too short", then(then(then(held(0, 10), {0.33f, 0.67f, 1}), {1}), {1.33f, 1.67f, 2, 2, 2}),
       {}},
      {"a rest longer than the longest is too long",
       then(then(then(held(0, 10), {0.33f, 0.67f, 1}), held(1, 16)), {1.33f, 1.67f, 2, 2, 2}), {}},
      {"two changes of opposite ways do not change twice",
       then(then(then(held(0, 10), {0.33f, 0.67f, 1}), held(1, 4)), {0.67f, 0.33f, 0, 0, 0}), {}},
      {"a step at the first frame and at the last can snap", {0, 1}, {{"snap", 1, 0, 1, 1}}},
      {"a step with no weight is not reported", {0, 0, 0, 1, 1, 1}, {}, 0},
      {"a negative weight is not reported", {0, 0, 0, 1, 1, 1}, {}, -1},
      {"an empty series has no findings", {}, {}},
      {"a single sample has no findings", {1}, {}},
      {"every other sample absent has no findings", {0, NAN, 1, NAN, 0, NAN, 1}, {}},
      {"an absent sample ends the settle search", {0, 0, 0, 1, NAN, 1, 1}, {{"snap", 3, 2, 3, 1}}},
  };
}

class Scan : public ::testing::TestWithParam<Case> {};

TEST_P(Scan, FindsTheChangesThatLandBadly) {
  const Case& c = GetParam();
  const std::vector<SeriesSample> samples = series_of(c.values);
  const std::vector<SeriesFinding> got = scan(samples, kLimits, [&](std::uint64_t) { return c.weight; });
  // This has to be an ASSERT: the loop below indexes want by the size of got and would run past
  // its end if got were longer.
  ASSERT_EQ(got.size(), c.want.size()) << ::testing::PrintToString(got);
  for (std::size_t k = 0; k < got.size(); ++k) {
    EXPECT_EQ(got[k].kind, c.want[k].kind);
    EXPECT_EQ(got[k].at, c.want[k].at);
    EXPECT_EQ(got[k].from, c.want[k].from);
    EXPECT_EQ(got[k].to, c.want[k].to);
    EXPECT_NEAR(got[k].size, c.want[k].size, 1e-5f);
  }
}

// GoogleTest allows only letters, digits and underscores in a parameter name and wants each one
// unique, so two case names must differ in more than punctuation.
std::string name_of(const ::testing::TestParamInfo<Case>& info) {
  std::string out;
  for (const char ch : info.param.name) out += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return out;
}

INSTANTIATE_TEST_SUITE_P(Series, Scan, ::testing::ValuesIn(cases()), name_of);

TEST(SegmentDistance, MeasuresFromTheNearestPointOfTheSegment) {
  struct Row {
    Value p, a, b;
    float want;
  };
  // Components not given are zero. In the row past the end, the nearest point to (5, 4) is (2, 0),
  // so the offset is (3, 4) and the distance 5.
  const std::vector<Row> rows{
      {{1, 1}, {0, 0}, {2, 0}, 1},      // above the middle
      {{-3, 4}, {0, 0}, {2, 0}, 5},     // past the start
      {{5, 4}, {0, 0}, {2, 0}, 5},      // past the end
      {{3, 4}, {0, 0}, {0, 0}, 5},      // a segment of no length is its start
      {{1, 0}, {0, 0}, {2, 0}, 0},      // on it
  };
  for (const Row& r : rows) EXPECT_FLOAT_EQ(segment_distance(r.p, r.a, r.b), r.want);
}

TEST(Limits, RoundHalvesAwayAndSaturate) {
  EXPECT_EQ(rounded_frames(0.4, 60), 24u);
  EXPECT_EQ(rounded_frames(0.25, 60), 15u);
  EXPECT_EQ(rounded_frames(0.25, 10), 3u);  // 2.5 rounds away from zero
  EXPECT_EQ(rounded_frames(-1, 60), 0u);
  EXPECT_EQ(rounded_frames(NAN, 60), 0u);
  EXPECT_EQ(rounded_frames(1e30, 1e30), std::numeric_limits<std::uint64_t>::max());
  // The frame counts agree with the direct calls above: 0.25 s at 60 fps is 15 frames and 0.4 s is
  // 24.
  const SeriesLimits at60 = limits_for(60, 0.04f);
  EXPECT_EQ(at60.max_rest_frames, 15u);
  EXPECT_EQ(at60.window_frames, 24u);
  EXPECT_EQ(at60.snap, 1.0f);
  EXPECT_EQ(at60.flash, 0.5f);
}

}  // namespace
}  // namespace kelp::motion_gate::check::series
