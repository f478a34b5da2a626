// Frames cut to their --crop regions, stacked into tiles, and the tiles laid
// out in a grid on a grey canvas.
#include "kelp/tooling/strip.h"

#include <gtest/gtest.h>

namespace kelp::tooling::strip {
namespace {

// A frame whose every pixel tells its own place: red = x, green = y.
pixels::RgbaImage numbered_frame(std::uint32_t width, std::uint32_t height) {
  pixels::RgbaImage f{.width = width, .height = height, .pixels = std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t* p = &f.pixels[(std::size_t{y} * width + x) * 4];
      // A byte holds 0 to 255, so places stay distinct only in frames up to 256 pixels each way.
      p[0] = static_cast<std::uint8_t>(x);
      p[1] = static_cast<std::uint8_t>(y);
      // A fixed blue other than 128 means no frame pixel can be mistaken for the grey canvas.
      p[2] = 7;
      p[3] = 255;
    }
  return f;
}

// Doesn't check its range, so the tests assert the image and its size before they read from it.
std::array<std::uint8_t, 4> at(const pixels::RgbaImage& image, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* p = &image.pixels[(std::size_t{y} * image.width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

// Written out again because the canvas colour is private to strip.cpp. The two must change
// together.
constexpr std::array<std::uint8_t, 4> kGreyPixel{128, 128, 128, 255};

// The widest region gives the width of 100, and 20 + 8 + 30 + 8 + 10 gives the height of 76.
TEST(StripStack, RegionsStackFromTheTopWithGreyGapsAndGreyBesideNarrowerOnes) {
  const pixels::RgbaImage frame = numbered_frame(200, 120);
  const std::vector<PixelRect> rects{{.x = 0, .y = 0, .width = 100, .height = 20},
                                     {.x = 10, .y = 50, .width = 60, .height = 30},
                                     {.x = 100, .y = 110, .width = 100, .height = 10}};
  const auto tile = stack_crops(frame, rects, 8);
  ASSERT_TRUE(tile) << tile.error();
  EXPECT_EQ(tile->width, 100u);
  EXPECT_EQ(tile->height, 76u);
  EXPECT_EQ(at(*tile, 5, 3), (std::array<std::uint8_t, 4>{5, 3, 7, 255}));
  EXPECT_EQ(at(*tile, 0, 20), kGreyPixel);  // the gap rows 20 .. 27
  EXPECT_EQ(at(*tile, 0, 27), kGreyPixel);
  // Row 28 is the first after the gap, so it shows the second region's corner, (10, 50) of the
  // frame.
  EXPECT_EQ(at(*tile, 0, 28), (std::array<std::uint8_t, 4>{10, 50, 7, 255}));
  EXPECT_EQ(at(*tile, 60, 30), kGreyPixel);  // beside the 60-pixel region
  EXPECT_EQ(at(*tile, 0, 58), kGreyPixel);   // the gap rows 58 .. 65
  // The third region starts at row 66, so row 75 is its tenth: y is 110 + 9 and x is 100 + 99.
  EXPECT_EQ(at(*tile, 99, 75), (std::array<std::uint8_t, 4>{199, 119, 7, 255}));
}

TEST(StripStack, ARegionMustLieInsideTheFrame) {
  const pixels::RgbaImage frame = numbered_frame(100, 50);
  // 60 + 40 just reaches the frame's width of 100 and fits. One pixel further right, 101 doesn't.
  EXPECT_TRUE(stack_crops(frame, {{.x = 60, .y = 0, .width = 40, .height = 50}}, 8));
  EXPECT_EQ(stack_crops(frame, {{.x = 61, .y = 0, .width = 40, .height = 50}}, 8).error(), "--crop outside the frame");
  EXPECT_EQ(stack_crops(frame, {}, 8)->pixels, frame.pixels);
}

// Five tiles with cols 10 make a canvas only five columns wide, not ten with blank cells.
TEST(StripCompose, TilesFillRowsOfAtMostColsWithGreyLeftInTheLastRow) {
  const struct {
    std::size_t tiles;
    std::uint64_t cols;
    std::uint32_t width, height;
  } cases[] = {
      {1, 10, 10, 6},
      {5, 10, 5 * 10 + 4 * 8, 6},
      {25, 10, 10 * 10 + 9 * 8, 3 * 6 + 2 * 8},
  };
  for (const auto& c : cases) {
    const std::vector<pixels::RgbaImage> tiles(c.tiles, numbered_frame(10, 6));
    const auto canvas = compose(tiles, 8, c.cols);
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->width, c.width) << c.tiles;
    EXPECT_EQ(canvas->height, c.height) << c.tiles;
    // With 25 tiles the last row ends after its fifth cell, so the corner is bare canvas. In the
    // other cases the corner is the last tile's own last pixel, (9, 5).
    EXPECT_EQ(at(*canvas, canvas->width - 1, canvas->height - 1),
              c.tiles == 25 ? kGreyPixel : (std::array<std::uint8_t, 4>{9, 5, 7, 255}))
        << c.tiles;
  }
  EXPECT_FALSE(compose({}, 8, 10));
}

// Cells are 4x3 with a gap of 1, so they start at x 0, 5 and 10.
TEST(StripCompose, TilesOfAnotherSizeThanTheFirstAreCutToTheirCell) {
  // A larger tile is cut, a smaller one leaves grey in its cell.
  const std::optional<pixels::RgbaImage> canvas =
      compose({numbered_frame(4, 3), numbered_frame(6, 5), numbered_frame(2, 1)}, 1, 10);
  ASSERT_TRUE(canvas);
  ASSERT_EQ(canvas->width, 3u * 4 + 2);
  ASSERT_EQ(canvas->height, 3u);
  // The larger tile shows its own pixel (3, 2) at the cell's corner, which proves it is cut from
  // the top left and not scaled down.
  EXPECT_EQ(at(*canvas, 5 + 3, 2), (std::array<std::uint8_t, 4>{3, 2, 7, 255}));
  EXPECT_EQ(at(*canvas, 10 + 1, 0), (std::array<std::uint8_t, 4>{1, 0, 7, 255}));
  // Beside the tile that is 2 wide. The next check looks below its single row.
  EXPECT_EQ(at(*canvas, 10 + 2, 0), kGreyPixel);
  EXPECT_EQ(at(*canvas, 10, 1), kGreyPixel);
}

}  // namespace
}  // namespace kelp::tooling::strip
