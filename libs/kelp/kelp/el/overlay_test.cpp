// The keycap and pointer overlay of headless runs.
#include "kelp/el/overlay.h"

#include <gtest/gtest.h>

namespace kelp::el::overlay {
namespace {

using box_layout::Unit;

// Runs every placement with no keys and no presses, so the column's own style is all there is to
// check. An edge the column is pinned to has an inset of 24 points and the opposite edge stays
// auto; the centred placements have zero on both sides instead.
TEST(Overlay, PlacementOfTheCapColumn) {
  struct Case {
    std::uint8_t placement;
    Length left, right, top, bottom;
    std::uint8_t align;
  };
  const Length auto_ = Length::auto_(), at24 = Length::points(24), zero = Length::points(0);
  const Case cases[] = {
      {kBottomLeft, at24, auto_, auto_, at24, item_align::flex_start},
      {kBottom, zero, zero, auto_, at24, item_align::center},
      {kBottomRight, auto_, at24, auto_, at24, item_align::flex_end},
      {kTopLeft, at24, auto_, at24, auto_, item_align::flex_start},
      {kTop, zero, zero, at24, auto_, item_align::center},
      {kTopRight, auto_, at24, at24, auto_, item_align::flex_end},
  };
  for (const Case& c : cases) {
    OverlayState state;
    state.placement = c.placement;
    const El root = input_overlay(state);
    const auto root_style = root.style().expand();
    EXPECT_EQ(root_style.size.width, Length::percent(1.0f));
    EXPECT_EQ(root_style.size.height, Length::percent(1.0f));
    // The column is there even without caps. This has to be an ASSERT, since the next line indexes
    // the first child.
    ASSERT_EQ(root.children().size(), 1u);
    const auto column = root.children()[0].style().expand();
    EXPECT_EQ(column.position, box_layout::Position::Absolute);
    // The placement is cast for the message because a std::uint8_t would be streamed as a
    // character.
    EXPECT_EQ(column.inset.left, c.left) << int(c.placement);
    EXPECT_EQ(column.inset.right, c.right) << int(c.placement);
    EXPECT_EQ(column.inset.top, c.top) << int(c.placement);
    EXPECT_EQ(column.inset.bottom, c.bottom) << int(c.placement);
    EXPECT_EQ(column.align_items.keyword, c.align) << int(c.placement);
    EXPECT_EQ(column.flex_direction, FlexDirection::Column);
    EXPECT_EQ(column.gap.width, Length::points(8));
    EXPECT_TRUE(root.children()[0].children().empty());
  }
}

// Caps stay inside the column while ripples are direct children of the root, after the column. The
// numbers start at 4 for the keys to show that element keys come from the record's number and not
// from its place in the list.
TEST(Overlay, CapsAndRipplesInOrder) {
  OverlayState state;
  state.keys = {{4, "Enter"}, {5, "Ctrl+K"}};
  state.presses = {{1, 10, 10}, {2, 100, 50}};
  const El root = input_overlay(state);
  // One column and two ripples.
  ASSERT_EQ(root.children().size(), 3u);
  const El& column = root.children()[0];
  ASSERT_EQ(column.children().size(), 2u);
  EXPECT_EQ(*column.children()[0].key(), "cap-4");
  EXPECT_EQ(*column.children()[1].key(), "cap-5");
  EXPECT_EQ(*root.children()[1].key(), "ripple-1");
  EXPECT_EQ(*root.children()[2].key(), "ripple-2");
  // A press at (10, 10) gives a ripple whose box starts at (-4, -4).
  const auto ripple = root.children()[1].style().expand();
  // The box may start outside the root: 10 - 14 = -4, with no clamping at the edge.
  EXPECT_EQ(ripple.inset.left, Length::points(-4));
  EXPECT_EQ(ripple.inset.top, Length::points(-4));
  // With the right inset left auto, the fixed size of 28 decides the extent.
  EXPECT_TRUE(ripple.inset.right.is_auto());
  EXPECT_EQ(ripple.size.width, Length::points(28));
  EXPECT_EQ(ripple.size.height, Length::points(28));
}

// Checks the two cap themes and then a ripple. Colours are compared exactly, so a changed literal
// in the builders must be changed here too.
TEST(Overlay, CapLooks) {
  struct Case {
    CapTheme theme;
    Color background, border, label;
    // Opacity is the one part of the shadow that differs between the themes; offset and blur are
    // the same for both.
    float shadow_alpha;
  };
  const Case cases[] = {
      {CapTheme::Dark, {0.01065f, 0.01065f, 0.01065f, 0.96f}, {1, 1, 1, 0.16f}, {1, 1, 1, 1}, 0.4f},
      {CapTheme::Light, {0.9703f, 0.9703f, 0.9703f, 0.96f}, {0, 0, 0, 0.12f}, {0.008f, 0.008f, 0.008f, 1}, 0.18f},
  };
  for (const Case& c : cases) {
    const El cap = keycap_bubble(7, "Esc", c.theme);
    EXPECT_EQ(*cap.key(), "cap-7");
    EXPECT_EQ(cap.paint().background, c.background);
    EXPECT_EQ(cap.paint().border_width, 1.0f);
    EXPECT_EQ(cap.paint().border_color, c.border);
    EXPECT_EQ(cap.paint().radii, (Radii{9, 9, 9, 9}));
    EXPECT_EQ(cap.decoration()->shadows,
              (std::vector<BoxShadow>{{0, 4, 14, 0, Color{0, 0, 0, c.shadow_alpha}, false}}));
    // Tells only that a presence is set, not its durations or its scale.
    EXPECT_TRUE(cap.presence());
    EXPECT_EQ(cap.style().padding_left, 12.0f);
    EXPECT_EQ(cap.style().padding_top, 6.0f);
    ASSERT_EQ(cap.children().size(), 1u);
    const TextBody& label = *cap.children()[0].text_body();
    EXPECT_EQ(label.text, "Esc");
    EXPECT_EQ(label.style.size, 18.0f);
    EXPECT_EQ(label.style.weight, 600.0f);
    EXPECT_EQ(label.color, c.label);
  }
  // A ripple takes no theme, so one check outside the loop is enough. Its radius of 14 is half its
  // side, which makes it a circle.
  const El ripple = click_ripple(3, 50, 60);
  EXPECT_EQ(ripple.paint().background, (Color{0.125f, 0.125f, 0.12499999f, 0.3f}));
  EXPECT_EQ(ripple.paint().border_width, 2.0f);
  EXPECT_EQ(ripple.paint().border_color, (Color{1, 1, 0.99999994f, 0.95f}));
  EXPECT_EQ(ripple.paint().radii, (Radii{14, 14, 14, 14}));
  EXPECT_EQ(ripple.decoration()->shadows, (std::vector<BoxShadow>{{0, 0, 6, 0, Color{0, 0, 0, 0.55f}, false}}));
  EXPECT_TRUE(ripple.presence());
}

}  // namespace
}  // namespace kelp::el::overlay
