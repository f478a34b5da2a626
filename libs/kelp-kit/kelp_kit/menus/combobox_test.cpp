/*
 * Builds comboboxes from tables of configs and inspects the returned element tree directly, with
 * no window, layout pass or input. Forced states are passed in through the config, while the live
 * hover, press and focus looks are checked as the values stored on the element for the runtime to
 * use. Most checks compare with colours taken from the same theme object that was given to the
 * view, so they follow the theme instead of fixed colour values.
 */
#include <gtest/gtest.h>

#include "kelp/el/paint.h"
#include "kelp_kit/menus/combobox.h"
#include "kelp_kit/theme/blend.h"

namespace kelp_kit {
namespace {

using kelp::el::Length;

// Leaves a visible trace, the description "pressed", so a test can tell whether the view applied
// the modifier.
ElementModifier combobox_test_modifier() {
  return [](El el) { return std::move(el).description("pressed"); };
}

// The value is the first child in both looks, but the field look wraps its text in a padded group,
// one level deeper. The result refers into `el`, which must outlive it.
const El& combobox_test_value_text(const El& el, bool field) {
  const El& value = el.children().at(0);
  return field ? value.children().at(0) : value;
}

TEST(KitComboboxTest, TextLabelAndValueFollowTheChoice) {
  const KitTheme theme = KitTheme::base(false);
  // The second row gives a label but no value: the label must change only what is read out, while
  // the placeholder stays on screen. The third shows that a value replaces the placeholder and
  // takes the stronger colour.
  const struct {
    std::optional<std::string> selected, label;
    std::string shown;
    std::string label_read;
    Color color;
  } cases[] = {
      {std::nullopt, std::nullopt, "Choose a microphone", "Choose a microphone", theme.colors.text_faint},
      {std::nullopt, "Microphone: none", "Choose a microphone", "Microphone: none", theme.colors.text_faint},
      {"USB Mic", "Microphone: USB Mic", "USB Mic", "Microphone: USB Mic", theme.colors.label},
  };
  for (const bool field : {false, true}) {
    for (const auto& k : cases) {
      const El el = Combobox::view(
          {.key = "mic", .placeholder = "Choose a microphone", .selected = k.selected, .label = k.label,
           .width = 240, .field = field},
          theme);
      EXPECT_EQ(el.role(), "combobox");
      EXPECT_EQ(el.key(), "mic-trigger");
      EXPECT_EQ(el.label(), k.label_read);
      // The extras may be null when nothing was stored there, which counts as no value and so must
      // match an absent `selected`.
      const kelp::el::A11yExtras* extras = el.visual()->access.extras.get();
      EXPECT_EQ(extras ? extras->value_text : std::nullopt, k.selected);
      const El& text = combobox_test_value_text(el, field);
      EXPECT_EQ(text.text_body()->text, k.shown);
      EXPECT_EQ(text.text_body()->color, k.color);
      // The text is hidden because the root already carries the label and the value; otherwise it
      // could be read twice.
      EXPECT_TRUE(el.children().at(0).hidden_from_access());
    }
  }
}

TEST(KitComboboxTest, TheChevronPointsUpWhileOpenAndTheStateIsExpanded) {
  const KitTheme theme = KitTheme::base(false);
  for (const bool open : {false, true}) {
    const El el = Combobox::view({.key = "mic", .placeholder = "Choose", .open = open}, theme);
    // The default compact look has the chevron itself as second child; in the field look a
    // centring group stands there instead.
    const El& chevron = el.children().at(1);
    EXPECT_EQ(chevron.key(), "chevron");
    EXPECT_TRUE(chevron.hidden_from_access());
    // Compares addresses, not drawings, so the expected pointer has to come from the very theme
    // passed to the view.
    EXPECT_EQ(chevron.decoration()->icon,
              open ? &theme.icons.icon_chevron_up->drawing : &theme.icons.icon_chevron_down->drawing);
    EXPECT_EQ(chevron.decoration()->icon_tint, theme.colors.icon_muted);
    EXPECT_EQ(el.visual()->access.expanded, open);
  }
}

TEST(KitComboboxTest, InvalidValuesTurnRedOnlyWhenTheThemeMarksThem) {
  KitTheme theme = KitTheme::base(false);
  // The theme flag governs the text only. With it off, the field look still has its red ring
  // around a text in the ordinary label colour.
  for (const bool mark : {false, true}) {
    theme.mark_invalid = mark;
    for (const bool field : {false, true}) {
      const El el =
          Combobox::view({.key = "mic", .placeholder = "Choose", .selected = "USB", .invalid = true, .field = field},
                         theme);
      const Color expected = mark ? theme.colors.danger : theme.colors.label;
      EXPECT_EQ(combobox_test_value_text(el, field).text_body()->color, expected);
      const kelp::el::Decoration* d = el.decoration();
      const bool ring = d != nullptr && d->outline.has_value();
      // Holds for both flag values: the field look rings an invalid value, the compact look has no
      // outline at all.
      EXPECT_EQ(ring, field) << mark;
      if (ring) {
        EXPECT_EQ(*d->outline, (kelp::el::Outline{.color = theme.colors.danger, .width = 1, .offset = -1}));
      }
    }
  }
}

TEST(KitComboboxTest, CompactLookFillsForStatesAndLeavesHoverAndPressToTheRuntime) {
  const KitTheme theme = KitTheme::base(false);
  const KitColors& c = theme.colors;
  // Only the first row leaves hover and press to the runtime. In the others the fill is fixed by
  // the view and both live colours stay at their default, so a forced look cannot be overlaid a
  // second time.
  const struct {
    ControlState state;
    bool open;
    Color fill, hover, press;
  } cases[] = {
      {ControlState::Normal, false, Color{}, c.hover_overlay, press_over_hover(c.hover_overlay, c.press_overlay)},
      {ControlState::Normal, true, c.hover_overlay, Color{}, Color{}},
      {ControlState::Hover, false, c.hover_overlay, Color{}, Color{}},
      {ControlState::Pressed, false, c.press_overlay, Color{}, Color{}},
      {ControlState::Disabled, false, Color{}, Color{}, Color{}},
  };
  for (const auto& k : cases) {
    const El el = Combobox::view({.key = "mic", .placeholder = "Choose", .open = k.open, .state = k.state}, theme);
    const int state = static_cast<int>(k.state);
    EXPECT_EQ(el.paint().background, k.fill) << state << k.open;
    // Slot 0 holds the live hover colour and slot 1 the live press colour; the latter is the press
    // overlay already combined with the hover one.
    EXPECT_EQ(el.paint().further_colors[0], k.hover) << state << k.open;
    EXPECT_EQ(el.paint().further_colors[1], k.press) << state << k.open;
    const kelp_layout::style::FullStyle s = el.style().expand();
    EXPECT_EQ(s.size.height, Length::points(24));
    EXPECT_EQ(s.padding.left, Length::points(8));
    EXPECT_EQ(s.padding.right, Length::points(4));
    EXPECT_EQ(el.paint().radii[0], 4);
    // The compact look sets no focus ring of its own, in contrast to the closed field look.
    EXPECT_FALSE(el.control()->focus_ring.has_value());
  }
}

TEST(KitComboboxTest, FieldLookDecorationFirstMatchWins) {
  const KitTheme theme = KitTheme::base(false);
  const KitColors& c = theme.colors;
  const std::optional<kelp::el::FocusRing> live_ring = kelp::el::FocusRing{c.focus_ring, 1, -1};
  // The rows walk down the order of the decoration step. Invalid gives the red outline and nothing
  // else; forced focus gives the focus outline only while closed, so the open row falls through to
  // the shadows; a disabled invalid field skips the red outline and ends with shadows and the live
  // ring.
  const struct {
    ControlState state;
    bool open, invalid;
    std::optional<Color> outline;
    std::optional<kelp::el::FocusRing> ring;
    bool shadows;
    Color hover, fill;
  } cases[] = {
      {ControlState::Normal, false, false, std::nullopt, live_ring, true, c.hover_overlay, c.surface},
      {ControlState::Normal, false, true, c.danger, std::nullopt, false, Color{}, c.surface},
      {ControlState::Focus, false, false, c.focus_ring, std::nullopt, false, Color{}, c.surface},
      {ControlState::Focus, true, false, std::nullopt, std::nullopt, true, Color{},
       composite_over(c.hover_overlay, c.surface)},
      {ControlState::Hover, false, false, std::nullopt, live_ring, true, Color{},
       composite_over(c.hover_overlay, c.surface)},
      {ControlState::Disabled, false, true, std::nullopt, live_ring, true, Color{}, c.surface},
  };
  for (const auto& k : cases) {
    const El el = Combobox::view(
        {.key = "mic", .placeholder = "Choose", .width = 240, .open = k.open, .invalid = k.invalid, .field = true,
         .state = k.state},
        theme);
    const int state = static_cast<int>(k.state);
    const kelp::el::Decoration* d = el.decoration();
    // Reduces the outline to its colour, with no decoration and a decoration without outline both
    // reading as none.
    const std::optional<Color> outline =
        d && d->outline ? std::optional<Color>(d->outline->color) : std::nullopt;
    EXPECT_EQ(outline, k.outline) << state << k.open << k.invalid;
    EXPECT_EQ(el.control()->focus_ring, k.ring) << state << k.open << k.invalid;
    EXPECT_EQ(d != nullptr && !d->shadows.empty(), k.shadows) << state << k.open << k.invalid;
    // The live hover colour is expected only for the normal closed field that is valid: in the
    // hover row the fill already contains it, and the ringed rows return before it is set.
    EXPECT_EQ(el.paint().further_colors[0], k.hover) << state;
    EXPECT_EQ(el.paint().background, k.fill) << state << k.open;
    const kelp_layout::style::FullStyle s = el.style().expand();
    EXPECT_EQ(s.size.width, Length::points(240));
    EXPECT_EQ(s.size.height, Length::points(28));
    EXPECT_EQ(el.paint().radii[0], 6);
  }
}

TEST(KitComboboxTest, ADisabledComboboxIsHalfTransparentInertAndKeepsNoModifier) {
  const KitTheme theme = KitTheme::base(false);
  for (const bool field : {false, true}) {
    const El off = Combobox::view(
        {.key = "mic", .placeholder = "Choose", .modifier = combobox_test_modifier(), .field = field,
         .state = ControlState::Disabled},
        theme);
    // The view halves whatever opacity the element has, here 1.0, which gives 0.5.
    EXPECT_EQ(off.paint().opacity, 0.5f);
    EXPECT_TRUE(off.disabled());
    EXPECT_EQ(off.control()->focusable, 0);
    // Either a missing extras record or one without a description shows that the modifier was
    // dropped.
    EXPECT_FALSE(off.visual()->access.extras && off.visual()->access.extras->description);
    // The same config without the disabled state is the counter-check: here the description does
    // appear, so its absence above is due to the state alone.
    const El live =
        Combobox::view({.key = "mic", .placeholder = "Choose", .modifier = combobox_test_modifier(), .field = field},
                       theme);
    EXPECT_EQ(live.paint().opacity, 1.0f);
    EXPECT_EQ(live.control()->focusable, 1);
    EXPECT_EQ(live.visual()->access.extras->description, "pressed");
  }
}

}  // namespace
}  // namespace kelp_kit
