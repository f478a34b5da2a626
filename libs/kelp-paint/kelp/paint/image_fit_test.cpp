/*
 * Checks image placement against values worked out by hand. The first test runs each fit with
 * snapping off, the second compares full, half and refused snapping, and the third follows the
 * strength as the scale leaves 1.
 */
#include "kelp/paint/image_fit.h"

#include <gtest/gtest.h>

namespace kelp::paint {
namespace {

constexpr auto C = ImageAlign::centre;

TEST(ImageFit, WorkedValues) {
  struct Case {
    const char* name;
    ImageFit fit;
    std::uint32_t align;
    Box box;
    std::uint32_t iw, ih;
    FittedImage want;
  };
  const Box square{0, 0, 200, 200};
  // The 100 × 50 image has ratios 2 and 4 in the square. Contain takes 2 and draws 200 × 100,
  // which leaves 100 points of height, split as 50 above when centred and 100 above at the end.
  // The two zero-width cases expect the box itself back with the full source.
  const std::vector<Case> cases = {
      {"contain", ImageFit::contain, image_alignment(false, C, C), square, 100, 50, {0, 50, 200, 100, 0, 0, 1, 1}},
      {"cover", ImageFit::cover, image_alignment(false, C, C), square, 100, 50, {0, 0, 200, 200, 0.25f, 0, 0.75f, 1}},
      {"fill", ImageFit::fill, image_alignment(false, C, C), square, 100, 50, {0, 0, 200, 200, 0, 0, 1, 1}},
      {"natural", ImageFit::contain, image_alignment(true, C, C), square, 100, 50, {50, 75, 100, 50, 0, 0, 1, 1}},
      {"contain bottom", ImageFit::contain, image_alignment(false, C, ImageAlign::end), square, 100, 50,
       {0, 100, 200, 100, 0, 0, 1, 1}},
      {"cover start", ImageFit::cover, image_alignment(false, ImageAlign::start, C), square, 100, 50,
       {0, 0, 200, 200, 0, 0, 0.5f, 1}},
      {"natural larger than the box", ImageFit::contain, image_alignment(true, C, C), {0, 0, 100, 100}, 400, 400,
       {0, 0, 100, 100, 0.375f, 0.375f, 0.625f, 0.625f}},
      {"zero-width image", ImageFit::contain, 0, {1, 2, 30, 40}, 0, 10, {1, 2, 30, 40, 0, 0, 1, 1}},
      {"zero-width box", ImageFit::cover, 0, {1, 2, 0, 40}, 10, 10, {1, 2, 0, 40, 0, 0, 1, 1}},
  };
  for (const auto& c : cases) {
    // Strength 0 takes the unrounded path, and these inputs give values that floats hold exactly,
    // so plain equality works.
    EXPECT_EQ(image_fit(c.fit, c.align, c.box, c.iw, c.ih, 0), c.want) << c.name;
  }
}

TEST(ImageFit, SnappingRoundsOnlyTheOffsetInsideTheBox) {
  const auto align = image_alignment(false, C, C);
  // 3 × 2 image in a 100 × 100 box: drawn 100 × 66.67, offset 16.67 → 17 at full strength.
  const FittedImage snapped = image_fit(ImageFit::contain, align, {10.25f, 0, 100, 100}, 3, 2, 1);
  EXPECT_EQ(snapped.x, 10.25f);  // the fractional box origin stays
  // The height rounds to 67 first, leaving an offset of 16.5, which std::round takes away from
  // zero to 17.
  EXPECT_EQ(snapped.y, 17.0f);
  EXPECT_EQ(snapped.height, 67.0f);
  const FittedImage half = image_fit(ImageFit::contain, align, {0, 0, 100, 100}, 3, 2, 0.5f);
  // Half strength lands midway between the exact offset 16.67 and the snapped 17, at about 16.83.
  EXPECT_NEAR(half.y, (50.0f - 100.0f / 3.0f + 17.0f) / 2.0f, 1e-4f);
  const FittedImage unsnapped = image_fit(ImageFit::contain, align, {0, 0, 100.1f, 100}, 3, 2, 1);
  EXPECT_NEAR(unsnapped.height, 100.1f * 2.0f / 3.0f, 1e-4f);  // box size not whole: no snapping
}

TEST(ImageFit, SnapStrength) {
  EXPECT_EQ(image_snap_strength(false, 1), 1.0f);
  EXPECT_NEAR(image_snap_strength(false, 1.01f), 0.68f, 1e-4f);
  // 1 - 32 × 0.04 is -0.28, which the clamp lifts to 0.
  EXPECT_EQ(image_snap_strength(false, 1.04f), 0.0f);
  EXPECT_EQ(image_snap_strength(true, 1), 0.0f);
}

}  // namespace
}  // namespace kelp::paint
