// The automatic minimum of a flex item with a set size is measured only when its line
// overflows: that measure is a min-content layout of the item's whole content (for a
// long text, every word on its own line), and a line that fits leaves every item at its
// flex base size, which the minimum never exceeds.

#include <gtest/gtest.h>

#include <algorithm>

#include "box_layout/node_tree.h"

namespace box_layout {
namespace {

// A text of three words 60, 60 and 80 wide: 80 at min-content, 200 on one line.
struct Words {
  int min_content_queries = 0;
  MeasureFn fn() {
    return [this](Size<std::optional<float>> known, Size<AvailableSpace> avail) {
      if (!known.width && avail.width.kind == AvailableSpace::Kind::MinContent) ++min_content_queries;
      const float limit = known.width                                                 ? *known.width
                          : avail.width.kind == AvailableSpace::Kind::MinContent      ? 0.0f
                          : avail.width.kind == AvailableSpace::Kind::MaxContent      ? 1e9f
                                                                                      : avail.width.value;
      const float words[] = {60, 60, 80};
      float widest = 0, line = 0;
      int lines = 1;
      for (const float w : words) {
        if (line > 0 && line + w > limit) {
          widest = std::max(widest, line);
          line = 0;
          ++lines;
        }
        line += w;
      }
      return Size<float>{std::max(widest, line), 10.0f * static_cast<float>(lines)};
    };
  }
};

TEST(FlexMinimum, AnItemsMinimumIsMeasuredOnlyWhenItsLineOverflows) {
  struct Case {
    const char* name;
    float item, row;
    bool measured;
    float width;
  } cases[] = {
      {"fits exactly", 100, 100, false, 100},
      {"leaves room", 100, 150, false, 100},
      {"overflows above its content minimum", 120, 100, true, 100},
      {"overflows below its content minimum", 120, 50, true, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Words words;
    NodeTree tree;
    Style item;
    item.size.width = Length::points(c.item);
    const NodeId leaf = tree.add(item, {}, words.fn());
    Style row;
    row.size = {Length::points(c.row), Length::points(40)};
    const NodeId root = tree.add(row, {leaf});
    compute_root_layout(tree, root, {AvailableSpace::definite(c.row), AvailableSpace::definite(40)});
    EXPECT_EQ(words.min_content_queries > 0, c.measured);
    EXPECT_FLOAT_EQ(tree.layout(leaf).size.width, c.width);
  }
}

// The same through a nested column, as a window's root holds a page holding a field: the
// page as wide as the window never lays the field out at min-content.
TEST(FlexMinimum, ANestedItemAsWideAsItsRowIsNotLaidOutAtMinContent) {
  Words words;
  NodeTree tree;
  const NodeId leaf = tree.add(Style{}, {}, words.fn());
  Style page;
  page.flex_direction = FlexDirection::Column;
  page.size = {Length::percent(1.0f), Length::percent(1.0f)};
  const NodeId column = tree.add(page, {leaf});
  Style frame;
  frame.size = {Length::points(130), Length::points(40)};
  const NodeId root = tree.add(frame, {column});
  compute_root_layout(tree, root, {AvailableSpace::definite(130), AvailableSpace::definite(40)});
  EXPECT_EQ(words.min_content_queries, 0);
  EXPECT_FLOAT_EQ(tree.layout(leaf).size.width, 130);
  EXPECT_FLOAT_EQ(tree.layout(leaf).size.height, 20);  // 60 + 60 wide, then 80
}

}  // namespace
}  // namespace box_layout
