/*
 * Runs a table of masks through apply_motion_mask at scale 2 over one snapped rectangle, each on a
 * fresh copy of its inherited clip, and compares the whole resulting clip, so a side that should
 * stay untouched is checked too.
 */
#include "kelp/paint/build/motion_mask.h"

#include <gtest/gtest.h>

namespace kelp::paint::build {
namespace {

TEST(MotionMask, NarrowsTheOwnClipAndTakesWiderOrFurtherEdges) {
  struct Case {
    const char* name;
    MotionMask mask;
    ClipSet inherited;
    ClipSet want;
  };
  const Vec4 snapped{10, 20, 110, 70};
  const Vec4 unbounded = draw::CLIP_UNBOUNDED;
  // Insets and fades double to device pixels: a right inset of 10 moves 110 to 90, and a bottom
  // inset of 2 moves 70 to 66. Against an inherited fade of 20 whose origin is only 4 away, a fade
  // of 3 becomes 6 and loses, while 12 becomes 24 and wins.
  const Case cases[] = {
      {"no mask", {}, {}, {}},
      {"insets", {.insets = {5, 0, 10, 2}}, {}, {.rect = {20, 20, 90, 66}}},
      {"linear fade at scale 2",
       {.fades = {0, -4, 0, 0}},
       {},
       {.rect = {10, 20, 110, 70}, .fades = {0, -8, 0, 0}, .origin = {unbounded.x, 20, unbounded.z, unbounded.w}}},
      {"an outer clip edge further in stays",
       {.insets = {1, 0, 0, 0}},
       {.rect = {40, -1e6f, 1e6f, 1e6f}},
       {.rect = {40, 20, 110, 70}}},
      {"a narrower fade not far enough in keeps the inherited edge",
       {.insets = {0, 0, 0, 2}, .fades = {0, 0, 0, 3}},
       {.fades = {0, 0, 0, 20}, .origin = {unbounded.x, unbounded.y, unbounded.z, 70}},
       {.rect = {10, 20, 110, 66}, .fades = {0, 0, 0, 20}, .origin = {unbounded.x, unbounded.y, unbounded.z, 70}}},
      {"a wider fade replaces it",
       {.insets = {0, 0, 0, 2}, .fades = {0, 0, 0, 12}},
       {.fades = {0, 0, 0, 20}, .origin = {unbounded.x, unbounded.y, unbounded.z, 70}},
       {.rect = {10, 20, 110, 66}, .fades = {0, 0, 0, 24}, .origin = {unbounded.x, unbounded.y, unbounded.z, 66}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClipSet clip = c.inherited;
    apply_motion_mask(clip, c.mask, snapped, 2);
    EXPECT_EQ(clip, c.want);
  }
}

}  // namespace
}  // namespace kelp::paint::build
