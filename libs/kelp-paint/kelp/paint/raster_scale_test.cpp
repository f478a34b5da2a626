/*
 * Checks with tables of worked values how a raster scale is chosen for each scale mode, and how
 * wide the leading indent of a text's first block comes out in device pixels.
 */
#include "kelp/paint/raster_scale.h"

#include <gtest/gtest.h>

namespace kelp::paint {
namespace {

TEST(RasterScale, ByMode) {
  struct Case {
    const char* name;
    ContentParams params;
    RasterScale want;
  };
  // For 1.5, four times log2 is about 2.34, which rounds to 2, and 2^(2/4) is 1.4142135. Scale 5
  // is above the limit of 4, so only the raster scale falls back to 1 while the current scale
  // stays 5.
  const std::vector<Case> cases = {
      {"follow", {.scale = 1.5f}, {1.5f, 1.5f, false}},
      {"quantised to quarter octaves", {.scale = 1.5f, .scale_mode = ScaleMotion::moving}, {1.4142135f, 1.5f, true}},
      {"fixed", {.scale = 1.5f, .raster_scale = 2, .scale_mode = ScaleMotion::changing}, {2, 1.5f, false}},
      {"out of range falls back to 1", {.scale = 5}, {1, 5, false}},
      {"box scaled", {.box_scaled = true, .scale = 3}, {1, 1, false}},
  };
  for (const auto& c : cases) {
    const RasterScale r = raster_scale(c.params);
    // The raster scale may come out of exp2, so it gets a tolerance; the current scale is passed
    // through or set to 1 and must match exactly.
    EXPECT_FLOAT_EQ(r.raster, c.want.raster) << c.name;
    EXPECT_EQ(r.current, c.want.current) << c.name;
    EXPECT_EQ(r.quantised, c.want.quantised) << c.name;
  }
}

TEST(BlockIndent, WorkedValues) {
  using text::BlockKind;
  struct Case {
    std::optional<BlockKind> block;
    float font_size;
    float want;
  };
  const std::vector<Case> cases = {
      {std::nullopt, 16, 0}, {BlockKind{0, 0}, 16, 0},  {BlockKind{1, 0}, 16, 23}, {BlockKind{2, 1}, 16, 46},
      {BlockKind{1, 7}, 16, 92}, {BlockKind{3, 0}, 16, 18}, {BlockKind{4, 0}, 16, 12}, {BlockKind{1, 0}, 10, 18},
      {BlockKind{3, 0}, 10, 14}, {BlockKind{4, 0}, 10, 10}, {BlockKind{1, 5}, 16, 92}, {BlockKind{3, 0}, 8, 14},
      {BlockKind{3, 0}, 20, 22}, {BlockKind{4, 0}, 12, 10}, {BlockKind{9, 0}, 16, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(block_indent(c.block, c.font_size, 1, 1), c.want)
        << (c.block ? int(c.block->kind) : -1) << " level " << (c.block ? int(c.block->level) : 0);
  }
  // The indent is rounded at device scale 2, giving 46, and only then multiplied by 1.5, so the
  // result need not be a whole pixel in general.
  EXPECT_EQ(block_indent(BlockKind{1, 0}, 16, 2, 1.5f), 46 * 1.5f);
}

}  // namespace
}  // namespace kelp::paint
