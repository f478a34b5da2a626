// The golden-image comparison: the tolerance per channel, the difference image, and the
// files a mismatch leaves for a person to look at.
#include "kelp/pixels/testing/golden_image.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include "talvo_build_paths.h"

namespace kelp::pixels::testing {
namespace {

RgbaImage two_pixels(std::uint8_t second_red) {
  return {.width = 2, .height = 1, .pixels = {40, 80, 120, 255, second_red, 0, 0, 255}};
}

TEST(GoldenImage, DifferenceCountsPixelsBeyondTheTolerance) {
  struct Case {
    std::uint8_t red;
    std::uint32_t over;
    int largest;
  };
  for (const Case c : {Case{100, 0, 0}, Case{102, 0, 2}, Case{103, 1, 3}, Case{0, 1, 100}}) {
    const Difference d = difference(two_pixels(c.red), two_pixels(100), 2);
    EXPECT_EQ(d.pixels_over, c.over) << int{c.red};
    EXPECT_EQ(d.largest, c.largest) << int{c.red};
    // The first pixel is within: the golden pixel dimmed; the second red when beyond.
    EXPECT_EQ(std::vector<std::uint8_t>(d.image.pixels.begin(), d.image.pixels.begin() + 4),
              (std::vector<std::uint8_t>{10, 20, 30, 255}));
    if (c.over == 1) {
      EXPECT_EQ(std::vector<std::uint8_t>(d.image.pixels.begin() + 4, d.image.pixels.end()),
                (std::vector<std::uint8_t>{255, 0, 0, 255}));
    }
  }
}

TEST(GoldenImage, MismatchFailsAndLeavesTheFrameAndTheDifference) {
  if (std::getenv("KELP_UPDATE_GOLDENS") != nullptr) GTEST_SKIP() << "regenerating golden images";
  const std::filesystem::path folder = std::filesystem::path(TALVO_BINARY_DIR) / "kelp-golden-image-test";
  std::filesystem::remove_all(folder);
  ASSERT_TRUE(write_png(folder / "golden" / "pair.png", two_pixels(100)).has_value());
  expect_golden(two_pixels(102), folder / "golden", "pair", folder / "out");  // within: passes, writes nothing
  EXPECT_FALSE(std::filesystem::exists(folder / "out"));
  EXPECT_NONFATAL_FAILURE(expect_golden(two_pixels(0), folder / "golden", "pair", folder / "out"),
                          "1 pixels differ by more than 2 levels (largest 100)");
  const auto actual = read_png(folder / "out" / "pair.actual.png");
  ASSERT_TRUE(actual.has_value());
  EXPECT_EQ(actual->pixels, two_pixels(0).pixels);  // premultiplied bytes round-trip unchanged
  const auto diff = read_png(folder / "out" / "pair.difference.png");
  ASSERT_TRUE(diff.has_value());
  EXPECT_EQ(diff->pixels[4], 255);
  EXPECT_NONFATAL_FAILURE(expect_golden(two_pixels(0), folder / "golden", "missing", folder / "out"),
                          "golden image missing: no file");
}

}  // namespace
}  // namespace kelp::pixels::testing
