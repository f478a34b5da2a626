// A fixed box passes every positioned ancestor by: the root's containing block (the
// available space) holds it, whatever lies between.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "box_layout/node_tree.h"

namespace box_layout {
namespace {

TEST(FixedPosition, LaidOutInTheRootsContainingBlock) {
  struct FixedCase {
    std::string name;
    Position middle;     // the position of the box between the root and the fixed box's parent
    Display display;     // of the fixed box's parent
    Point<float> want;   // the fixed box's location relative to its parent
  };
  // The root sits at (5, 5) by its margin; the middle box at (20, 30) inside it, with a
  // 4 px border; the parent at the middle box's content start. The fixed box is at right 0,
  // bottom 0 of the 400 x 300 space: (370, 280) from the root's parent.
  const std::vector<FixedCase> cases = {
      {"relative middle, block parent", Position::Relative, Display::Block, {370 - 5 - 20 - 4, 280 - 5 - 30 - 4}},
      {"absolute middle, flex parent", Position::Absolute, Display::Flex, {370 - 5 - 20 - 4, 280 - 5 - 30 - 4}},
      {"static middle, grid parent", Position::Static, Display::Grid, {370 - 5 - 20 - 4, 280 - 5 - 30 - 4}},
  };
  for (const FixedCase& c : cases) {
    NodeTree tree;
    Style fs;
    fs.position = Position::Fixed;
    fs.size = {Length::points(30), Length::points(20)};
    fs.inset.right = Length::points(0);
    fs.inset.bottom = Length::points(0);
    NodeId fixed = tree.add(fs);
    Style ps;
    ps.display = c.display;
    ps.size = {Length::points(50), Length::points(50)};
    NodeId parent = tree.add(ps, {fixed});
    Style ms;
    ms.display = Display::Block;
    ms.position = c.middle;
    ms.size = {Length::points(100), Length::points(100)};
    ms.border = {Length::points(4), Length::points(4), Length::points(4), Length::points(4)};
    ms.inset.left = Length::points(20);
    ms.inset.top = Length::points(30);
    if (c.middle == Position::Static) ms.margin = {Length::points(20), Length::points(0), Length::points(30), Length::points(0)};
    NodeId middle = tree.add(ms, {parent});
    Style rs;
    rs.position = Position::Relative;
    rs.margin = {Length::points(5), Length::points(5), Length::points(5), Length::points(5)};
    rs.size = {Length::points(200), Length::points(200)};
    NodeId root = tree.add(rs, {middle});
    compute_root_layout(tree, root, {AvailableSpace::definite(400), AvailableSpace::definite(300)});
    EXPECT_EQ(tree.layout(middle).location, (Point<float>{20, 30})) << c.name;
    EXPECT_EQ(tree.layout(fixed).location, c.want) << c.name;
    EXPECT_EQ(tree.layout(fixed).size, (Size<float>{30, 20})) << c.name;
  }
}

}  // namespace
}  // namespace box_layout
