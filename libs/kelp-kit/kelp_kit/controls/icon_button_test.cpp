/*
 * Checks the element that IconButton::view returns, mostly through tables with one row per
 * configuration. The tests cover the two size scales, the fill and icon colour of each kind, the
 * disabled state, and how label, tooltip and shortcut reach the help text and accessibility data.
 * Colours are compared with the theme's own fields, while sizes and radii are written as numbers.
 */
#include <gtest/gtest.h>

#include "kelp/el/paint.h"
#include "kelp_kit/controls/icon_button.h"

namespace kelp_kit {
namespace {

// Sets a key that the button would otherwise lack, so the presence of a key shows whether the
// modifiers were applied.
Modifiers icon_button_test_keyed() {
  Modifiers m;
  m.emplace_back([](El el) { return std::move(el).key("caller"); });
  return m;
}

// The icon must be the button's only child. The count is an EXPECT because GoogleTest's ASSERT
// macros need a function returning void; a wrong count is recorded and execution goes on to the
// return.
const El& icon_button_test_icon(const El& el) {
  EXPECT_EQ(el.children().size(), 1u);
  return el.children().front();
}

// Lists every valid size of both scales. The radius column holds resolved values, not indices:
// index 1 resolves to 4, 2 to 6 and 3 to 8. The same size number differs between scales, so size 0
// is 16 points on the standard one and 20 on the large one.
TEST(KitIconButtonTest, SquareSizesCarryTheirIconSideAndRadius) {
  const KitTheme theme = KitTheme::base(false);
  const struct {
    bool large;
    std::uint8_t size;
    float side, icon, radius;
  } cases[] = {{false, 0, 16, 12, 4}, {false, 1, 20, 16, 4}, {false, 2, 24, 16, 6}, {false, 3, 28, 16, 6},
               {false, 4, 36, 18, 8}, {true, 0, 20, 16, 4},  {true, 1, 24, 16, 6},  {true, 2, 28, 16, 6}};
  for (const auto& k : cases) {
    const El el = IconButton::view({.icon = theme.icons.icon_close, .large_scale = k.large, .size = k.size}, theme);
    const auto s = el.style().expand();
    // The int cast matters for the message: a uint8_t would be streamed as a character.
    EXPECT_EQ(s.size.width, kelp::el::Length::points(k.side)) << k.large << " " << int(k.size);
    EXPECT_EQ(s.size.height, kelp::el::Length::points(k.side));
    EXPECT_EQ(el.paint().radii[0], k.radius);
    const El& icon = icon_button_test_icon(el);
    EXPECT_EQ(icon.key(), "icon");
    EXPECT_EQ(icon.style().expand().size.width, kelp::el::Length::points(k.icon));
  }
}

// Selecting a Ghost changes only its fill, while selecting a Toggle changes the fill and the icon
// colour. Focus leaves an unselected Toggle muted.
TEST(KitIconButtonTest, KindsPickTheirFillAndIconColour) {
  const KitTheme theme = KitTheme::base(true);
  const KitColors& c = theme.colors;
  const struct {
    IconButtonKind kind;
    bool selected;
    ControlState state;
    Color fill, icon;
  } cases[] = {
      {IconButtonKind::Neutral, false, ControlState::Normal, c.raised_fill, c.label},
      {IconButtonKind::Primary, false, ControlState::Normal, c.inverse_fill_alt, c.background_2},
      {IconButtonKind::PrimaryAlt, false, ControlState::Normal, c.inverse_fill_alt, c.background_2},
      {IconButtonKind::Ghost, false, ControlState::Normal, Color{}, c.label},
      {IconButtonKind::Ghost, true, ControlState::Normal, c.press_overlay, c.label},
      {IconButtonKind::Toggle, false, ControlState::Normal, Color{}, c.icon_muted},
      {IconButtonKind::Toggle, true, ControlState::Normal, c.press_overlay, c.label_strong},
      {IconButtonKind::Toggle, false, ControlState::Focus, Color{}, c.icon_muted},
  };
  for (const auto& k : cases) {
    const El el =
        IconButton::view({.icon = theme.icons.icon_eye, .selected = k.selected, .kind = k.kind, .state = k.state}, theme);
    EXPECT_EQ(el.paint().background, k.fill) << static_cast<int>(k.kind) << " " << k.selected;
    EXPECT_EQ(icon_button_test_icon(el).decoration()->icon_tint, k.icon) << static_cast<int>(k.kind);
    // The toggled value is set for every kind, so even a Neutral or Primary button reports off,
    // not an absent value.
    EXPECT_EQ(el.visual()->access.toggled, k.selected ? kelp::el::Toggled::on : kelp::el::Toggled::off);
  }
  // A pressed toggle shows the strong ink even when not selected.
  const El pressed = IconButton::view(
      {.icon = theme.icons.icon_eye, .kind = IconButtonKind::Toggle, .state = ControlState::Pressed}, theme);
  EXPECT_EQ(icon_button_test_icon(pressed).decoration()->icon_tint, c.label_strong);
}

// The dimming factor comes from the style of the kind, so a disabled Ghost expects 0.5 and a
// disabled Primary 0.4. Live buttons stay at full opacity.
TEST(KitIconButtonTest, DisabledIconButtonsDimAndDropModifiersWhileLiveOnesKeepThem) {
  const KitTheme theme = KitTheme::base(false);
  const struct {
    IconButtonKind kind;
    ControlState state;
    float opacity;
    bool keyed;
  } cases[] = {{IconButtonKind::Ghost, ControlState::Disabled, 0.5f, false},
               {IconButtonKind::Primary, ControlState::Disabled, 0.4f, false},
               {IconButtonKind::Neutral, ControlState::Normal, 1.0f, true},
               {IconButtonKind::Toggle, ControlState::Hover, 1.0f, true}};
  for (const auto& k : cases) {
    const El el = IconButton::view(
        {.modifiers = icon_button_test_keyed(), .icon = theme.icons.icon_copy, .kind = k.kind, .state = k.state}, theme);
    EXPECT_FLOAT_EQ(el.paint().opacity, k.opacity) << static_cast<int>(k.kind);
    EXPECT_EQ(el.key().has_value(), k.keyed);
    // `keyed` doubles as the live flag: a button that accepts modifiers must also be enabled and
    // focusable.
    EXPECT_EQ(el.disabled(), !k.keyed);
    EXPECT_EQ(el.control()->focusable, k.keyed ? 1 : 0);
  }
}

// The second row has only a tooltip: it still shows as help, but the button gets no label and an
// empty description. The third has only a label, which alone produces no help text.
TEST(KitIconButtonTest, TheLabelNamesTheButtonAndTheDescriptionNeedsBothLabelAndTooltip) {
  const KitTheme theme = KitTheme::base(false);
  const struct {
    std::optional<std::string> label, tooltip;
    std::string description;
    std::optional<std::string> help;
  } cases[] = {{"Close", "Close the dialog", "Close the dialog", "Close the dialog"},
               {std::nullopt, "Close the dialog", "", "Close the dialog"},
               {"Close", std::nullopt, "", std::nullopt}};
  for (const auto& k : cases) {
    const El el = IconButton::view({.label = k.label, .tooltip = k.tooltip, .icon = theme.icons.icon_close}, theme);
    EXPECT_EQ(el.label(), k.label);
    EXPECT_EQ(el.visual()->access.extras->description, k.description);
    EXPECT_EQ(el.decoration()->help, k.help);
  }
  // With a shortcut, the label serves as the tooltip's base text and the hint follows after two
  // spaces. The hint is also stored separately for accessibility.
  const El hinted = IconButton::view({.label = "Copy", .shortcut = "x+y+z", .icon = theme.icons.icon_copy}, theme);
  EXPECT_EQ(hinted.decoration()->help, "Copy  x+y+z");
  EXPECT_EQ(hinted.visual()->access.extras->shortcut, "x+y+z");
}

}  // namespace
}  // namespace kelp_kit
