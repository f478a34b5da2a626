/*
 * Checks the rounding test, the NaN-aware intersection and the fade merge on small rectangles
 * whose results can be worked out by hand.
 */
#include "kelp/paint/build/clip_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kelp::paint::build {
namespace {

TEST(CornerBands, RegionsInsideTheBandsSeeNoRounding) {
  const Vec4 parent{0, 0, 200, 100};
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    Vec4 region;
    Radii4 radii;
    bool untouched;
  };
  // At radius -10 the bands are 15.286648 wide, so the free span runs from 15.29 to 184.71: 16 to
  // 184 fits, 12 to 188 does not.
  const Case cases[] = {
      {{20, 20, 180, 80}, {8, 8, 8, 8}, true},             // well inside
      {{0, 0, 50, 50}, {8, 8, 8, 8}, false},               // covers the top-left corner
      {{12, 0, 188, 100}, {10, 10, 10, 10}, true},         // between the side bands, circular 10
      {{12, 0, 188, 100}, {-10, -10, -10, -10}, false},    // continuous 10 reaches 15.286648
      {{16, 0, 184, 100}, {-10, -10, -10, -10}, true},
      {{0, 9, 200, 91}, {8, 0, 0, 8}, true},               // between top and bottom bands
      {{50, 50, 50, 60}, {40, 40, 40, 40}, true},          // empty
      {{0, 0, 50, 50}, {nan, 8, 8, 8}, false},             // NaN keeps the rounding
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sees_no_rounding(c.region, parent, c.radii), c.untouched)
        << c.region.x << "," << c.region.y << " r " << c.radii[0];
  }
}

TEST(Intersect, NanBoundYieldsTheOtherSide) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The NaN top gives way to 0; the other sides are max(0, 10), min(100, 50) and min(100, 200).
  EXPECT_EQ(intersect({0, 0, 100, 100}, {10, nan, 50, 200}), (Vec4{10, 0, 50, 100}));
}

TEST(MergeFades, OwnEdgeTakenWhenFurtherInOrWider) {
  ClipSet inherited{.rect = {0, 0, 100, 500}, .fades = {0, 0, 0, 20}, .origin = {0, 0, 100, 500}};
  ClipSet a = inherited;
  merge_fades(a, {0, 0, 0, 10}, {0, 0, 100, 470});  // 30 further in >= 20
  EXPECT_EQ(a.fades[3], 10);
  EXPECT_EQ(a.origin.w, 470);
  ClipSet b = inherited;
  merge_fades(b, {0, 0, 0, 10}, {0, 0, 100, 490});  // 10 further in, narrower
  EXPECT_EQ(b.fades[3], 20);
  EXPECT_EQ(b.origin.w, 500);
  ClipSet c = inherited;
  // The line is just 10 further in, so the width decides: 24 >= 20 by size, and the sign is stored
  // as given.
  merge_fades(c, {0, 0, 0, -24}, {0, 0, 100, 490});  // wider (linear) ramp wins
  EXPECT_EQ(c.fades[3], -24);
}

}  // namespace
}  // namespace kelp::paint::build
