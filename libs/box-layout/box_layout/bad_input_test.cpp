// NaN, infinities and negative values in styles never crash or hang the engine: they
// read as a browser reads an invalid declaration.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "box_layout/node_tree.h"

namespace box_layout {
namespace {

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// One row of the table: set writes the given value into the field under test, so the same row
// serves for NaN, both infinities and a negative number.
struct BadCase {
  std::string name;
  std::function<void(Style&, float)> set;
};

// A 100 x 100 container (of each display) holding the bad child and a 10 x 10 sibling.
void lay_out(Display display, const std::function<void(Style&)>& bad, NodeTree& tree, NodeId& root, NodeId& child,
             NodeId& sibling) {
  Style cs;
  bad(cs);
  // The children go in before the container, because add takes the ids of the children it links.
  child = tree.add(cs);
  Style ss;
  ss.size = {Length::points(10), Length::points(10)};
  // Without this, a 500 point child in the 100 point flex row could squeeze the sibling below the
  // 10 x 10 that the tests expect.
  ss.flex_shrink = 0;
  sibling = tree.add(ss);
  Style rs;
  rs.display = display;
  rs.size = {Length::points(100), Length::points(100)};
  if (display == Display::Grid) rs.grid_template_columns = {TrackEntry::single(TrackSize::of(Length::fr(1)))};
  root = tree.add(rs, {child, sibling});
  compute_root_layout(tree, root, {AvailableSpace::definite(400), AvailableSpace::definite(300)});
}

// Checks position and size only. isfinite is false for NaN and for both infinities; a negative
// position passes, since a negative margin or inset may rightly give one, but a negative size does
// not.
bool finite_layout(const Layout& l) {
  return std::isfinite(l.location.x) && std::isfinite(l.location.y) && std::isfinite(l.size.width) &&
         std::isfinite(l.size.height) && l.size.width >= 0 && l.size.height >= 0;
}

// Crosses 18 fields with four values and three container displays, 216 trees in all. The child
// only has to come out finite, while the container and the sibling must keep their exact sizes.
TEST(BadInput, EveryFieldWithNanInfinityOrNegativeLaysOutFinite) {
  // Some rows set a second field so that the bad one has an effect: flex shrink needs a child
  // wider than the row, aspect ratio needs a width to work from, insets need a positioned box, and
  // the track rows make the child itself a grid.
  std::vector<BadCase> cases = {
      {"width", [](Style& s, float v) { s.size.width = Length::points(v); }},
      {"height percent", [](Style& s, float v) { s.size.height = Length::percent(v); }},
      {"min width", [](Style& s, float v) { s.min_size.width = Length::points(v); }},
      {"max height", [](Style& s, float v) { s.max_size.height = Length::points(v); }},
      {"margin", [](Style& s, float v) { s.margin = {Length::points(v), Length::points(v), Length::points(v), Length::points(v)}; }},
      {"padding", [](Style& s, float v) { s.padding = {Length::points(v), Length::points(v), Length::points(v), Length::points(v)}; }},
      {"border", [](Style& s, float v) { s.border.left = Length::points(v); }},
      {"gap", [](Style& s, float v) { s.gap = {Length::points(v), Length::percent(v)}; }},
      {"flex grow", [](Style& s, float v) { s.flex_grow = v; }},
      {"flex shrink", [](Style& s, float v) { s.flex_shrink = v; s.size.width = Length::points(500); }},
      {"flex basis", [](Style& s, float v) { s.flex_basis = Length::points(v); }},
      {"aspect ratio", [](Style& s, float v) { s.aspect_ratio = v; s.size.width = Length::points(20); }},
      {"inset", [](Style& s, float v) { s.position = Position::Absolute; s.inset = {Length::points(v), Length::points(v), Length::percent(v), Length::auto_()}; }},
      {"fixed inset", [](Style& s, float v) { s.position = Position::Fixed; s.inset = {Length::auto_(), Length::percent(v), Length::auto_(), Length::points(v)}; }},
      {"baseline margin", [](Style& s, float v) { s.align_self = Align::of(item_align::baseline); s.margin.top = Length::points(v); }},
      {"last baseline margin", [](Style& s, float v) { s.align_self = Align::of(item_align::last_baseline); s.margin.bottom = Length::percent(v); }},
      {"grid track", [](Style& s, float v) { s.display = Display::Grid; s.grid_template_columns = {TrackEntry::single(TrackSize::of(Length::points(v))), TrackEntry::single(TrackSize::of(Length::fr(v)))}; }},
      {"auto-fill track", [](Style& s, float v) { s.display = Display::Grid; s.grid_template_columns = {TrackEntry{TrackEntry::Repeat::AutoFill, 1, {TrackSize::of(Length::points(v))}}}; }},
  };
  for (Display display : {Display::Flex, Display::Block, Display::Grid}) {
    for (const BadCase& c : cases) {
      // -25 is a valid margin or inset but an invalid width or padding, so one negative value
      // covers both readings.
      for (float v : {kNan, kInf, -kInf, -25.0f}) {
        // A fresh tree for each combination keeps styles and results of one case out of the next.
        NodeTree tree;
        NodeId root, child, sibling;
        lay_out(display, [&](Style& s) { c.set(s, v); }, tree, root, child, sibling);
        SCOPED_TRACE(c.name + " = " + std::to_string(v) + " in display " + std::to_string(static_cast<int>(display)));
        EXPECT_TRUE(finite_layout(tree.layout(child)));
        EXPECT_TRUE(finite_layout(tree.layout(sibling)));
        // The exact sizes show that a bad value in the child does not spread to its parent or its
        // sibling.
        EXPECT_EQ(tree.layout(root).size, (Size<float>{100, 100}));
        EXPECT_EQ(tree.layout(sibling).size, (Size<float>{10, 10}));
      }
    }
  }
}

TEST(BadInput, InvalidSizesReadAsAuto) {
  // In a 100-wide flex row a child of width auto (any invalid value) takes its content
  // width, zero, and stretches to the row's height.
  for (float v : {kNan, kInf, -10.0f}) {
    NodeTree tree;
    NodeId root, child, sibling;
    // Width and padding are both invalid for these values, so neither adds anything to the child's
    // box.
    lay_out(Display::Flex, [&](Style& s) { s.size.width = Length::points(v); s.padding.left = Length::points(v); }, tree,
            root, child, sibling);
    EXPECT_EQ(tree.layout(child).size, (Size<float>{0, 100})) << v;
    // The child before it takes no room in the row, so the sibling starts at the left edge; any
    // padding let through would move it.
    EXPECT_EQ(tree.layout(sibling).location.x, 0) << v;
  }
}

TEST(BadInput, NonFiniteAvailableSpaceAndMeasureResults) {
  NodeTree tree;
  // The measure function gives the same unusable answer for every constraint it is asked about.
  NodeId leaf = tree.add(Style{}, {}, [](Size<std::optional<float>>, Size<AvailableSpace>) {
    return Size<float>{kNan, -kInf};
  });
  Style rs;
  rs.display = Display::Block;
  NodeId root = tree.add(rs, {leaf});
  compute_root_layout(tree, root, {AvailableSpace::definite(kNan), AvailableSpace::definite(kInf)});
  EXPECT_TRUE(finite_layout(tree.layout(root)));
  // The leaf's width is what its block parent fills it with, and compute_leaf_layout keeps a
  // measured height only when it is finite and above zero, so minus infinity becomes 0.
  EXPECT_EQ(tree.layout(leaf).size, (Size<float>{0, 0}));
}

TEST(BadInput, NegativeAvailableWidthNeverGivesNegativeSizes) {
  // A node of each display and position, with a huge percentage or a huge or infinite
  // value, under a root laid out in a negative width: percentages of the negative
  // containing block turned into negative paddings, sizes and insets.
  struct Case {
    std::string name;
    std::function<void(Style&)> set;
  };
  // Length::percent takes a fraction: 0.5 is 50%, so 1e28 is the 1e30% of the names.
  const std::vector<Case> cases = {
      {"1e30% padding", [](Style& s) { s.padding.left = Length::percent(1e28f); }},
      {"1e30% padding on every side",
       [](Style& s) { s.padding = {Length::percent(1e28f), Length::percent(1e28f), Length::percent(1e28f), Length::percent(1e28f)}; }},
      {"1e30% border", [](Style& s) { s.border.left = Length::percent(1e28f); }},
      {"1e30% width", [](Style& s) { s.size.width = Length::percent(1e28f); }},
      {"1e30% min width", [](Style& s) { s.min_size.width = Length::percent(1e28f); }},
      {"1e30% max width", [](Style& s) { s.max_size.width = Length::percent(1e28f); }},
      {"50% width", [](Style& s) { s.size.width = Length::percent(0.5f); }},
      {"1e30% gap", [](Style& s) { s.gap = {Length::percent(1e28f), Length::percent(1e28f)}; }},
      {"1e30% insets", [](Style& s) { s.inset = {Length::percent(1e28f), Length::percent(1e28f), Length::auto_(), Length::auto_()}; }},
      {"1e30% flex basis", [](Style& s) { s.flex_basis = Length::percent(1e28f); }},
      {"infinite width", [](Style& s) { s.size.width = Length::points(kInf); }},
      {"1e30 width", [](Style& s) { s.size.width = Length::points(1e30f); }},
      {"infinite margin", [](Style& s) { s.margin.left = Length::points(kInf); }},
      {"infinite grow", [](Style& s) { s.flex_grow = kInf; }},
  };
  // Four displays, four positions, 14 rows and two widths give 448 trees. No row sets display or
  // position, so the insets row acts on whichever position the loop has chosen.
  for (Display display : {Display::Flex, Display::Block, Display::Grid, Display::FlowRoot}) {
    for (Position position : {Position::Static, Position::Relative, Position::Absolute, Position::Fixed}) {
      for (const Case& c : cases) {
        // Taken as they stand, the factor 1e28 times -20 is -2e29, which a float holds, but times
        // -1e30 it is -1e58, which overflows to minus infinity. compute_root_layout raises the
        // containing block to 0 first, so the root's own percentages never see either width.
        for (float root_width : {-20.0f, -1e30f}) {
          NodeTree tree;
          Style inner;
          // At 100% the grandchild takes its width from the child, so a bad content width there
          // shows up one level further down as well.
          inner.size.width = Length::percent(1);
          const NodeId grandchild = tree.add(inner);
          Style cs;
          cs.display = display;
          cs.position = position;
          c.set(cs);
          const NodeId child = tree.add(cs, {grandchild});
          const NodeId root = tree.add(Style{}, {child});
          compute_root_layout(tree, root, {AvailableSpace::definite(root_width), AvailableSpace::definite(-20)});
          SCOPED_TRACE(c.name + " in display " + std::to_string(static_cast<int>(display)) + ", position " +
                       std::to_string(static_cast<int>(position)) + ", root width " + std::to_string(root_width));
          for (NodeId n : {root, child, grandchild}) {
            EXPECT_TRUE(finite_layout(tree.layout(n))) << "node " << n << ": " << tree.layout(n).size.width << " x "
                                                       << tree.layout(n).size.height;
          }
        }
      }
    }
  }
}

// Each case leaves the inner grid no room for its content, and the check runs on the root, the
// grid and the item, since a negative size would pass from one to the next.
TEST(BadInput, GridContentBoxAndTracksNeverNegative) {
  // A grid whose content box comes out below zero (a max size smaller than its padding,
  // or no room at all) sized percentage tracks against that negative size, and its
  // items' areas, paddings and sizes followed.
  struct Case {
    std::string name;
    std::function<void(Style&)> set;
    float root_width;
  };
  // The rows below capture this lambda by reference, so it has to be declared before them and
  // outlive them.
  const auto tracks = [](Style& s) {
    // In a grid with room, the first column takes half and the other half holds about fifty
    // repeats of 1%. With a content width of 0 every one of these tracks is 0 wide, the edge case
    // for counting repeats.
    s.grid_template_columns = {TrackEntry::single(TrackSize::of(Length::percent(0.5f))),
                               TrackEntry{TrackEntry::Repeat::AutoFit, 1, {TrackSize::of(Length::percent(0.01f))}}};
    s.grid_template_rows = {TrackEntry::single(TrackSize::of(Length::percent(0.5f)))};
  };
  // In the first row the padding of 150 exceeds the maximum width of 7.5. Plain subtraction would
  // leave a content width of -142.5 and make the 50% column -71.25 wide; the box must grow to its
  // padding instead, with a content width of 0.
  const std::vector<Case> cases = {
      {"max width below the padding",
       [&](Style& s) { tracks(s); s.max_size.width = Length::points(7.5f); s.padding.left = Length::points(150); }, 400},
      {"max height below the padding",
       [&](Style& s) { tracks(s); s.max_size.height = Length::points(1); s.padding.top = Length::points(40); }, 400},
      {"margins wider than the room", [&](Style& s) { tracks(s); s.margin.left = Length::points(300); }, 100},
      {"huge margin", [&](Style& s) { tracks(s); s.margin.left = Length::points(1e30f); }, 400},
      {"negative room", [&](Style& s) { tracks(s); }, -20},
  };
  for (const Case& c : cases) {
    NodeTree tree;
    Style is;
    // The factor of 1e28 magnifies even a slightly negative grid area into a huge negative border,
    // so a small slip can't go unnoticed.
    is.border.left = Length::percent(1e28f);
    is.size.width = Length::percent(1);
    const NodeId item = tree.add(is);
    Style gs;
    gs.display = Display::Grid;
    c.set(gs);
    const NodeId grid = tree.add(gs, {item});
    // Centred in the root's grid area, the grid is sized in the room its margins leave.
    Style rs;
    rs.display = Display::Grid;
    rs.justify_items = Align::of(item_align::center);
    // The fixed column keeps the grid area at 100 whatever width the root gets, so a left margin
    // of 300 leaves the inner grid 100 - 300 = -200 points.
    rs.grid_template_columns = {TrackEntry::single(TrackSize::of(Length::points(100)))};
    const NodeId root = tree.add(rs, {grid});
    compute_root_layout(tree, root, {AvailableSpace::definite(c.root_width), AvailableSpace::definite(300)});
    SCOPED_TRACE(c.name);
    for (NodeId n : {root, grid, item}) {
      EXPECT_TRUE(finite_layout(tree.layout(n))) << "node " << n << ": " << tree.layout(n).size.width << " x "
                                                 << tree.layout(n).size.height;
      // finite_layout does not look at borders, so the item's percentage border needs its own
      // check.
      EXPECT_GE(tree.layout(n).border.left, 0) << "node " << n;
    }
  }
}

// The main check is that the layout call returns at all. After that only finite results are asked
// for, not the exact places of the items.
TEST(BadInput, HugeGridSpansAndLinesFinishQuickly) {
  NodeTree tree;
  Style a;
  a.grid_column = {GridLine::span(30000), GridLine::auto_()};
  Style b;
  // Counted from opposite ends of the grid, these two lines ask for a span of about 65,000 rows.
  b.grid_row = {GridLine::line(-32768), GridLine::line(32767)};
  // Spans by a name no line has count implicit lines, as many as they ask for.
  Style c;
  c.grid_column = {GridLine::line(1), GridLine{GridLine::Kind::Span, 32767, "none"}};
  // The end line is already 32768 lines back and the span reaches 32767 further, to about -65535,
  // which a signed 16-bit line number can't hold.
  c.grid_row = {GridLine{GridLine::Kind::Span, 32767, "none"}, GridLine{GridLine::Kind::Named, -32768, "none"}};
  NodeId ca = tree.add(a), cb = tree.add(b), cc = tree.add(c);
  Style rs;
  // No template is set, so every track these items ask for is an implicit one.
  rs.display = Display::Grid;
  rs.size.width = Length::points(100);
  NodeId root = tree.add(rs, {ca, cb, cc});
  compute_root_layout(tree, root, {AvailableSpace::definite(400), AvailableSpace::definite(300)});
  EXPECT_TRUE(finite_layout(tree.layout(ca)));
  EXPECT_TRUE(finite_layout(tree.layout(cb)));
  EXPECT_TRUE(finite_layout(tree.layout(cc)));
}

}  // namespace
}  // namespace box_layout
