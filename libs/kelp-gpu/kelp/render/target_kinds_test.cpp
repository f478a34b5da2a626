/*
 * Runs target_kinds over a table of small streams and compares both kind masks and the nested flag
 * with the expected ones. Runs are {first, end, kind} and layers {first, end, nested}, with
 * half-open ranges. Fields left out of an expected value stay zero or false and are compared too.
 */
#include "kelp/render/target_kinds.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelp::render {
namespace {

constexpr std::uint32_t bit(int kind) { return 1u << kind; }

// In the spanning case, run [0, 10) meets layers [1, 3) and [5, 8): the pieces before, between and
// after them set the frame bit, the insides set the layer bit. Run [0, 4) with layer [2, 4)
// reaches the frame through [0, 2) alone.
TEST(TargetKinds, EachKindCountsForTheTargetsItIsDrawnInto) {
  // Expected in neither mask, although its run fills the layer.
  constexpr int any = gpu::shaders::ANY_KIND;
  const struct Case {
    const char* name;
    std::vector<KindRun> runs;
    std::vector<LayerInside> layers;
    TargetKinds want;
  } cases[] = {
      {"no layers", {{0, 3, 0}, {3, 5, 2}}, {}, {.frame = bit(0) | bit(2)}},
      // layer record 1, rects inside [2, 4), scope end 4, a glyph after it
      {"a layer of rects",
       {{0, 1, 1}, {1, 2, 8}, {2, 4, 0}, {4, 5, 9}, {5, 6, 2}},
       {{2, 4, false}},
       {.frame = bit(1) | bit(8) | bit(9) | bit(2), .layers = bit(0)}},
      {"a run that fills the layer",
       {{0, 1, 8}, {1, 6, 0}, {6, 7, 9}},
       {{1, 6, false}},
       {.frame = bit(8) | bit(9), .layers = bit(0)}},
      {"a run beginning before the layer and ending in it",
       {{0, 4, 0}, {4, 5, 9}},
       {{2, 4, false}},
       {.frame = bit(0) | bit(9), .layers = bit(0)}},
      {"a run spanning two layers and the gap between",
       {{0, 10, 4}},
       {{1, 3, false}, {5, 8, false}},
       {.frame = bit(4), .layers = bit(4)}},
      {"a nested layer draws into a layer target",
       {{0, 1, 8}, {1, 2, 8}, {2, 3, 5}, {3, 4, 9}, {4, 5, 1}, {5, 6, 9}},
       {{1, 5, false}, {2, 3, true}},
       {.frame = bit(8) | bit(9), .layers = bit(8) | bit(5) | bit(9) | bit(1), .nested = true}},
      {"the every-kind pipeline's runs count for no kind",
       {{0, 1, 8}, {1, 3, any}, {3, 4, 9}},
       {{1, 3, false}},
       {.frame = bit(8) | bit(9)}},
      {"an empty layer", {{0, 1, 8}, {1, 2, 9}}, {{1, 1, false}}, {.frame = bit(8) | bit(9)}},
  };
  // EXPECT lets the remaining cases run after a mismatch, and the name tells which one failed.
  for (const Case& c : cases) {
    const TargetKinds got = target_kinds(c.runs, c.layers);
    EXPECT_EQ(got.frame, c.want.frame) << c.name;
    EXPECT_EQ(got.layers, c.want.layers) << c.name;
    EXPECT_EQ(got.nested, c.want.nested) << c.name;
  }
}

}  // namespace
}  // namespace kelp::render
