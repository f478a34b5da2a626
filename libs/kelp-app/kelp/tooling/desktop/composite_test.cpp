/*
 * Checks the compositor's plain arithmetic without a GPU context: how a backdrop is cut and
 * flattened, and how large a shadow mask is.
 */
#include "kelp/tooling/desktop/composite.h"

#include <gtest/gtest.h>

namespace kelp::desktop::composite {
namespace {

TEST(DesktopComposite, BackdropsAreCutAroundTheirCentreToCoverTheOutput) {
  // In the first case 1600 output rows take all 2160 source rows, so 2560 columns take 3456, and
  // (3840 - 3456) / 2 = 192 are cut on each side. In the last the cut height would fall below one
  // pixel and is held at 1.
  const struct {
    std::uint32_t bw, bh, w, h;
    Crop crop;
  } cases[] = {
      {3840, 2160, 2560, 1600, {.x = 192, .y = 0, .width = 3456, .height = 2160}},
      {1000, 2000, 1000, 1000, {.x = 0, .y = 500, .width = 1000, .height = 1000}},
      {2560, 1600, 2560, 1600, {.x = 0, .y = 0, .width = 2560, .height = 1600}},
      {1, 1, 4000, 3, {.x = 0, .y = 0, .width = 1, .height = 1}},
  };
  for (const auto& c : cases) EXPECT_EQ(cover_crop(c.bw, c.bh, c.w, c.h), c.crop) << c.bw << "x" << c.bh;
}

TEST(DesktopComposite, BackdropsArePremultipliedAndMadeOpaque) {
  const pixels::RgbaImage picture{.width = 3, .height = 1, .pixels = {255, 255, 255, 128, 10, 20, 30, 0, 200, 100, 50, 255}};
  EXPECT_EQ(prepare_backdrop(picture, 3, 1).pixels,
            (std::vector<std::uint8_t>{128, 128, 128, 255, 0, 0, 0, 255, 200, 100, 50, 255}));
  // Of another size, it is resized: a flat colour stays flat.
  const pixels::RgbaImage flat{.width = 4, .height = 4, .pixels = std::vector<std::uint8_t>(64, 90)};
  const pixels::RgbaImage resized = prepare_backdrop(flat, 3, 2);
  ASSERT_EQ(resized.pixels.size(), 24u);
  // The alpha is 90 as well, so a colour becomes 8100 / 255 = 31.76, expected as 31: cut down, not
  // rounded.
  for (std::size_t i = 0; i < resized.pixels.size(); ++i)
    EXPECT_EQ(resized.pixels[i], i % 4 == 3 ? 255 : 90 * 90 / 255) << i;
}

TEST(DesktopComposite, MaskMarginAndShadowLooks) {
  // (800 + 2 * 84) / 4 = 242 texels across; below, (1 + 2 * 44) / 4 = 22.25 is rounded up to 23.
  EXPECT_EQ(mask_geometry(800, 600, 2), (MaskGeometry{.pad = 84, .width = 242, .height = 192}));
  EXPECT_EQ(mask_geometry(1, 1, 1), (MaskGeometry{.pad = 44, .width = 23, .height = 23}));
}

}  // namespace
}  // namespace kelp::desktop::composite
