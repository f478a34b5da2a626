/*
 * Runs rasterize and the OKLab conversions on small hand-made display lists. Most checks read the
 * first cell back through first_red as linear light, so the expected numbers are plain coverage
 * fractions.
 */
#include "kelp/motion_gate/record/raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kelp::motion_gate::check::raster {
namespace {

draw::Instance rect(float x, float y, float w, float h, draw::Vec4 fill, float kind = 0) {
  // params.y is the kind rasterize chooses by; params.x stays 0, so a kind 0 rect has no border.
  return {.rect = {x, y, w, h}, .fill = fill, .params = {0, kind, 0, 0}, .clip = draw::CLIP_UNBOUNDED};
}

draw::Instance layer(float alpha) { return {.fill = {0, 0, 0, alpha}, .params = {0, 8, 0, 0}, .clip = draw::CLIP_UNBOUNDED}; }
// Needs no clip, since rasterize reads nothing but the kind from it.
draw::Instance scope_end() { return {.params = {0, 9, 0, 0}}; }

constexpr draw::Vec4 kWhite{1, 1, 1, 1};

// The first cell's red as linear light.
float first_red(const std::vector<draw::Instance>& list, float scale = 1) {
  // 24 by 24 points make a 2 by 2 grid, whose cell 0 covers 12 * scale device pixels each way.
  return cell_linear_rgb(rasterize(list, {}, 24, 24, scale), 0)[0];
}

TEST(FrameRaster, EmptyListsAreBlackAndEveryViewportHasACell) {
  const FrameRaster none = rasterize({}, {}, 0, 0, 1);
  EXPECT_EQ(none.cols, 1u);
  EXPECT_EQ(none.rows, 1u);
  // 25 points need ceil(25 / 12) = 3 columns and 12 points exactly one row; the scale does not
  // change the counts.
  const FrameRaster black = rasterize({}, {}, 25, 12, 2);
  EXPECT_EQ(black.cols, 3u);
  EXPECT_EQ(black.rows, 1u);
  for (const auto& c : black.cells) EXPECT_EQ(c, (std::array<std::int16_t, 3>{0, 0, 0}));
}

TEST(FrameRaster, CoverageWeightsTheColourOfEachCell) {
  // The expected red is coverage times weight: 6 by 6 in a 12 by 12 cell is 36 / 144 = 0.25, and a
  // fully covering glyph gives its weight of 0.35.
  const struct {
    const char* name;
    std::vector<draw::Instance> list;
    float scale;
    float red;
  } cases[] = {
      {"a white cell-sized rect", {rect(0, 0, 12, 12, kWhite)}, 1, 1},
      {"the same at scale 2 in device pixels", {rect(0, 0, 24, 24, kWhite)}, 2, 1},
      {"a quarter of the cell", {rect(0, 0, 6, 6, kWhite)}, 1, 0.25f},
      {"a glyph over the whole cell", {rect(0, 0, 12, 12, kWhite, 2)}, 1, 0.35f},
      {"an inset shadow changes nothing", {rect(0, 0, 12, 12, kWhite, 3)}, 1, 0},
      {"a backdrop blur changes nothing", {rect(0, 0, 12, 12, kWhite, 13)}, 1, 0},
      {"a layer above alpha 1 composites at 1", {layer(2), rect(0, 0, 12, 12, kWhite), scope_end()}, 1, 1},
      {"a layer of negative alpha vanishes", {layer(-1), rect(0, 0, 12, 12, kWhite), scope_end()}, 1, 0},
      {"a layer left open is composited at the end", {layer(1), rect(0, 0, 12, 12, kWhite)}, 1, 1},
      {"a scope end with no layer open is ignored", {scope_end(), rect(0, 0, 12, 12, kWhite)}, 1, 1},
  };
  // The tolerance takes up the rounding to 1/8192 on the way through OKLab.
  for (const auto& c : cases) EXPECT_NEAR(first_red(c.list, c.scale), c.red, 0.002f) << c.name;
}

TEST(FrameRaster, OklabCellsOfWhiteAndBlack) {
  const std::vector<std::array<float, 4>> cells{{1, 1, 1, 1}, {0, 0, 0, 0}, {0.5f, 0.5f, 0.5f, 0.5f}};
  const auto lab = to_oklab_cells(cells);
  EXPECT_NEAR(lab[0][0], 8192, 2);
  EXPECT_NEAR(lab[0][1], 0, 2);
  EXPECT_EQ(lab[1], (std::array<std::int16_t, 3>{0, 0, 0}));
  // Half-covered white reads as linear grey 0.5, whose L is cbrt(0.5), about 0.794 or 6502 when
  // scaled.
  EXPECT_NEAR(lab[2][0], 8192 * std::cbrt(0.5f), 2);
}

}  // namespace
}  // namespace kelp::motion_gate::check::raster
