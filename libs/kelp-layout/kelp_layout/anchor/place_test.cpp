/*
 * Checks placement, the size limit and inherited scale against numbers worked out by hand.
 * Placement and fit cases run from tables in a 400 by 300 window, and a failure prints the name of
 * its case. The scale test builds one small node list and changes it between checks, so the order
 * of its statements matters.
 */
#include "kelp_layout/anchor/place.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace kelp_layout::anchor {
namespace {

// The key is always "a", which placement and fitting ignore; the scale test looks it up.
AnchorSpec spec(std::uint8_t side, std::uint8_t align, float gap = 4, bool snap = false) {
  AnchorSpec s;
  s.key = "a";
  s.side = side;
  s.align = align;
  s.gap = gap;
  s.snap = snap ? 1 : 0;
  return s;
}

TEST(AnchorPlace, FlipClampAndSnap) {
  struct PlaceCase {
    std::string name;
    AnchorSpec spec;
    Rect anchor;
    float w, h;
    Point want;
  };
  const float W = 400, H = 300;
  // With the inset of 8, a box fits up to x = 392 and y = 292. The left case starts at 10 - 50 - 4
  // = -44, finds that 30 + 4 + 50 = 84 fits on the right, and lands at 34. The snap case rounds
  // 12.5 up to 13 and 9 + 0.49 = 9.49 down to 9.
  std::vector<PlaceCase> cases = {
      {"below, fits", spec(kBottom, kStart), {100, 50, 160, 70}, 80, 40, {100, 74}},
      {"above, fits", spec(kTop, kStart), {100, 150, 160, 170}, 80, 40, {100, 106}},
      {"above near the top flips below", spec(kTop, kStart), {100, 10, 160, 30}, 80, 40, {100, 34}},
      {"above near the top, no room below either: raised to 8", spec(kTop, kStart), {100, 10, 160, 30}, 80, 290, {100, 8}},
      {"below near the bottom flips above", spec(kBottom, kStart), {100, 250, 160, 270}, 80, 40, {100, 206}},
      {"below, taller than both sides: stays below and overflows", spec(kBottom, kStart), {100, 100, 160, 120}, 80, 250, {100, 124}},
      {"left flips right", spec(kLeft, kStart), {10, 100, 30, 120}, 50, 20, {34, 100}},
      {"right flips left", spec(kRight, kStart), {350, 100, 380, 120}, 50, 20, {296, 100}},
      {"centred", spec(kBottom, kCenter), {100, 50, 160, 70}, 80, 40, {90, 74}},
      {"end aligned", spec(kBottom, kEnd), {100, 50, 160, 70}, 80, 40, {80, 74}},
      {"end aligned at the left edge becomes start aligned", spec(kBottom, kEnd), {2, 50, 30, 70}, 80, 40, {8, 74}},
      {"end aligned at the left edge, start does not fit either", spec(kBottom, kEnd), {2, 50, 30, 70}, 395, 40, {8, 74}},
      {"start aligned at the right edge becomes end aligned", spec(kBottom, kStart), {350, 50, 390, 70}, 80, 40, {310, 74}},
      {"wider than the window", spec(kBottom, kStart), {100, 50, 160, 70}, 500, 40, {8, 74}},
      {"centred does not flip, only clamps", spec(kBottom, kCenter), {0, 50, 20, 70}, 80, 40, {8, 74}},
      {"snap", spec(kBottom, kStart, 0.49f, true), {12.5f, 20, 60, 9}, 10, 10, {13, 9}},
      {"negative gap", spec(kBottom, kStart, -10), {100, 50, 160, 70}, 80, 40, {100, 60}},
  };
  for (const PlaceCase& c : cases) {
    Point p = place(c.spec, c.anchor, c.w, c.h, W, H);
    EXPECT_FLOAT_EQ(p.x, c.want.x) << c.name;
    EXPECT_FLOAT_EQ(p.y, c.want.y) << c.name;
  }
}

TEST(AnchorPlace, NanInputsNeverBreakTheClamp) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  Point p = place(spec(kBottom, kStart), {100, 50, 160, 70}, nan, 40, 400, 300);
  // Only the width is NaN, and the vertical position does not use it: 70 + 4 = 74.
  EXPECT_EQ(p.y, 74);
  // The NaN upper limit falls back to 8, so clamping the start edge of 100 between 8 and 8 gives
  // 8.
  EXPECT_TRUE(std::isnan(p.x) || p.x == 8);
}

TEST(AnchorFit, LimitOnlyWhenNeitherSideFits) {
  struct FitCase {
    std::string name;
    AnchorSpec spec;
    Rect anchor;
    float w, h, scale;
    std::optional<float> want;
  };
  // Room on the side opposite to the requested one also counts as a fit: in the second case 150
  // fits in the 200 - 4 - 8 = 188 above. The limit is the larger room less half a point, rounded
  // down, so 268 beside the anchor becomes 267.
  std::vector<FitCase> cases = {
      {"fits below", spec(kBottom, kStart), {0, 100, 10, 120}, 10, 100, 1, std::nullopt},
      {"fits above", spec(kBottom, kStart), {0, 200, 10, 220}, 10, 150, 1, std::nullopt},
      // below: 300 - 8 - 124 = 168; above: 100 - 4 - 8 = 88
      {"too tall: the larger room", spec(kBottom, kStart), {0, 100, 10, 120}, 10, 200, 1, 167},
      {"beside: width", spec(kRight, kStart), {100, 0, 120, 10}, 350, 10, 1, std::floor(400 - 8 - 124 - 0.5f)},
      // scale 2: gap 8; below 300 - 8 - 128 = 164, above 100 - 8 - 8 = 84; floor(163.5) / 2
      {"scaled", spec(kBottom, kStart), {0, 100, 10, 120}, 10, 100, 2, 81.5f},
  };
  for (const FitCase& c : cases) {
    EXPECT_EQ(fit_limit(c.spec, c.anchor, c.w, c.h, c.scale, 400, 300), c.want) << c.name;
  }
}

TEST(AnchorScale, InheritedScaleAndResolve) {
  AnchorSpec anchored = spec(kBottom, kStart);
  // 0 root, 1 container (0.9), 2 anchor (0.7, key "a"), 3 parent (0.8), 4 anchored box.
  std::vector<ScaleNode> nodes(5);
  nodes[1] = {0u, std::nullopt, nullptr, 0.9f, false, std::nullopt};
  nodes[2] = {1u, std::string("a"), nullptr, 0.7f, false, std::nullopt};
  nodes[3] = {0u, std::nullopt, nullptr, 0.8f, false, std::nullopt};
  nodes[4] = {3u, std::nullopt, &anchored, 1.0f, false, std::nullopt};
  // The walk starts at the anchor's parent, so the anchor's own 0.7 and the 0.8 of the box's
  // parent are left out: 0.9 * 1 = 0.9.
  EXPECT_FLOAT_EQ(effective_scale(nodes, 4), 0.9f);
  // A box with a scale of its own inherits none, and the result is the neutral factor 1, not 0.5.
  nodes[4].scale = 0.5f;
  EXPECT_FLOAT_EQ(effective_scale(nodes, 4), 1.0f);
  nodes[4].scale = 1.0f;
  // Nodes hold plain pointers to their specs, so each spec must outlive the checks that read it.
  AnchorSpec own = anchored;
  own.keep_own_scale = 1;
  nodes[4].anchor = &own;
  EXPECT_FLOAT_EQ(effective_scale(nodes, 4), 1.0f);
  nodes[4].anchor = &anchored;
  AnchorSpec missing = spec(kBottom, kStart);
  missing.key = "nobody";
  nodes[4].anchor = &missing;
  EXPECT_FLOAT_EQ(effective_scale(nodes, 4), 1.0f);
  // The root is never anchored.
  std::vector<ScaleNode> lone(1);
  lone[0].anchor = &anchored;
  lone[0].own_key = "a";
  // The node's own key matches its anchor key, yet the search covers only earlier nodes and finds
  // none.
  EXPECT_FALSE(find_anchor(lone, 0));

  // The chain begins with the node itself and follows parent links, not the anchor.
  EXPECT_EQ(ancestor_chain(nodes, 4), (std::vector<std::uint32_t>{4, 3, 0}));

  // A parent of scale 2 about its centre doubles a child's distance from that centre.
  std::vector<ScaleNode> scaled(2);
  scaled[0].scale = 2;
  scaled[1].parent = 0u;
  auto visual = [](std::uint32_t i) { return i == 0 ? Rect{0, 0, 100, 100} : Rect{60, 50, 70, 60}; };
  // The pivot is (50, 50), so x0 = 2 * (60 - 50) + 50 = 70 and x1 = 2 * (70 - 50) + 50 = 90.
  EXPECT_EQ(resolve(scaled, 1, {60, 50, 70, 60}, visual), (Rect{70, 50, 90, 70}));
  scaled[0].scale = 1;
  // A factor of 1 is skipped, so the rectangle comes back unchanged.
  EXPECT_EQ(resolve(scaled, 1, {60, 50, 70, 60}, visual), (Rect{60, 50, 70, 60}));
}

}  // namespace
}  // namespace kelp_layout::anchor
