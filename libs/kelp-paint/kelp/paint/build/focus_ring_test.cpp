/*
 * Checks the ring's shape through ring_instance and the choice of style through choose_ring. The
 * shape rows use one fixed box and vary offset and radii; the choice rows combine a standard
 * style, a node's own style and an outline, each different, so the result shows which source won.
 */
#include "kelp/paint/build/focus_ring.h"

#include <gtest/gtest.h>

namespace kelp::paint::build {
namespace {

// At device scale 1 a point is a pixel, so the expected sizes below can be read directly.
RingBox box_at(float radius, float device_scale = 1) {
  return {.rect = {10, 10, 100, 40}, .signed_radii = {radius, radius, radius, radius}, .device_scale = device_scale};
}

// The outer edge lies offset plus width away from the box: 2 + 1 moves the corner from 10 to 7 and
// widens 100 to 106. An offset of -1 leaves 1, giving 9 and 102. The mixed radii show that zero
// stays zero and a negative radius keeps its sign.
TEST(FocusRing, RingRectanglesAroundTheBox) {
  struct Case {
    RingStyle style;
    std::array<float, 4> radii;
    Vec4 rect;
    Vec4 want_radii;
    float width;
  } cases[] = {
      {{{0, 0, 1, 1}, 2, 1}, {6, 6, 6, 6}, {7, 7, 106, 46}, {9, 9, 9, 9}, 2},
      {{{0, 0, 1, 1}, 2, 1}, {0, 6, -6, 6}, {7, 7, 106, 46}, {0, 9, -9, 9}, 2},
      {{{0, 0, 1, 1}, 2, 0.2f}, {0, 0, 0, 0}, {7, 7, 106, 46}, {}, 2},   // a fraction of a pixel becomes one
      {{{0, 0, 1, 1}, 2, 0}, {0, 0, 0, 0}, {8, 8, 104, 44}, {}, 2},      // touches the box from outside
      {{{0, 0, 1, 1}, 2, -1}, {0, 0, 0, 0}, {9, 9, 102, 42}, {}, 2},     // straddles the edge
  };
  for (const Case& c : cases) {
    // The radius given here is replaced by the row's four radii.
    RingBox b = box_at(0);
    b.signed_radii = c.radii;
    const auto ring = ring_instance(c.style, b);
    ASSERT_TRUE(ring);
    EXPECT_EQ(ring->rect, c.rect) << c.style.offset;
    EXPECT_EQ(ring->radii, c.want_radii);
    EXPECT_EQ(ring->params, (Vec4{c.width, 0, 0, 1}));
    // The colour must reach the border only.
    EXPECT_EQ(ring->fill, Vec4{});
    EXPECT_EQ(ring->border, (Vec4{0, 0, 1, 1}));
  }
}

// The first style has a width but a transparent colour, the second a colour but no width; either
// alone is enough to draw nothing.
TEST(FocusRing, NothingToDrawWithoutWidthOrColour) {
  EXPECT_FALSE(ring_instance({{0, 0, 0, 0}, 2, 0}, box_at(0)));
  EXPECT_FALSE(ring_instance({{1, 1, 1, 1}, 0, 0}, box_at(0)));
}

TEST(FocusRing, ChoiceBetweenFocusStylesAndOutline) {
  const RingStyle standard{{0, 0.5f, 1, 1}, 3, 0};
  const RingStyle own{{1, 0, 0, 1}, 1, 2};
  const el::Outline outline{.color = {0, 1, 0, 1}, .width = 1, .offset = 0};
  el::ControlRecord within;
  within.focus_ring = el::FocusRing{.color = own.colour, .width = own.width, .offset = own.offset};
  // The only difference between the two records: this one answers to focus on its descendants by
  // key path, the other to in_focused.
  within.ring_within = 1;
  el::ControlRecord plain;
  plain.focus_ring = within.focus_ring;
  // "app/form" is a parent of this path, while "app/fo" merely shares its first letters, so that
  // row must fall back to the outline.
  const std::string_view focused = "app/form/name";
  struct Case {
    const char* what;
    RingInputs in;
    std::optional<RingStyle> want;
  } cases[] = {
      {"standard ring on the focused node", {.focused_node = true, .default_style = standard, .outline = outline}, standard},
      {"runtime style", {.focused_node = true, .runtime_style = own, .default_style = standard}, own},
      {"focus within the node",
       {.default_style = standard, .interaction = &within, .focused_key = focused, .node_key = "app/form"},
       own},
      {"a shorter prefix is not a parent",
       {.default_style = standard, .interaction = &within, .focused_key = focused, .node_key = "app/fo", .outline = outline},
       RingStyle{outline.color, 1, 0}},
      {"own ring while in focus",
       {.default_style = standard, .interaction = &plain, .node_key = "a", .in_focused = true},
       own},
      {"own ring out of focus", {.default_style = standard, .interaction = &plain, .node_key = "a"}, std::nullopt},
      {"outline alone", {.default_style = standard, .outline = outline}, RingStyle{outline.color, 1, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(choose_ring(c.in), c.want) << c.what;
}

}  // namespace
}  // namespace kelp::paint::build
