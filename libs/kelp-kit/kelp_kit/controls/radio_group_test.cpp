/*
 * Checks the radio group's element tree for the three width modes, the forced states and the empty
 * group. Tests build a group with RadioGroup::view and inspect the result directly, by child
 * position or through radio_test_find when an indicator may shift the indexes. radio_test_picker
 * supplies a callback whose effect shows in a segment's label, which reveals which segments
 * received a modifier.
 */
#include <gtest/gtest.h>

#include "kelp/el/paint.h"
#include "kelp_kit/controls/radio_group.h"

namespace kelp_kit {
namespace {

using kelp::el::Length;

// Keys each selectable segment "picked-<index>" on top of its own key.
std::move_only_function<ElementModifier(std::size_t)> radio_test_picker() {
  // The inner lambda copies i because it runs after the outer call has returned.
  return [](std::size_t i) -> ElementModifier {
    // Replacing the label proves that the modifier runs after radio_segment has set the option
    // text; the key stays as the control made it.
    return [i](El el) { return std::move(el).label("picked-" + std::to_string(i)); };
  };
}

// Returns a pointer into the group's children, so the group must outlive it; null means no child
// has the key.
const El* radio_test_find(const El& group, std::string_view key) {
  for (const El& c : group.children()) {
    if (c.key() == key) return &c;
  }
  return nullptr;
}

TEST(KitRadioGroupTest, AFixedGroupPlacesTheIndicatorUnderTheSelectedSegment) {
  const KitTheme theme = KitTheme::base(false);
  const El group = RadioGroup::view(
      {.selected = 1, .options = {"Auto", "Words", "Digits"}, .label = "Numbers", .width = radio_width::Fixed{240}},
      theme);
  EXPECT_EQ(group.role(), "radiogroup");
  EXPECT_EQ(group.label(), "Numbers");
  EXPECT_EQ(group.control()->composite, 1);
  EXPECT_EQ(group.style().expand().size.width, Length::points(240));
  EXPECT_EQ(group.style().expand().size.height, Length::points(28));
  EXPECT_EQ(group.paint().background, theme.colors.layer_1);
  EXPECT_EQ(group.decoration()->shadows.at(0).color, theme.colors.hairline);
  ASSERT_EQ(group.children().size(), 4u);
  const El& indicator = group.children()[0];
  EXPECT_EQ(indicator.key(), "indicator");
  EXPECT_TRUE(indicator.hidden_from_access());
  // 240 / 3 = 80 points per segment, so index 1 starts at 80.
  EXPECT_EQ(indicator.style().expand().size.width, Length::points(80));
  EXPECT_EQ(indicator.style().expand().inset.left, Length::points(80));
  EXPECT_EQ(indicator.style().expand().inset.top, Length::points(0));
  EXPECT_EQ(indicator.paint().background, theme.colors.surface);
  EXPECT_EQ(indicator.decoration()->shadows.at(0).color, theme.colors.outline_strong);
  ASSERT_TRUE(indicator.spring().has_value());
  EXPECT_EQ(indicator.spring()->duration, 0.25f);
}

TEST(KitRadioGroupTest, SegmentsShareTheWidthAndAnnounceTheirPlace) {
  const KitTheme theme = KitTheme::base(false);
  const El group = RadioGroup::view({.selected = 1, .options = {"Auto", "Words", "Digits"}}, theme);
  // The default full-width mode adds no indicator, so child index equals segment index here.
  ASSERT_EQ(group.children().size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const El& seg = group.children()[i];
    EXPECT_EQ(seg.role(), "radio");
    EXPECT_EQ(seg.key(), "segment" + std::to_string(i));
    EXPECT_EQ(seg.visual()->access.extras->position, (kelp::el::SetPosition{static_cast<std::uint32_t>(i + 1), 3}));
    EXPECT_EQ(seg.visual()->access.selected, i == 1);
    // Grow 1, shrink 1 and basis 0 come from flex(1); with a zero minimum width the segments split
    // the bar equally whatever their text.
    const auto s = seg.style().expand();
    EXPECT_EQ(s.flex_grow, 1);
    EXPECT_EQ(s.flex_shrink, 1);
    EXPECT_EQ(s.flex_basis, Length::points(0));
    EXPECT_EQ(s.min_size.width, Length::points(0));
    EXPECT_EQ(s.padding.left, Length::points(12));
    EXPECT_EQ(seg.control()->focus_ring, (kelp::el::FocusRing{theme.colors.focus_ring, 2, 1}));
    const El& label = seg.children().at(0);
    EXPECT_EQ(label.key(), "label");
    EXPECT_TRUE(label.hidden_from_access());
    EXPECT_EQ(label.text_body()->style.line_height, 13);
    EXPECT_EQ(label.text_body()->color, i == 1 ? theme.colors.label : theme.colors.text_muted);
  }
}

// Covers five situations in one group: selected, live, disabled, forced hover, and an index past
// the end of item_states, which falls back to normal. The disabled segment keeps its own label C
// because on_select isn't applied to it, and the forced hover paints a background instead of
// filling the live hover slot.
TEST(KitRadioGroupTest, OnlyLiveUnselectedSegmentsTakeFeedbackAndModifiers) {
  const KitTheme theme = KitTheme::base(false);
  const KitColors& c = theme.colors;
  const El group = RadioGroup::view({.selected = 0,
                                     .options = {"A", "B", "C", "D", "E"},
                                     .item_states = {ControlState::Normal, ControlState::Normal,
                                                     ControlState::Disabled, ControlState::Hover},
                                     .on_select = radio_test_picker()},
                                    theme);
  const struct {
    std::size_t index;
    std::string label;
    Color hover, fill;
    float opacity;
    bool disabled;
  } cases[] = {{0, "picked-0", Color{}, c.surface, 1, false},
               {1, "picked-1", c.hover_overlay, Color{}, 1, false},
               {2, "C", Color{}, Color{}, 0.45f, true},
               {3, "picked-3", Color{}, c.hover_overlay, 1, false},
               {4, "picked-4", c.hover_overlay, Color{}, 1, false}};
  for (const auto& k : cases) {
    const El& seg = *radio_test_find(group, "segment" + std::to_string(k.index));
    EXPECT_EQ(seg.label(), k.label) << k.index;
    // Slot 0 holds the live hover colour; a default Color means no overlay was set.
    EXPECT_EQ(seg.paint().further_colors[0], k.hover) << k.index;
    EXPECT_EQ(seg.paint().background, k.fill) << k.index;
    EXPECT_FLOAT_EQ(seg.paint().opacity, k.opacity) << k.index;
    EXPECT_EQ(seg.disabled(), k.disabled) << k.index;
    EXPECT_EQ(seg.control()->focusable, k.disabled ? 0 : 1) << k.index;
  }
  const El& live = *radio_test_find(group, "segment1");
  // The press colour lies over the hover one. With hover alpha 0.07 and press alpha 0.12 the upper
  // layer needs 0.05 / 0.93, about 0.0538, since 0.07 + 0.93 * 0.0538 gives 0.12 again.
  EXPECT_NEAR(live.paint().further_colors[1].a, (0.12f - 0.07f) / (1 - 0.07f), 1e-6);
  EXPECT_EQ(radio_test_find(group, "segment3")->children()[0].text_body()->color, c.label);
}

TEST(KitRadioGroupTest, WithoutOnSelectNoSegmentGetsLiveFeedback) {
  const KitTheme theme = KitTheme::base(true);
  const El group = RadioGroup::view({.options = {"A", "B"}}, theme);
  ASSERT_EQ(group.children().size(), 2u);
  for (const El& seg : group.children()) {
    EXPECT_EQ(seg.paint().further_colors[0], Color{});
    EXPECT_EQ(seg.visual()->access.selected, false);
    EXPECT_EQ(seg.children()[0].text_body()->color, theme.colors.text_muted);
  }
}

TEST(KitRadioGroupTest, WidthModesPlaceTheSelection) {
  const KitTheme theme = KitTheme::base(false);
  const El equal = RadioGroup::view({.selected = 2, .options = {"A", "B", "C"}, .width = radio_width::Equal{}}, theme);
  EXPECT_EQ(equal.style().expand().display, box_layout::Display::Grid);
  // A single template entry repeated three times, not three entries.
  ASSERT_EQ(equal.style().expand().grid_template_columns.size(), 1u);
  EXPECT_EQ(equal.style().expand().grid_template_columns[0].repeat, box_layout::TrackEntry::Repeat::Count);
  EXPECT_EQ(equal.style().expand().grid_template_columns[0].count, 3u);
  const El& indicator = equal.children().at(0);
  EXPECT_EQ(indicator.key(), "indicator");
  EXPECT_EQ(indicator.style().expand().grid_column.start, box_layout::GridLine::line(3));
  EXPECT_EQ(radio_test_find(equal, "segment0")->style().expand().grid_column.start, box_layout::GridLine::line(1));

  const El fill = RadioGroup::view({.selected = 1, .options = {"A", "B"}}, theme);
  EXPECT_EQ(fill.style().expand().size.width, Length::percent(1));
  // At full width the raised look sits on the chosen segment instead.
  EXPECT_EQ(radio_test_find(fill, "indicator"), nullptr);
  const El& chosen = *radio_test_find(fill, "segment1");
  EXPECT_EQ(chosen.paint().background, theme.colors.surface);
  EXPECT_EQ(chosen.decoration()->shadows.at(0).color, theme.colors.outline_strong);
  EXPECT_EQ(radio_test_find(fill, "segment0")->paint().background, Color{});
}

// With no options the count is taken as 1, so the indicator gets the whole 100 points. The index
// isn't limited to the options: 2 * 100 puts it at 200.
TEST(KitRadioGroupTest, AnEmptyGroupStillPlacesASelectedIndicator) {
  const KitTheme theme = KitTheme::base(false);
  const El bare = RadioGroup::view({.width = radio_width::Fixed{100}}, theme);
  EXPECT_TRUE(bare.children().empty());
  const El selected = RadioGroup::view({.selected = 2, .width = radio_width::Fixed{100}}, theme);
  ASSERT_EQ(selected.children().size(), 1u);
  EXPECT_EQ(selected.children()[0].style().expand().size.width, Length::points(100));
  EXPECT_EQ(selected.children()[0].style().expand().inset.left, Length::points(200));
}

// The forced focus state draws the ring without the segment having real focus.
TEST(KitRadioGroupTest, AFocusedSegmentDrawsItsRingStatically) {
  const KitTheme theme = KitTheme::base(false);
  const El group = RadioGroup::view({.options = {"A"}, .item_states = {ControlState::Focus}}, theme);
  EXPECT_EQ(group.children()[0].decoration()->outline,
            (kelp::el::Outline{.color = theme.colors.focus_ring, .width = 2, .offset = 1}));
}

}  // namespace
}  // namespace kelp_kit
