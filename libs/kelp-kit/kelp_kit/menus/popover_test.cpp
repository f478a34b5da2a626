/*
 * Checks what anchor_popover records on an element: the anchor settings for each placement, the
 * case of an empty key, and the motion settings. The tests apply it to an empty group and read the
 * values back, so no layout is run.
 */
#include <gtest/gtest.h>

#include "kelp/el/paint.h"
#include "kelp_kit/menus/popover.h"

namespace kelp_kit {
namespace {

namespace anchor = kelp_layout::anchor;

// The table names all nine placements. The `fit` column is 1 for the six above and below and 0 for
// the three at the sides.
TEST(KitPopoverTest, EachPlacementMapsToItsSideAndAlignmentAndOnlyVerticalOnesFit) {
  const KitTheme theme = KitTheme::base(false);
  const struct {
    Placement placement;
    std::uint8_t side, align, fit;
  } cases[] = {
      {Placement::AboveCentre, anchor::kTop, anchor::kCenter, 1},
      {Placement::AboveStart, anchor::kTop, anchor::kStart, 1},
      {Placement::AboveEnd, anchor::kTop, anchor::kEnd, 1},
      {Placement::BelowCentre, anchor::kBottom, anchor::kCenter, 1},
      {Placement::BelowStart, anchor::kBottom, anchor::kStart, 1},
      {Placement::BelowEnd, anchor::kBottom, anchor::kEnd, 1},
      {Placement::LeftCentre, anchor::kLeft, anchor::kCenter, 0},
      {Placement::RightCentre, anchor::kRight, anchor::kCenter, 0},
      {Placement::RightStart, anchor::kRight, anchor::kStart, 0},
  };
  for (const auto& k : cases) {
    const El el = anchor_popover(El::group(), theme, "menu-trigger", k.placement, 4);
    const anchor::AnchorSpec& spec = el.visual()->anchor;
    // Printed on failure to show which placement the loop had reached.
    const int code = static_cast<int>(k.placement);
    EXPECT_EQ(spec.key, "menu-trigger") << code;
    EXPECT_EQ(spec.gap, 4) << code;
    EXPECT_EQ(spec.side, k.side) << code;
    EXPECT_EQ(spec.align, k.align) << code;
    EXPECT_EQ(spec.size_limit, k.fit) << code;
    EXPECT_EQ(spec.snap, 0) << code;
  }
}

// BelowStart would be limited if it had a key, so the 0 here comes from the empty key alone.
TEST(KitPopoverTest, WithoutAnAnchorKeyNothingIsLimited) {
  const El el = anchor_popover(El::group(), KitTheme::base(false), "", Placement::BelowStart, 0);
  EXPECT_EQ(el.visual()->anchor.size_limit, 0);
}

TEST(KitPopoverTest, APopoverFloatsOutOfTheFlowEntersQuicklyAndFadesOut) {
  const KitTheme theme = KitTheme::base(true);
  const El el = anchor_popover(El::group(), theme, "row-menu-trigger", Placement::BelowEnd, 4);
  EXPECT_EQ(el.style().expand().position, box_layout::Position::Absolute);
  EXPECT_TRUE(el.flags().floating_layer);
  EXPECT_TRUE(el.decoration()->floating_layer);
  ASSERT_TRUE(el.spring().has_value());
  // The spring's values come from the theme's motion list, whereas the presence durations are
  // fixed in the popover code.
  EXPECT_EQ(el.spring()->duration, 0.25f);
  EXPECT_EQ(el.spring()->bounce, 0.0f);
  const kelp_motion::PresenceSpec* presence = el.presence();
  ASSERT_NE(presence, nullptr);
  EXPECT_FLOAT_EQ(presence->enter_duration, 0.1f);
  EXPECT_FLOAT_EQ(presence->exit_duration, 0.25f);
  EXPECT_EQ(presence->enter_bounce, 0);
  EXPECT_EQ(presence->exit_bounce, 0);
  EXPECT_EQ(presence->enter.opacity, 1);
  EXPECT_EQ(presence->exit.opacity, 0);
  // Entry and exit must match in everything but opacity, so the popover fades in place without
  // moving, scaling or blurring.
  for (const kelp_motion::Look* look : {&presence->enter, &presence->exit}) {
    EXPECT_EQ(look->scale, 1);
    EXPECT_EQ(look->anchor, (std::array<float, 2>{0.5f, 0.5f}));
    EXPECT_EQ(look->offset, (std::array<float, 4>{}));
    EXPECT_EQ(look->blur, 0);
    EXPECT_EQ(look->fade, 1);
  }
  EXPECT_FALSE(presence->exit.reveal_edge.has_value());
  EXPECT_EQ(presence->exit_flag, 1);
}

}  // namespace
}  // namespace kelp_kit
