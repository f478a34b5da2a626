/*
 * Builds checkboxes through Checkbox::view and checks the resulting element tree, with no
 * rendering or input. The tests rely on a fixed child order: the box is the first child of the
 * checkbox, the mark is the first child of the box, and the text column, if there is one, is the
 * second child of the checkbox. Table-driven cases cover colours, announced values and texts;
 * single cases cover the geometry, a caller's icon and the disabled state.
 */
#include <gtest/gtest.h>

#include "kelp/el/paint.h"
#include "kelp_kit/controls/checkbox.h"

namespace kelp_kit {
namespace {

using kelp::el::Toggled;

// The single modifier sets the element's key. A checkbox has no key of its own, so finding
// "caller" afterwards proves that the modifiers ran.
Modifiers checkbox_test_keyed() {
  Modifiers m;
  m.emplace_back([](El el) { return std::move(el).key("caller"); });
  return m;
}

// The helpers return references into the tree, so the checkbox passed in must be a named variable
// that outlives them. at() throws if the child is absent.
const El& checkbox_test_box(const El& el) { return el.children().at(0); }
const El& checkbox_test_mark(const El& el) { return checkbox_test_box(el).children().at(0); }

// Covers each ControlState at least once. The Pressed row uses mixed without checked and still
// expects the checked fill, border and a visible mark, since either flag turns the box on.
TEST(KitCheckboxTest, BoxColoursFollowStateAndValue) {
  const KitTheme theme = KitTheme::base(false);
  const KitColors& c = theme.colors;
  const struct {
    ControlState state;
    bool checked, mixed;
    Color fill, border, hover;
    float mark;
  } cases[] = {
      {ControlState::Normal, false, false, Color{}, c.control_border, c.control_hover, 0},
      {ControlState::Normal, true, false, c.control_fill_raised, c.layer_5, c.control_hover, 1},
      {ControlState::Pressed, false, true, c.control_fill_raised, c.layer_5, Color{}, 1},
      {ControlState::Hover, false, false, c.control_hover, c.control_border_strong, Color{}, 0},
      {ControlState::Focus, true, false, c.control_fill_raised, c.control_mark_off, Color{}, 1},
      {ControlState::Focus, false, false, Color{}, c.control_mark_off, Color{}, 0},
      {ControlState::Disabled, true, false, c.control_track, c.control_track_off, Color{}, 1},
  };
  for (const auto& k : cases) {
    // Designated initializers must follow the declaration order of the Checkbox fields; those left
    // out keep their defaults, so these checkboxes have no label and no text column.
    const El el = Checkbox::view({.checked = k.checked, .mixed = k.mixed, .state = k.state}, theme);
    const El& box = checkbox_test_box(el);
    EXPECT_EQ(box.paint().background, k.fill) << static_cast<int>(k.state) << k.checked;
    EXPECT_EQ(box.paint().border_color, k.border) << static_cast<int>(k.state) << k.checked;
    EXPECT_EQ(box.paint().border_width, 1);
    // The first further colour is the hover colour. Outside Normal it is never set, so an empty
    // Color is expected.
    EXPECT_EQ(box.paint().further_colors[0], k.hover) << static_cast<int>(k.state);
    EXPECT_EQ(checkbox_test_mark(el).paint().opacity, k.mark);
  }
}

TEST(KitCheckboxTest, TheBoxIsAHiddenSixteenPointFrameWithItsRingAndSpring) {
  const KitTheme theme = KitTheme::base(true);
  const El el = Checkbox::view({.checked = true}, theme);
  EXPECT_EQ(el.role(), "checkbox");
  EXPECT_EQ(el.style().expand().gap.width, kelp::el::Length::points(12));
  const El& box = checkbox_test_box(el);
  EXPECT_EQ(box.key(), "control");
  EXPECT_TRUE(box.hidden_from_access());
  EXPECT_EQ(box.style().expand().size.width, kelp::el::Length::points(16));
  EXPECT_EQ(box.paint().radii[0], 4);
  // The ring expects the same three values that the box passes to interaction_values: the colour,
  // 1 and 0.
  EXPECT_EQ(box.control()->focus_ring, (kelp::el::FocusRing{theme.colors.control_mark_off, 1, 0}));
  // Stops the test here if there is no spring, because the next lines dereference the optional.
  ASSERT_TRUE(box.spring().has_value());
  EXPECT_EQ(box.spring()->duration, 0.25f);
  EXPECT_EQ(box.spring()->bounce, 0.0f);
  const El& mark = checkbox_test_mark(el);
  EXPECT_EQ(mark.key(), "mark");
  // Compares addresses: the element points at the icon's drawing and does not copy it, so the
  // KitIcon has to outlive the element.
  EXPECT_EQ(mark.decoration()->icon, &theme.icons.icon_check->drawing);
  EXPECT_EQ(mark.decoration()->icon_tint, theme.colors.text_muted_3);
  EXPECT_EQ(mark.style().expand().size.width, kelp::el::Length::points(10));
}

// The size depends on whether the caller supplies an icon, not on which icon it is: 14 for a
// supplied one, 10 for the theme's check.
TEST(KitCheckboxTest, ACallersIconIsDrawnAtFourteenPoints) {
  const KitTheme theme = KitTheme::base(false);
  const El el = Checkbox::view({.icon = theme.icons.icon_dash, .mixed = true}, theme);
  EXPECT_EQ(checkbox_test_mark(el).decoration()->icon, &theme.icons.icon_dash->drawing);
  EXPECT_EQ(checkbox_test_mark(el).style().expand().size.width, kelp::el::Length::points(14));
}

// The last row sets both flags and expects mixed, which holds because checked_value tests mixed
// before checked.
TEST(KitCheckboxTest, TheCheckedValueAnnouncesMixedOverChecked) {
  const KitTheme theme = KitTheme::base(false);
  const struct {
    bool checked, mixed;
    Toggled value;
  } cases[] = {{false, false, Toggled::off}, {true, false, Toggled::on}, {false, true, Toggled::mixed},
               {true, true, Toggled::mixed}};
  for (const auto& k : cases) {
    EXPECT_EQ(Checkbox::view({.checked = k.checked, .mixed = k.mixed}, theme).visual()->access.toggled, k.value);
  }
}

// The second row hides the label, yet the element's own label must still be "Send", so the name
// stays announced. The last row has a description but no label: the description is announced, and
// no column is built.
TEST(KitCheckboxTest, TextsFollowLabelHideLabelAndDescription) {
  const KitTheme theme = KitTheme::base(false);
  const struct {
    std::optional<std::string> label, description;
    bool hide_label;
    std::vector<std::string> texts;  // keys of the text column; empty: no column
  } cases[] = {{"Send", "With the recording", false, {"label", "description"}},
               {"Send", "With the recording", true, {"description"}},
               {"Send", std::nullopt, false, {"label"}},
               {std::nullopt, "With the recording", false, {}}};
  for (const auto& k : cases) {
    const El el = Checkbox::view({.label = k.label, .description = k.description, .hide_label = k.hide_label}, theme);
    EXPECT_EQ(el.label(), k.label);
    if (k.description) {
      EXPECT_EQ(el.visual()->access.extras->description, k.description);
    }
    // Without a label the box is the only child.
    if (k.texts.empty()) {
      EXPECT_EQ(el.children().size(), 1u);
      continue;
    }
    ASSERT_EQ(el.children().size(), 2u);
    const El& column = el.children()[1];
    EXPECT_EQ(column.key(), "content");
    EXPECT_TRUE(column.hidden_from_access());
    ASSERT_EQ(column.children().size(), k.texts.size());
    for (std::size_t i = 0; i < k.texts.size(); ++i) {
      const El& text = column.children()[i];
      EXPECT_EQ(text.key(), k.texts[i]);
      EXPECT_EQ(text.text_body()->color, theme.colors.dialog_title);
      // The label uses a line height of 24 and the description 15.6. The latter has no exact
      // binary form, hence the tolerant float comparison.
      EXPECT_FLOAT_EQ(text.text_body()->style.line_height, k.texts[i] == "label" ? 24.0f : 15.6f);
    }
  }
}

TEST(KitCheckboxTest, ADisabledCheckboxTakesNoModifiersAndIsNotInteractive) {
  const KitTheme theme = KitTheme::base(false);
  const El disabled =
      Checkbox::view({.modifiers = checkbox_test_keyed(), .checked = true, .state = ControlState::Disabled}, theme);
  EXPECT_TRUE(disabled.disabled());
  EXPECT_EQ(disabled.control()->focusable, 0);
  EXPECT_FALSE(disabled.key().has_value());
  // Disabling does not clear the value: a checked box keeps its visible mark.
  EXPECT_EQ(checkbox_test_mark(disabled).paint().opacity, 1);
  const El live = Checkbox::view({.modifiers = checkbox_test_keyed()}, theme);
  EXPECT_FALSE(live.disabled());
  EXPECT_EQ(live.control()->focusable, 1);
  EXPECT_EQ(live.key(), "caller");
}

}  // namespace
}  // namespace kelp_kit
