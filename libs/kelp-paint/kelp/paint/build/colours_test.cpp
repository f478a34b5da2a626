/*
 * Checks colour premultiplication, the stacking of state colours, the folding of the overlay into
 * the fill, and key-path matching for focus. The overlay test needs a real motion scene, because
 * the hover and press amounts are read from it.
 */
#include "kelp/paint/build/colours.h"

#include <gtest/gtest.h>

#include "kelp/el/motion_prop.h"

namespace kelp::paint::build {
namespace {

TEST(InstanceColour, PremultipliedAndEncodedUnderSrgbBlend) {
  struct Case {
    el::Color c;
    bool srgb;
    float factor;
    Vec4 want;
  };
  // In the encoded row, 0.0031308 lies at the end of the linear part of the sRGB curve, so its
  // encoding is a plain multiplication by 12.92; 1 encodes to 1. Both are then multiplied by alpha
  // 0.5, after the encoding.
  const Case cases[] = {
      {{0.2f, 0.4f, 0.6f, 1}, false, 1, {0.2f, 0.4f, 0.6f, 1}},
      {{0.2f, 0.4f, 0.6f, 0.5f}, false, 1, {0.1f, 0.2f, 0.3f, 0.5f}},
      {{0.2f, 0.4f, 0.6f, 1}, false, 0.5f, {0.1f, 0.2f, 0.3f, 0.5f}},
      {{0.0031308f, 1, 0, 0.5f}, true, 1, {0.0031308f * 12.92f * 0.5f, 0.5f, 0, 0.5f}},
  };
  for (const Case& c : cases) {
    const Vec4 v = instance_colour(c.c, c.srgb, c.factor);
    EXPECT_FLOAT_EQ(v.x, c.want.x);
    EXPECT_NEAR(v.y, c.want.y, 1e-7f);
    EXPECT_FLOAT_EQ(v.z, c.want.z);
    EXPECT_FLOAT_EQ(v.w, c.want.w);  // alpha is never encoded
  }
}

TEST(StateOverlay, PressOverHoverOverFocusTint) {
  kelp_motion::Scene scene;
  scene.insert(1, {.rect = {0, 0, 10, 10}}, false, 0);
  scene.set1(1, el::prop_id(el::MotionProp::hover), kelp_motion::ValueKind::Ratio, 1.7f);  // above 1 counts as 1
  scene.set1(1, el::prop_id(el::MotionProp::press), kelp_motion::ValueKind::Ratio, 0.5f);
  StateInputs in{.hover_colour = {0, 1, 0, 0.5f},
                 .press_colour = {0, 0, 1, 1},
                 .focus_tint = el::Color{1, 0, 0, 1},
                 .focus_tinted = true};
  const Vec4 o = state_overlay(scene, 1, in, false);
  // tint (1,0,0,1); hover (0,.5,0,.5) over it = (.5,.5,0,1); press (0,0,.5,.5) over = (.25,.25,.5,1)
  EXPECT_FLOAT_EQ(o.x, 0.25f);
  EXPECT_FLOAT_EQ(o.y, 0.25f);
  EXPECT_FLOAT_EQ(o.z, 0.5f);
  EXPECT_FLOAT_EQ(o.w, 1.0f);
  // The amounts set above remain in the scene, so it is the zero alpha that leaves just the focus
  // tint.
  in.hover_colour.a = 0;  // no hover colour and no hover-colour track: nothing added
  in.press_colour.a = 0;
  EXPECT_EQ(state_overlay(scene, 1, in, false), (Vec4{1, 0, 0, 1}));
}

TEST(BoxColours, OverlayFoldedUnlessAGradientMustShowUnderIt) {
  const Vec4 overlay{0, 0, 0.5f, 0.5f};
  const BoxColours plain = box_colours_of({1, 0, 0, 1}, overlay, true, false, false);
  EXPECT_TRUE(plain.folded);
  // Half of the red fill shows through the overlay's alpha of 0.5: 1 x 0.5 red plus 0.5 blue, with
  // alpha 0.5 + 0.5 x 1 = 1.
  EXPECT_EQ(plain.fill, (Vec4{0.5f, 0, 0.5f, 1}));
  const BoxColours graded = box_colours_of({1, 0, 0, 1}, overlay, true, true, false);
  EXPECT_FALSE(graded.folded);
  EXPECT_EQ(graded.fill, (Vec4{1, 0, 0, 1}));
  const BoxColours material = box_colours_of({1, 0, 0, 1}, overlay, false, false, false);
  EXPECT_EQ(material.fill, overlay);  // a box painted elsewhere still shows its state
}

TEST(FocusWithin, OnlyTheNodeOrAPathBelowIt) {
  EXPECT_TRUE(focus_within("a/b", "a/b"));
  EXPECT_TRUE(focus_within("a/b/c", "a/b"));
  // "a/b" is a prefix of this key too, but the character after it is not a slash.
  EXPECT_FALSE(focus_within("a/bc", "a/b"));
}

}  // namespace
}  // namespace kelp::paint::build
