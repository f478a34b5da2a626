#include "kelp/motion_gate/check/evidence.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "kelp/motion_gate/testing/synthetic.h"

namespace kelp::motion_gate::check::evidence {
namespace {

using testing::Synthetic;
using Px = std::array<std::uint8_t, 3>;

Px px(const pixels::RgbImage& im, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* p = &im.pixels[(static_cast<std::size_t>(y) * im.width + x) * 3];
  return {p[0], p[1], p[2]};
}

constexpr Px kBackground{16, 18, 22};

struct SizeCase {
  std::string name;
  std::uint64_t frames;
  std::array<float, 2> window;
  std::uint64_t centre;
  std::string selector;
  float fill_alpha;  // of the card's painted fill at every frame
  std::uint32_t width, height;
};

TEST(Sheet, HasAColumnPerFrameAroundTheCentreAndARowPerColourShown) {
  const std::vector<SizeCase> cases{
      {"frame 2 of 100 shows frames 0 to 6", 100, {96, 48}, 2, "card", 1, 7 * 30, 12 + 12 + 4},
      {"the last frame shows five", 10, {96, 48}, 9, "card", 1, 5 * 30, 12 + 12 + 4},
      {"five frames past the last shows none", 10, {96, 48}, 14, "card", 1, 0, 12 + 4},
      {"an empty selector earns no colour rows", 10, {96, 48}, 5, "", 1, 9 * 30, 12 + 4},
      {"a selector matching nothing earns none", 10, {96, 48}, 5, "nothing", 1, 9 * 30, 12 + 4},
      {"a fill of alpha 0.02 earns no row", 10, {96, 48}, 5, "card", 0.02f, 9 * 30, 12 + 4},
  };
  for (const SizeCase& c : cases) {
    Synthetic r(c.frames, 60, c.window);
    const std::size_t t = r.track("/app/card");
    r.still(t, 0, c.frames, {0, 0, 40, 20});
    for (std::uint64_t f = 0; f < c.frames; ++f) r.paint(t, f, {.fill = {1, 0, 0, c.fill_alpha}});
    const pixels::RgbImage im = sheet(r.rec(), c.centre, c.selector);
    EXPECT_EQ(im.width, c.width) << c.name;
    EXPECT_EQ(im.height, c.height) << c.name;
  }
}

TEST(Sheet, OutlinesMarkerAndSwatchesAreDrawnWhereTheyBelong) {
  Synthetic r(3, 60, {200, 40});
  const std::size_t card = r.track("/app/card");
  const std::size_t dot = r.track("/app/dot");
  const std::size_t other = r.track("/app/other");
  r.still(card, 0, 3, {8, 8, 40, 20});
  r.still(dot, 0, 3, {0, 0, 4, 4});
  r.still(other, 0, 3, {100, 8, 2, 20});  // under 4 pt wide: no outline
  for (std::uint64_t f = 0; f < 3; ++f) r.paint(card, f, {.fill = {0, 0, 1, 1}, .border = {0, 0, 0, 0}});
  const pixels::RgbImage im = sheet(r.rec(), 1, "card");
  ASSERT_EQ(im.width, 3u * (50 + 6));
  ASSERT_EQ(im.height, 10u + 12 + 4);
  // The window has no pictures: the background shows where no outline lies.
  EXPECT_EQ(px(im, 56 + 20, 5), kBackground);
  EXPECT_EQ(px(im, 56 + 1, 0), (Px{255, 210, 80}));  // the centre's marker
  EXPECT_EQ(px(im, 1, 0), kBackground);
  EXPECT_EQ(px(im, 2, 2), (Px{255, 70, 70}));          // the selected card's corner
  EXPECT_EQ(px(im, 11, 6), (Px{255, 70, 70}));         // and the opposite one
  EXPECT_EQ(px(im, 25, 2), kBackground);                    // the other element's outline is not drawn
  // The dot at the origin blends its grey four times into one pixel at half alpha.
  std::array<float, 3> blended{16, 18, 22};
  for (int k = 0; k < 4; ++k)
    for (std::size_t i = 0; i < 3; ++i)
      blended[i] = static_cast<float>(static_cast<std::uint8_t>(blended[i] * 0.5f + std::array{200, 205, 215}[i] * 0.5f));
  EXPECT_EQ(px(im, 0, 0), (Px{static_cast<std::uint8_t>(blended[0]), static_cast<std::uint8_t>(blended[1]),
                              static_cast<std::uint8_t>(blended[2])}));
  // One row of the blue fill, 50 pixels wide, 4 pixels under the picture.
  EXPECT_EQ(px(im, 0, 14), (Px{0, 0, 255}));
  EXPECT_EQ(px(im, 49, 23), (Px{0, 0, 255}));
  EXPECT_EQ(px(im, 50, 14), kBackground);
  EXPECT_EQ(px(im, 0, 13), kBackground);
}

TEST(Sheet, ATransparentSwatchShowsTheCheckerboard) {
  Synthetic r(1, 60, {40, 40});
  const std::size_t card = r.track("/app/card");
  r.still(card, 0, 1, {0, 0, 40, 40});
  // The outline colour earns the row; the fill, transparent, would not.
  r.paint(card, 0, {.fill = {1, 1, 1, 0}, .outline = {1, 1, 1, 0.5f}});
  const pixels::RgbImage im = sheet(r.rec(), 0, "card");
  ASSERT_EQ(im.height, 10u + 12 + 4);
  // Half white over the checkerboard: 0.5 over black, 1 over white.
  EXPECT_EQ(px(im, 0, 14), (Px{188, 188, 188}));
  EXPECT_EQ(px(im, 5, 14), (Px{255, 255, 255}));
  EXPECT_EQ(px(im, 5, 19), (Px{188, 188, 188}));
}

}  // namespace
}  // namespace kelp::motion_gate::check::evidence
