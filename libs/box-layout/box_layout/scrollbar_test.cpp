// A scroll container keeps room for its bar between its border and its content.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "box_layout/node_tree.h"

namespace box_layout {
namespace {

// With border-box sizing and no border or padding, the child's stretched side is the root's 100 by
// 50 less the gutter: a vertical bar of 10 leaves 100 - 10 = 90 across in a block, a horizontal
// one 50 - 10 = 40 down in a flex row. Hidden keeps the full 100, though it makes a scroll
// container too.
TEST(ScrollbarGutter, ContentBoxLeavesRoomForTheBar) {
  struct GutterCase {
    std::string name;
    Display display;
    Overflow x, y;
    float bar;
    Size<float> child;  // the auto-sized child's size
  };
  std::vector<GutterCase> cases = {
      {"flex, vertical scroll", Display::Flex, Overflow::Visible, Overflow::Scroll, 10, {0, 50}},
      {"flex, horizontal scroll", Display::Flex, Overflow::Scroll, Overflow::Visible, 10, {0, 40}},
      {"flex, both", Display::Flex, Overflow::Scroll, Overflow::Scroll, 10, {0, 40}},
      {"block, vertical scroll", Display::Block, Overflow::Visible, Overflow::Scroll, 10, {90, 0}},
      {"block, hidden keeps no gutter", Display::Block, Overflow::Hidden, Overflow::Hidden, 10, {100, 0}},
      {"grid, vertical scroll", Display::Grid, Overflow::Hidden, Overflow::Scroll, 6, {94, 50}},
      {"no bar width", Display::Block, Overflow::Scroll, Overflow::Scroll, 0, {100, 0}},
  };
  for (const GutterCase& c : cases) {
    NodeTree tree;
    // The child is added first because the root's child list needs its id.
    NodeId child = tree.add(Style{});
    Style s;
    s.display = c.display;
    s.overflow_x = c.x;
    s.overflow_y = c.y;
    s.scrollbar_width = c.bar;
    s.size = {Length::points(100), Length::points(50)};
    NodeId root = tree.add(s, {child});
    compute_root_layout(tree, root, {AvailableSpace::definite(400), AvailableSpace::definite(300)});
    EXPECT_EQ(tree.layout(child).size, c.child) << c.name;
    EXPECT_EQ(tree.layout(root).size, (Size<float>{100, 50})) << c.name;
    // A vertical bar takes up width, so overflow_y alone decides this value; horizontal scrolling
    // by itself expects 0.
    EXPECT_EQ(tree.layout(root).scrollbar_size.width, c.y == Overflow::Scroll ? c.bar : 0) << c.name;
  }
}

}  // namespace
}  // namespace box_layout
