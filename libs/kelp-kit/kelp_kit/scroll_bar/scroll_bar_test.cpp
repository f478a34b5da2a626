/*
 * Builds scroll areas through `ScrollBar::view` and checks the returned element tree against the
 * live cells its bindings read. Those cells belong to a state that `scroll_bar_state` finds by
 * window number and area key, so a test reaches the same cells by asking with the key it gave the
 * view. The registry of states outlives a single test, which is why the tests use different area
 * keys. The last test fills that registry to its limit and sees it emptied.
 */
#include "kelp_kit/scroll_bar/scroll_bar.h"

#include <gtest/gtest.h>

#include <string>

#include "kelp/el/paint.h"
#include "kelp/el/scroll_bar_context.h"
#include "kelp_kit/scroll_bar/scroll_bar_state.h"

namespace kelp_kit {
namespace {

using kelp::el::BoundProperty;

// Returns the first binding of the kind. A miss records a failure without stopping the test and
// falls back to the front binding, so the element needs at least one binding.
const kelp::el::Binding& scroll_test_binding(const El& el, BoundProperty kind) {
  for (const kelp::el::Binding& b : el.bindings()) {
    if (b.kind == kind) return b;
  }
  ADD_FAILURE() << "no binding of kind " << static_cast<int>(kind) << " on " << el.key().value_or("?");
  return el.bindings().front();
}

void scroll_test_pinned(const El& el) {
  const auto s = el.style().expand();
  EXPECT_EQ(s.position, box_layout::Position::Absolute) << el.key().value_or("?");
  EXPECT_EQ(s.inset.left, kelp::el::Length::points(0));
  EXPECT_EQ(s.inset.top, kelp::el::Length::points(0));
  EXPECT_TRUE(s.inset.right.is_auto());
  EXPECT_TRUE(s.inset.bottom.is_auto());
}

TEST(ScrollBarViewTest, TheAreaHoldsTheContentAndABarBoundToLiveCells) {
  const KitTheme theme = KitTheme::base(true);
  const El area = ScrollBar::view(theme, "menu-scroll-area", "scroll", El::column().key("own"));
  EXPECT_EQ(area.key(), "menu-scroll-area");
  EXPECT_EQ(area.role(), "group");
  EXPECT_TRUE(static_cast<bool>(area.handlers().on_pointer_move_local));
  EXPECT_TRUE(static_cast<bool>(area.handlers().on_hover_change));
  ASSERT_EQ(area.children().size(), 2u);
  const El& content = area.children()[0];
  EXPECT_EQ(content.key(), "scroll");
  EXPECT_TRUE(static_cast<bool>(content.handlers().on_scroll));

  const El& bar = area.children()[1];
  EXPECT_EQ(bar.key(), "scroll-bar");
  EXPECT_TRUE(bar.hidden_from_access());
  EXPECT_TRUE(static_cast<bool>(bar.handlers().on_drag));
  scroll_test_pinned(bar);
  // Window 0 is where a view built outside any context scope keeps its state.
  const auto state = scroll_bar_state(0, "menu-scroll-area");
  EXPECT_EQ(scroll_test_binding(bar, BoundProperty::frame).source->cell, state->track);
  EXPECT_FALSE(scroll_test_binding(bar, BoundProperty::frame).spring.has_value());
  const kelp::el::Binding& opacity = scroll_test_binding(bar, BoundProperty::opacity);
  EXPECT_EQ(opacity.source->cell, state->opacity);
  EXPECT_EQ(opacity.spring, (kelp::runtime::SpringSpec{0.14f, 0}));
  EXPECT_EQ(opacity.second_spring, (kelp::runtime::SpringSpec{0.28f, 0}));

  ASSERT_EQ(bar.children().size(), 1u);
  const El& slot = bar.children()[0];
  EXPECT_EQ(slot.key(), "thumb-slot");
  scroll_test_pinned(slot);
  EXPECT_EQ(scroll_test_binding(slot, BoundProperty::frame).spring, (kelp::runtime::SpringSpec{0.12f, 0}));
  ASSERT_EQ(slot.children().size(), 1u);
  const El& thumb = slot.children()[0];
  EXPECT_EQ(thumb.key(), "thumb");
  scroll_test_pinned(thumb);
  EXPECT_EQ(thumb.paint().radii, (kelp::el::Radii{5, 5, 5, 5}));
  EXPECT_EQ(scroll_test_binding(thumb, BoundProperty::frame).source->cell, state->thumb);
  const kelp::el::Binding& fill = scroll_test_binding(thumb, BoundProperty::fill);
  EXPECT_EQ(fill.source->cell, state->color);
  EXPECT_EQ(fill.spring, (kelp::runtime::SpringSpec{0.12f, 0}));
  // The first build writes the rest colour at once.
  const Color rest = theme.colors.hairline;
  EXPECT_EQ(state->color->read().first, (Lanes{rest.r, rest.g, rest.b, rest.a}));
}

TEST(ScrollBarViewTest, TheContentsOwnScrollObserverKeepsWorking) {
  int own_reports = 0;
  El content = El::column();
  // Set before the view is built, because the view puts its own scroll observer on the same
  // element and has to pass reports on to this one.
  content.handlers_mut().on_scroll = kelp::el::ScrollObserver([&](const kelp::el::ScrollReport&) { ++own_reports; });
  const El area = ScrollBar::view(KitTheme::base(true), "observed-area", "list", std::move(content));
  const kelp::el::ScrollReport report{
      .metrics = {.max_y = 200, .viewport_width = 300, .viewport_height = 200, .shown_width = 300, .shown_height = 200},
      .time = 1};
  area.children()[0].handlers().on_scroll(report);
  EXPECT_EQ(own_reports, 1);
  // The lanes read as left, top, width and height: 286 + 14 reaches the shown width of 300, and
  // 196 is the shown height of 200 less 2 points at each end.
  EXPECT_EQ(scroll_bar_state(0, "observed-area")->track->read().first, (Lanes{286, 2, 14, 196}));
}

TEST(ScrollBarViewTest, EachWindowHasItsOwnBarUnderOneKey) {
  const KitTheme theme = KitTheme::base(true);
  {
    // The scope ends with the block, so the second view with this key is built for window 0.
    const kelp::el::ScrollBarContextScope window({.window = 41});
    ScrollBar::view(theme, "shared-key", "scroll", El::column());
  }
  ScrollBar::view(theme, "shared-key", "scroll", El::column());
  EXPECT_NE(scroll_bar_state(41, "shared-key"), scroll_bar_state(0, "shared-key"));
  EXPECT_EQ(scroll_bar_state(41, "shared-key"), scroll_bar_state(41, "shared-key"));
}

TEST(ScrollBarViewTest, The257thDistinctViewportKeyEmptiesTheRegistry) {
  const auto kept = scroll_bar_state(9, "registry-0");
  // Counts by the registry's size, not by a fixed number, since earlier tests may have left
  // entries in it. Numbering starts at 1 because key 0 is already taken.
  int n = 1;
  while (scroll_bar_registry_size() < 256) scroll_bar_state(9, "registry-" + std::to_string(n++));
  // Finding a known key in a full registry neither adds an entry nor empties it.
  EXPECT_EQ(scroll_bar_state(9, "registry-0"), kept);
  EXPECT_EQ(scroll_bar_registry_size(), 256u);
  scroll_bar_state(9, "registry-last");
  // The new key's own state is the one entry left, so it is stored after the emptying.
  EXPECT_EQ(scroll_bar_registry_size(), 1u);
  EXPECT_NE(scroll_bar_state(9, "registry-0"), kept);
}

}  // namespace
}  // namespace kelp_kit
