/*
 * Checks the region recorder with hand-made inputs: clipping, the counts that tie other regions to
 * the hit list, the undone press scale and the input gate.
 */
#include "kelp/paint/build/regions.h"

#include <gtest/gtest.h>

namespace kelp::paint {
namespace {

// Four nodes share one Regions, so later calls see the hits that earlier ones left. Node 2 records
// hits_before = 1 because its own hit is not counted.
TEST(Regions, PaintOrderWithHitCountsBefore) {
  Regions r;
  record_regions(r, {.node = 1, .painted = {0, 0, 100, 100}, .takes_input = true, .hit_target = true});
  record_regions(r, {.node = 2,
                     .painted = {10, 10, 50, 50},
                     .clip = Vec4{0, 0, 30, 100},
                     .takes_input = true,
                     .hit_target = true,
                     .has_help = true,
                     .drop_target = true});
  // Painted x runs from 60 to 90 but the clip ends at 30, so the intersection is {60, 10, 30, 50},
  // with its left edge beyond its right. Only the hit list keeps such a rectangle.
  record_regions(r, {.node = 3, .painted = {60, 10, 90, 50}, .clip = Vec4{0, 0, 30, 100}, .takes_input = true,
                     .hit_target = true, .pointer_region = true, .drop_target = true, .scroll_container = true});
  record_regions(r, {.node = 4, .painted = {0, 60, 30, 90}, .clip = Vec4{0, 0, 30, 100}, .takes_input = true,
                     .scroll_container = true});
  const std::vector<HitRegion> hits{{1, {0, 0, 100, 100}}, {2, {10, 10, 30, 50}}, {3, {60, 10, 30, 50}}};
  EXPECT_EQ(r.hits, hits);  // the clipped-away node still records its (empty) region
  ASSERT_EQ(r.help.size(), 1u);
  EXPECT_EQ(r.help[0], (HelpRegion{.rect = {10, 10, 30, 50}, .node = 2, .hits_before = 1}));
  ASSERT_EQ(r.drops.size(), 1u);  // node 3's drop rect is empty
  EXPECT_EQ(r.drops[0].hits_before, 1u);
  EXPECT_TRUE(r.pointer_rects.empty());
  // Scroll containers: node 3's is clipped away; node 4's notes the three hit regions before it.
  const std::vector<ScrollRegion> scrolls{{.rect = {0, 60, 30, 90}, .node = 4, .hits_before = 3}};
  EXPECT_EQ(r.scrolls, scrolls);
}

TEST(Regions, PressedElementKeepsItsFullTarget) {
  Regions r;
  record_regions(r, {.node = 7,
                     .painted = {55, 55, 145, 145},
                     .press_scale = 0.9f,
                     .origin = {100, 100},
                     .takes_input = true,
                     .hit_target = true,
                     .has_help = true});
  // (55 - 100) / 0.9 + 100 = 50, and (145 - 100) / 0.9 + 100 = 150; the division is inexact, hence
  // the float comparison.
  EXPECT_FLOAT_EQ(r.hits[0].rect.x, 50);
  EXPECT_FLOAT_EQ(r.hits[0].rect.z, 150);
  EXPECT_EQ(r.help[0].rect, (Vec4{55, 55, 145, 145}));  // help follows what is painted
}

// takes_input overrides the other flags, each of which would otherwise record this unclipped
// rectangle.
TEST(Regions, GateRefusesEveryKind) {
  Regions r;
  record_regions(r, {.node = 1, .painted = {0, 0, 10, 10}, .takes_input = false, .hit_target = true,
                     .has_help = true, .drop_target = true});
  EXPECT_TRUE(r.hits.empty());
  EXPECT_TRUE(r.help.empty());
  EXPECT_TRUE(r.drops.empty());
}

}  // namespace
}  // namespace kelp::paint
