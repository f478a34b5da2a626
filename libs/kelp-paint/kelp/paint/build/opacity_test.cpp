/*
 * Feeds opacity_of single sets of inputs and checks visibility, the layer choice and the values
 * passed down, and puts its result through shown_for_input for pointer input. Inputs a case leaves
 * out keep their defaults, where opacities and goals are 1, so each case names just what differs
 * from a fully shown node.
 */
#include "kelp/paint/build/opacity.h"

#include <gtest/gtest.h>

namespace kelp::paint::build {
namespace {

TEST(Opacity, LayerOnlyWhereOneInstanceCannotCarryIt) {
  struct Case {
    const char* what;
    OpacityInputs in;
    bool visible;
    bool layer;
    float own;
    float node;
  };
  // The scene's opacity carries the element's own, as the apply's opacity track does.
  const Case cases[] = {
      {"fill only at 0.5", {.scene_opacity = 0.5f, .element_opacity = 0.5f, .painted_parts = 1}, true, false, 0.5f, 0.5f},
      {"fill and text at 0.5", {.scene_opacity = 0.5f, .element_opacity = 0.5f, .painted_parts = 2}, true, true, 0.5f,
       0.5f},
      {"one child at 0.5", {.scene_opacity = 0.5f, .element_opacity = 0.5f, .has_child = true}, true, true, 0.5f, 0.5f},
      {"fading presence, fill and text", {.scene_opacity = 0.5f, .painted_parts = 2}, true, false, 0.5f, 0.5f},
      {"scene 0.0005", {.scene_opacity = 0.0005f, .element_opacity = 0.5f, .has_child = true}, false, false, 0.0005f,
       0.0005f},
      {"element 0", {.scene_opacity = 0.0f, .element_opacity = 0.0f, .painted_parts = 2}, false, false, 0.0f, 0.0f},
      {"presence blur", {.presence_blur = 2.0f}, true, true, 1.0f, 1.0f},
      {"three-point polyline", {.scene_opacity = 0.5f, .element_opacity = 0.5f, .shape_segments = 2}, true, true, 0.5f,
       0.5f},
      {"translucent group member", {.group_translucent = true}, true, true, 1.0f, 1.0f},
      {"inherited 0.5", {.inherited = 0.5f, .painted_parts = 2}, true, false, 1.0f, 0.5f},
  };
  for (const Case& c : cases) {
    const Opacity o = opacity_of(c.in);
    EXPECT_EQ(o.visible, c.visible) << c.what;
    EXPECT_EQ(o.opacity_layer, c.layer) << c.what;
    EXPECT_FLOAT_EQ(o.own_opacity, c.own) << c.what;
    EXPECT_FLOAT_EQ(o.node_opacity, c.node) << c.what;
  }
}

// A node takes pointer input while it is seen or fading in towards being seen.
TEST(Opacity, InputWhileShownOrFadingInTowardsShown) {
  struct Case {
    const char* what;
    OpacityInputs in;
    bool takes_input;
  };
  // Cases that only lower the current opacity keep a goal of 1 and so take input. The group at
  // rest has goals of 1 as well, but its rest factor of 0 multiplies the goal too, which hides it
  // from input.
  const Case cases[] = {
      {"shown", {}, true},
      {"entering from nothing", {.scene_opacity = 0.0f}, true},
      {"under a parent entering from nothing", {.inherited = 0.0f}, true},
      {"at rest at opacity 0", {.scene_opacity = 0.0f, .scene_goal = 0.0f}, false},
      {"faded out below 1/1000", {.scene_opacity = 0.0005f, .scene_goal = 0.0f}, false},
      {"still seen while fading out", {.scene_opacity = 0.3f, .scene_goal = 0.0f}, true},
      {"under a parent that rests hidden", {.inherited = 0.0f, .inherited_goal = 0.0f}, false},
      {"in a group resting at 0", {.group_rest = std::pair{0.0f, 1.0f}}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(shown_for_input(opacity_of(c.in)), c.takes_input) << c.what;
}

// Without a stored value the factor starts at the rest value: 0.2 + (1 - 0.2) * 0.5 = 0.6.
TEST(Opacity, GroupRestFollowsTheParentsHover) {
  const Opacity o = opacity_of({.parent_hover = 0.5f, .group_rest = std::pair{0.2f, 1.0f}});
  EXPECT_FLOAT_EQ(o.own_opacity, 0.6f);
  EXPECT_FLOAT_EQ(o.group_hover, 0.5f);  // passed on unchanged without a hover colour
}

TEST(Opacity, HoverAmountClamped) {
  EXPECT_FLOAT_EQ(opacity_of({.hover_driven = true, .hover_value = 1.7f}).group_hover, 1.0f);
  // A hover-driven node without a value of its own counts as 0 and does not fall back to the
  // parent's 0.3.
  EXPECT_FLOAT_EQ(opacity_of({.parent_hover = 0.3f, .hover_driven = true}).group_hover, 0.0f);
}

// 0.5 * 0.5 gives 0.25; multiplying the declared opacity in again would give 0.125.
TEST(Opacity, SequenceFactorScalesWhatChildrenInherit) {
  const Opacity o = opacity_of({.scene_opacity = 0.5f, .element_opacity = 0.5f, .sequence_factor = 0.5f});
  EXPECT_FLOAT_EQ(o.node_opacity, 0.25f);
  EXPECT_FLOAT_EQ(o.passed_on, 0.25f);
  EXPECT_FLOAT_EQ(o.own_opacity, 0.25f);
}

}  // namespace
}  // namespace kelp::paint::build
