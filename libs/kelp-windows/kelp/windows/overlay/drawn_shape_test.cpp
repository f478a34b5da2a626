/*
 * Checks, from tables of named cases, the two steps that turn an overlay's last frame into an X11
 * window shape. Hand-made boxes go through rounded_rows and come back as rows of server pixels; a
 * five-node list goes through drawn_boxes and comes back as the boxes of its outermost painting
 * nodes. The steps are tested apart: no result of drawn_boxes is fed to rounded_rows.
 */
#include "kelp/windows/overlay/drawn_shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/node_paint.h"

namespace kelp::windows::overlay {
namespace {

TEST(OverlayDrawnShape, RoundedBoxesBecomeRowsOfWholePixels) {
  struct Case {
    const char* name;
    std::vector<RoundedBox> boxes;
    float scale;
    // Rows are x, y, width and height, while the boxes above are given by their edges (x0, y0, x1,
    // y1).
    std::vector<ShapeRect> expected;
  };
  // Radius 2 on an 8 x 4 box: the corner circles leave the first and last
  // rows' centres one pixel in from each side.
  const std::vector<ShapeRect> round_8x4 = {{1, 0, 6, 1}, {0, 1, 8, 2}, {1, 3, 6, 1}};
  // For radius 2, row 0 has its centre 1.5 short of the circle's centre line, and 2 - sqrt(4 -
  // 2.25) = 0.68 rounds to an inset of 1; row 1 gives 2 - sqrt(4 - 0.25) = 0.06, so 0. The
  // capsule's insets run 3, 1, 1, 0, and its equal second and third rows merge into one of height
  // 2. The clamped box keeps its right edge at 2, hence the width 2 + 32768 = 32770.
  const std::vector<Case> cases = {
      {"square corners: one rectangle", {{.rect = {0, 0, 10, 4}}}, 1, {{0, 0, 10, 4}}},
      {"round corners", {{.rect = {0, 0, 8, 4}, .radii = {2, 2, 2, 2}}}, 1, round_8x4},
      {"radius limited to half the shorter side", {{.rect = {0, 0, 8, 4}, .radii = {10, 10, 10, 10}}}, 1, round_8x4},
      {"continuous corners count by their size", {{.rect = {0, 0, 8, 4}, .radii = {-2, -2, -2, -2}}}, 1, round_8x4},
      {"scale 2 in server pixels",
       {{.rect = {1, 1, 5, 3}, .radii = {1, 1, 1, 1}}},
       2,
       {{3, 2, 6, 1}, {2, 3, 8, 2}, {3, 5, 6, 1}}},
      {"one round corner", {{.rect = {0, 0, 8, 4}, .radii = {2, 0, 0, 0}}}, 1, {{1, 0, 7, 1}, {0, 1, 8, 3}}},
      {"a capsule's ends",
       {{.rect = {0, 0, 40, 10}, .radii = {5, 5, 5, 5}}},
       1,
       {{3, 0, 34, 1}, {1, 1, 38, 2}, {0, 3, 40, 4}, {1, 7, 38, 2}, {3, 9, 34, 1}}},
      {"outward to whole pixels", {{.rect = {0.5f, 0.5f, 3.5f, 1.5f}}}, 1, {{0, 0, 4, 2}}},
      {"empty box: nothing", {{.rect = {0, 0, 0, 5}}}, 1, {}},
      {"a box that is not a number: nothing", {{.rect = {0, std::nanf(""), 4, 4}}}, 1, {}},
      {"clamped to the protocol's range", {{.rect = {-40000, 0, 2, 1}}}, 1, {{-32768, 0, 32770, 1}}},
      {"each box in turn", {{.rect = {0, 0, 2, 2}}, {.rect = {5, 5, 6, 6}}}, 1, {{0, 0, 2, 2}, {5, 5, 1, 1}}},
  };
  // Order and merging count too: the same pixels split into other rectangles would fail.
  for (const auto& c : cases) EXPECT_EQ(rounded_rows(c.boxes, c.scale), c.expected) << c.name;
}

// A node of the list: its parent, its box (points) and, when it paints, its fill and radius.
commit::FlatNode node(std::optional<std::uint32_t> parent, commit::Rect rect, bool filled, float radius = 0) {
  commit::FlatNode n;
  n.parent = parent;
  n.rect = rect;
  if (filled) {
    commit::paint_mut(n).background = {.r = 1, .g = 1, .b = 1, .a = 1};
    commit::paint_mut(n).radii = {radius, radius, radius, radius};
  }
  return n;
}

TEST(OverlayDrawnShape, TheOutermostPaintingNodesGiveTheDrawnBoxes) {
  // An unpainted root over the whole overlay; a rounded capsule holding a
  // painted dot; an unpainted button that takes the pointer; a painted bubble.
  const auto list = [] {
    // Parents are positions in this list and stand before their children, since drawn_boxes takes
    // over a parent's result only when its index is lower.
    commit::FlatList nodes{
        node(std::nullopt, {0, 0, 200, 80}, false),
        node(0, {20, 40, 180, 72}, true, 16),
        node(1, {30, 50, 40, 60}, true),
        node(0, {2, 2, 12, 12}, false),
        node(0, {40, 4, 160, 30}, true, 12),
    };
    // Ids differ from positions, so a hit region finds its node only through painted.index.
    for (std::size_t i = 0; i < nodes.size(); ++i) nodes[i].id = 100 + i;
    return nodes;
  };
  const RoundedBox capsule{.rect = {20, 40, 180, 72}, .radii = {16, 16, 16, 16}};
  const RoundedBox bubble{.rect = {40, 4, 160, 30}, .radii = {12, 12, 12, 12}};
  struct Case {
    const char* name;
    std::function<void(commit::FlatList&, window_state::PaintedInput&)> change;
    bool with_hits;
    std::vector<RoundedBox> expected;
  };
  // Without the index entry drawn_boxes could not tie the region to a node and would add it even
  // inside a drawn box.
  const auto hit = [](commit::FlatList& nodes, window_state::PaintedInput& painted, std::uint32_t i) {
    painted.index.insert_or_assign(nodes[i].id, i);
    painted.hit_regions.push_back({.id = nodes[i].id, .rect = nodes[i].rect});
  };
  const std::vector<Case> cases = {
      {"painted subtrees", [](auto&, auto&) {}, false, {capsule, bubble}},
      {"a hidden bubble", [](auto& n, auto&) { n[4].hidden = true; }, false, {capsule}},
      {"a bubble faded out",
       [](auto& n, auto& p) {
         p.drawn.assign(n.size(), runtime::PaintEntry{});
         p.drawn[4].opacity = 0;
       },
       false,
       {capsule}},
      {"where the capsule was drawn",
       [](auto& n, auto& p) {
         // Once visual covers a node, the node's own rect is no longer used, so the bubble needs
         // its entry although it has not moved. The capsule's bottom edge becomes 48 + 16 = 64.
         p.visual.assign(n.size(), el::Rect{});
         p.visual[1] = {.x = 20, .y = 48, .width = 160, .height = 16};
         p.visual[4] = {.x = 40, .y = 4, .width = 120, .height = 26};
       },
       false,
       {{.rect = {20, 48, 180, 64}, .radii = capsule.radii}, bubble}},
      {"the pointer's regions: only those on nothing drawn",
       [&](auto& n, auto& p) {
         // Node 1 paints and node 2 is its child, so both regions are dropped; node 3 paints
         // nothing, so its region follows the painted boxes.
         hit(n, p, 1);
         hit(n, p, 2);
         hit(n, p, 3);
       },
       true,
       {capsule, bubble, {.rect = {2, 2, 12, 12}}}},
      {"the pointer's regions left out", [&](auto& n, auto& p) { hit(n, p, 3); }, false, {capsule, bubble}},
  };
  for (const auto& c : cases) {
    commit::FlatList nodes = list();
    window_state::PaintedInput painted;
    c.change(nodes, painted);
    const std::vector<RoundedBox> got = drawn_boxes(nodes, painted, c.with_hits);
    // Stops here on a mismatch, as the loop below indexes both lists by the same position.
    ASSERT_EQ(got.size(), c.expected.size()) << c.name;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].rect.x0, c.expected[i].rect.x0) << c.name << " " << i;
      EXPECT_EQ(got[i].rect.y0, c.expected[i].rect.y0) << c.name << " " << i;
      EXPECT_EQ(got[i].rect.x1, c.expected[i].rect.x1) << c.name << " " << i;
      EXPECT_EQ(got[i].rect.y1, c.expected[i].rect.y1) << c.name << " " << i;
      EXPECT_EQ(got[i].radii, c.expected[i].radii) << c.name << " " << i;
    }
  }
}

}  // namespace
}  // namespace kelp::windows::overlay
