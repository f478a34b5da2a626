/*
 * Pins the fade numbers from the ramp function up to the merged clip. The first test feeds the
 * packed edge spec straight to the ramp; the next ones run whole containers, declared fades and
 * growth rows through the clip and compare rectangle, widths and origins. The last checks the
 * rounding of the scroll shift.
 */
#include "kelp/paint/build/edge_fades.h"

#include <gtest/gtest.h>

#include "kelp/text/paint/box_fill.h"

namespace kelp::paint::build {
namespace {

// The edge spec's word carries the distance and the flags to the fade's length.
TEST(EdgeFades, RampFollowsTheScrolledDistance) {
  struct Ramp {
    float width, offset;
  };
  struct Case {
    EdgeSpec spec;
    double distance;
    Ramp want;
  } cases[] = {
      {{}, 0, {0, 0}},
      {{}, 7.5, {20, 0.5f}},  // coverage 0.5 at the edge
      {{}, 15, {10, 0}},
      {{}, 40, {10, 0}},
      {{.distance = 30}, 15, {20, 0.5f}},
      {{.linear = true}, 7.5, {-20, 0.5f}},
      {{.linear = true}, 0, {-0.0f, 0}},
      {{.grow = true}, 3, {6, 0}},
      {{.grow = true}, 300, {10, 0}},
      {{.grow = true, .linear = true}, 3, {-6, 0}},
  };
  for (const Case& c : cases) {
    // The size is 10 pixels at scale 2. With grow set, a distance of 3 points gives 3 × 2 = 6
    // pixels, while 300 points stop at the full 10.
    const auto [width, offset] = text::paint::fade_alpha(c.spec.word(), 10, c.distance, 2);
    EXPECT_FLOAT_EQ(width, c.want.width) << c.distance;
    EXPECT_NEAR(offset, c.want.offset, 1e-6f) << c.distance;
  }
}

TEST(EdgeFades, ScrollEdgesOfAContainer) {
  const Vec4 box{0, 0, 100, 200};
  struct Case {
    const char* what;
    ContainerFades fades;
    ScrollPosition scroll;
    Fades4 widths;
    Vec4 origin;
  } cases[] = {
      {"at the top",
       {.axes = el::ScrollAxes::Vertical, .size = 10},
       {.offset_y = 0, .max_y = 100},
       {0, 0, 0, 10},
       {-1e6f, -1e6f, 1e6f, 200}},
      {"half way into the top ramp",
       {.axes = el::ScrollAxes::Vertical, .size = 10},
       {.offset_y = 7.5, .max_y = 100},
       {0, 20, 0, 10},
       {-1e6f, -10, 1e6f, 200}},
      {"pinned at its end",
       {.axes = el::ScrollAxes::Vertical, .size = 10},
       {.offset_y = 50, .max_y = 100, .pinned_y = 100.0},
       {0, 10, 0, 0},
       {-1e6f, 0, 1e6f, 1e6f}},
      {"far edges only",
       {.axes = el::ScrollAxes::Both, .size = 10, .spec = {.far_edges_only = true}},
       {.offset_y = 50, .max_y = 100, .offset_x = 5, .max_x = 40},
       {0, 0, 10, 10},
       {-1e6f, -1e6f, 100, 200}},
      {"horizontal only",
       {.axes = el::ScrollAxes::Horizontal, .size = 10},
       {.offset_y = 50, .max_y = 100, .max_x = 40},
       {0, 0, 10, 0},
       {-1e6f, -1e6f, 100, 1e6f}},
  };
  // Nothing is declared, so every width comes from the scroll position. Half way into the ramp the
  // top is 20 wide and starts at 0 - 20 × 0.5 = -10. With far edges only, 35 points remain to the
  // right and 50 below, both past the 15 point ramp, so both sides have the full 10. An origin of
  // ±1e6 marks a side where no fade was merged.
  for (const Case& c : cases) {
    ClipSet clip;
    add_child_edges(clip, {.box = box, .scale = 1, .container = c.fades, .scroll = c.scroll});
    EXPECT_EQ(clip.rect, box) << c.what;
    EXPECT_EQ(clip.fades, c.widths) << c.what;
    EXPECT_EQ(clip.origin, c.origin) << c.what;
  }
}

TEST(EdgeFades, DeclaredFadesAndInheritedWiderEdges) {
  ClipSet declared;
  // Only the widths are scaled, 2 points to 4 pixels; the box is already in device pixels and its
  // edges become the origins unchanged.
  add_child_edges(declared, {.box = {10, 20, 110, 220}, .scale = 2, .declared = Fades4{2, 2, 2, 2}});
  EXPECT_EQ(declared.fades, (Fades4{4, 4, 4, 4}));
  EXPECT_EQ(declared.origin, (Vec4{10, 20, 110, 220}));

  struct Case {
    float inner_top;
    float want_width;
  } cases[] = {{5, 30}, {40, 10}};
  // The inherited top fade is 30 wide at 0 and the candidate 10. A top 5 further in keeps the 30;
  // at 40 the candidate lies more than 30 further in and replaces it although it is narrower.
  for (const Case& c : cases) {
    ClipSet outer{.fades = {0, 30, 0, 0}, .origin = {-1e6f, 0, 1e6f, 1e6f}};
    add_child_edges(outer, {.box = {0, c.inner_top, 100, 300}, .scale = 1, .declared = Fades4{0, 10, 0, 0}});
    EXPECT_EQ(outer.fades[1], c.want_width) << c.inner_top;
  }
}

TEST(EdgeFades, GrowthRevealClipsAndFadesTheBottom) {
  ClipSet clip;
  add_growth_reveal(clip, {0, 50, 100, 150}, 8, true, 2);
  EXPECT_EQ(clip.rect, (Vec4{-1e6f, 50, 1e6f, 150}));
  EXPECT_EQ(clip.fades, (Fades4{0, 0, 0, 16}));
  EXPECT_EQ(clip.origin.w, 150);
  ClipSet none;
  // A negative reveal returns before the clip is touched, so even the pushing row's top edge is
  // not applied.
  add_growth_reveal(none, {0, 50, 100, 150}, -1, true, 2);
  EXPECT_EQ(none, ClipSet{});
}

TEST(EdgeFades, ScrollShiftOnTheSixtyFourthGrid) {
  struct Case {
    ScrollPosition s;
    float ds;
    float dx, dy;
  } cases[] = {
      {{.offset_y = 10.3, .offset_x = 2.01}, 1, 2.015625f, 10.296875f},
      {{.offset_y = 10, .adjust_y = 0.25f}, 2, 0, 10.25f},
      {{.offset_y = 10, .pinned_y = 90.0}, 1, 0, 90},
  };
  // At scale 1, 10.3 × 64 = 659.2 rounds to 659, which is 10.296875. The adjustment is added
  // before rounding, and a pinned 90 replaces the offset 10 entirely.
  for (const Case& c : cases) {
    const ScrollShift sh = scroll_shift(c.s, true, true, c.ds);
    EXPECT_EQ(sh.dx, c.dx);
    EXPECT_EQ(sh.dy, c.dy);
  }
}

}  // namespace
}  // namespace kelp::paint::build
