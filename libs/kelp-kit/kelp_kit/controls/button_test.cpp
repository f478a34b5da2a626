/*
 * Checks the push button by building it and reading the finished element back: its paint,
 * decoration, control flags, children and accessibility values. Most expectations are taken from
 * the theme the button was built with, so they hold when the palette changes, while sizes,
 * opacities and hints are written out as numbers and text. A modifier that sets a key serves as
 * the probe for whether the caller's modifiers were applied. The blending test also depends on a
 * scoped global flag, and the rolling label test on the text shown before it.
 */
#include <gtest/gtest.h>

#include <string>

#include "kelp/el/paint.h"
#include "kelp_kit/controls/button.h"

namespace kelp_kit {
namespace {

using kelp::el::Toggled;

// The key "caller" on a finished button proves that its modifiers ran; a button without a key
// proves that they were dropped.
Modifiers button_test_keyed() {
  Modifiers m;
  m.emplace_back([](El el) { return std::move(el).key("caller"); });
  return m;
}

// Points into `el`, so the element has to outlive the result. Null when the element has no visual
// part or no extras.
const kelp::el::A11yExtras* button_test_extras(const El& el) {
  return el.visual() ? el.visual()->access.extras.get() : nullptr;
}

// Looks at direct children and returns the first match. A miss records a failure and returns `el`
// itself, so the test goes on with a valid reference.
const El& button_test_child(const El& el, std::string_view key) {
  for (const El& c : el.children()) {
    if (c.key() == key) return c;
  }
  ADD_FAILURE() << "no child " << key;
  return el;
}

// The expected opacity is the kind's disabled opacity times the element's initial 1.0. The inverse
// kinds set 0.4 and Inert sets 1.0; the others keep the default 0.5.
TEST(KitButtonTest, DisabledKindsDimByTheirOpacityAndDropTheirModifiers) {
  const KitTheme theme = KitTheme::base(false);
  const struct {
    ButtonKind kind;
    float opacity;
  } cases[] = {{ButtonKind::Neutral, 0.5f}, {ButtonKind::Danger, 0.5f}, {ButtonKind::Warning, 0.5f},
               {ButtonKind::Outline, 0.5f}, {ButtonKind::Strong, 0.4f}, {ButtonKind::Primary, 0.4f},
               {ButtonKind::Ghost, 0.5f},   {ButtonKind::Subtle, 0.5f}, {ButtonKind::Faint, 0.5f},
               {ButtonKind::Inert, 1.0f}};
  for (const auto& k : cases) {
    const El el = Button::view(
        {.label = "Save", .modifiers = button_test_keyed(), .state = ControlState::Disabled, .kind = k.kind}, theme);
    EXPECT_FLOAT_EQ(el.paint().opacity, k.opacity) << static_cast<int>(k.kind);
    EXPECT_TRUE(el.disabled());
    // The probe modifier would have set "caller" here.
    EXPECT_FALSE(el.key().has_value());
    EXPECT_EQ(el.control()->focusable, 0);
  }
}

// The overlays are set by hand so that the alpha handed to the runtime can be worked out from
// known numbers.
TEST(KitButtonTest, ALiveButtonTakesItsModifiersAndHandsTheRuntimeItsOverlays) {
  KitTheme theme = KitTheme::base(false);
  theme.colors.hover_overlay = {0, 0, 0, 0.05f};
  theme.colors.press_overlay = {0, 0, 0, 0.08f};
  const El el = Button::view({.label = "Save", .modifiers = button_test_keyed()}, theme);
  EXPECT_EQ(el.role(), "button");
  EXPECT_EQ(el.key(), "caller");
  EXPECT_FALSE(el.disabled());
  EXPECT_EQ(el.control()->focusable, 1);
  EXPECT_EQ(el.paint().further_colors[0], theme.colors.hover_overlay);
  // The second colour is what must be laid over the hover overlay to reach the press overlay. With
  // hover 0.05 and press 0.08, 0.05 + 0.95x = 0.08, so x = 0.03 / 0.95, about 0.0316.
  EXPECT_NEAR(el.paint().further_colors[1].a, 0.03f / 0.95f, 1e-6);
  // The live fill carries no overlay, since the overlays are handed over separately.
  EXPECT_EQ(el.paint().background, theme.colors.raised_fill);
  EXPECT_EQ(el.control()->focus_ring, (kelp::el::FocusRing{theme.colors.focus_ring, 2, 2.5f}));
}

// The state is left at Normal, which shows that the kind alone, without disabling, stops the
// interaction.
TEST(KitButtonTest, TheInertKindIgnoresHoverAndPressAndDropsItsModifiers) {
  const KitTheme theme = KitTheme::base(true);
  const El el = Button::view({.label = "Plan", .modifiers = button_test_keyed(), .kind = ButtonKind::Inert}, theme);
  EXPECT_EQ(el.paint().further_colors[0], Color{});
  EXPECT_EQ(el.paint().further_colors[1], Color{});
  EXPECT_EQ(el.paint().opacity, 1.0f);
  EXPECT_FALSE(el.key().has_value());
  EXPECT_EQ(el.control()->focusable, 0);
  EXPECT_EQ(el.paint().background, theme.colors.layer_2);
  // The border is appended after any other shadow, so it is the last layer. Its spread is the
  // border width, here half a point.
  const ShadowLayer border = el.decoration()->shadows.back();
  EXPECT_TRUE(border.inset);
  EXPECT_EQ(border.spread, 0.5f);
  EXPECT_EQ(border.blur, 0.0f);
  EXPECT_EQ(border.color, theme.colors.outline);
}

// A Ghost button has a transparent fill, so compositing an overlay over it must give back the
// overlay. Normal has nothing painted in and expects the default colour.
TEST(KitButtonTest, ForcedHoverAndPressOverATransparentFillShowTheOverlayItself) {
  const KitTheme theme = KitTheme::base(false);
  const struct {
    ControlState state;
    Color fill;
  } cases[] = {{ControlState::Hover, theme.colors.hover_overlay},
               {ControlState::Pressed, theme.colors.press_overlay},
               {ControlState::Normal, Color{}}};
  for (const auto& k : cases) {
    const El el = Button::view({.label = "Go", .state = k.state, .kind = ButtonKind::Ghost}, theme);
    const Color got = el.paint().background;
    // Compares channel by channel with a tolerance, because compositing can leave small rounding
    // differences.
    for (const auto& [g, e] : {std::pair{got.r, k.fill.r}, {got.g, k.fill.g}, {got.b, k.fill.b}, {got.a, k.fill.a}}) {
      EXPECT_NEAR(g, e, 1e-6) << static_cast<int>(k.state);
    }
    // Only the live state hands overlays to the runtime.
    EXPECT_EQ(el.paint().further_colors[0].a > 0, k.state == ControlState::Normal);
  }
}

TEST(KitButtonTest, FocusDrawsTheRingStatically) {
  const KitTheme theme = KitTheme::base(false);
  const El el = Button::view({.label = "Go", .state = ControlState::Focus}, theme);
  ASSERT_TRUE(el.decoration()->outline.has_value());
  EXPECT_EQ(*el.decoration()->outline, (kelp::el::Outline{theme.colors.focus_ring, 2, 2.5f}));
  // Overlays go to the runtime in the Normal state alone, so a forced focus leaves this slot
  // empty.
  EXPECT_EQ(el.paint().further_colors[0], Color{});
}

// The radius column holds points, not the index from the size table: indices 1, 2, 3 and 4 come
// out as 4, 6, 8 and 10 in this theme.
TEST(KitButtonTest, SizeRowsGiveHeightPaddingGapRadiusAndLabelStyle) {
  const KitTheme theme = KitTheme::base(false);
  const struct {
    // The font column follows the label rule: 9 points at standard size 0, 11 at size 1, and 13
    // from there on and on the whole large scale. The weight is 500 throughout because the default
    // Neutral kind uses the strong styles.
    bool large;
    std::uint8_t size;
    float height, padding, gap, radius, font, weight;
  } cases[] = {{false, 0, 16, 8, 4, 4, 9, 500},   {false, 1, 20, 10, 6, 4, 11, 500}, {false, 2, 24, 12, 6, 6, 13, 500},
               {false, 3, 28, 14, 6, 8, 13, 500}, {false, 4, 36, 18, 6, 10, 13, 500}, {true, 0, 24, 9, 6, 4, 13, 500},
               {true, 1, 28, 11, 6, 6, 13, 500},  {true, 2, 32, 15, 6, 6, 13, 500}};
  for (const auto& k : cases) {
    const El el = Button::view({.label = "Go", .large_scale = k.large, .size = k.size}, theme);
    const auto s = el.style().expand();
    EXPECT_EQ(s.size.height, kelp::el::Length::points(k.height)) << k.large << " " << int(k.size);
    EXPECT_EQ(s.padding.left, kelp::el::Length::points(k.padding));
    EXPECT_EQ(s.padding.right, kelp::el::Length::points(k.padding));
    EXPECT_EQ(s.gap.width, kelp::el::Length::points(k.gap));
    EXPECT_EQ(s.flex_direction, kelp::el::FlexDirection::Row);
    EXPECT_EQ(el.paint().radii, (kelp::el::Radii{k.radius, k.radius, k.radius, k.radius}));
    const El& label = button_test_child(el, "label");
    EXPECT_EQ(label.text_body()->style.size, k.font);
    EXPECT_EQ(label.text_body()->style.weight, k.weight);
    EXPECT_EQ(label.text_body()->text, "Go");
  }
}

// Unselected, the Subtle kind has muted inks and weight 400. Selected, the press overlay becomes
// its fill and the label and icon each take a stronger colour.
TEST(KitButtonTest, TheSubtleKindUsesTheRegularWeightAndItsSelectedLookTheStrongInks) {
  const KitTheme theme = KitTheme::base(false);
  const El plain = Button::view({.label = "Go", .size = 2, .kind = ButtonKind::Subtle}, theme);
  EXPECT_EQ(button_test_child(plain, "label").text_body()->style.weight, 400);
  EXPECT_EQ(button_test_child(plain, "label").text_body()->color, theme.colors.text_muted);
  const El selected = Button::view(
      {.label = "Go", .icon = theme.icons.icon_copy, .selected = true, .kind = ButtonKind::Subtle}, theme);
  EXPECT_EQ(selected.paint().background, theme.colors.press_overlay);
  EXPECT_EQ(button_test_child(selected, "label").text_body()->color, theme.colors.label);
  EXPECT_EQ(button_test_child(selected, "icon").decoration()->icon_tint, theme.colors.label_strong);
  EXPECT_EQ(button_test_extras(selected) == nullptr, false);
  EXPECT_EQ(selected.visual()->access.toggled, Toggled::on);
  // Selection fills only the ghost-like kinds, and never a disabled one.
  const El neutral = Button::view({.label = "Go", .selected = true}, theme);
  // The toggle state changes nothing in the fill of a raised kind.
  EXPECT_EQ(neutral.paint().background, theme.colors.raised_fill);
  const El disabled =
      Button::view({.label = "Go", .selected = true, .state = ControlState::Disabled, .kind = ButtonKind::Ghost}, theme);
  // The disabled state wins over the selection, so the Ghost fill stays transparent.
  EXPECT_EQ(disabled.paint().background, Color{});
}

// Size 1 on the standard scale has an icon side of 14 points, and the icon takes the same danger
// ink as the label.
TEST(KitButtonTest, TheIconLeadsTheLabelAtTheRowsIconSide) {
  const KitTheme theme = KitTheme::base(false);
  const El el = Button::view({.label = "Copy", .icon = theme.icons.icon_copy, .size = 1, .kind = ButtonKind::Danger},
                             theme);
  ASSERT_EQ(el.children().size(), 2u);
  const El& icon = el.children()[0];
  EXPECT_EQ(icon.key(), "icon");
  // Compares addresses: the element refers to the theme's drawing and does not hold a copy.
  EXPECT_EQ(icon.decoration()->icon, &theme.icons.icon_copy->drawing);
  EXPECT_EQ(icon.decoration()->icon_tint, theme.colors.danger);
  EXPECT_EQ(icon.style().expand().size.width, kelp::el::Length::points(14));
  EXPECT_EQ(el.children()[1].key(), "label");
}

// An Outline button brings no shadows of its own, so its 1-point border is the single layer in the
// list.
TEST(KitButtonTest, TheOutlineKindDrawsItsBorderAsAnInsetLayer) {
  const KitTheme theme = KitTheme::derive(
      {.background = {1, 1, 1, 1}, .text = {0, 0, 0, 1}, .accent = {0, 0, 1, 1}}, focus_ring::Auto{});
  const El el = Button::view({.label = "Go", .kind = ButtonKind::Outline}, theme);
  ASSERT_EQ(el.decoration()->shadows.size(), 1u);
  EXPECT_EQ(el.decoration()->shadows[0],
            (ShadowLayer{.x = 0, .y = 0, .blur = 0, .spread = 1, .color = theme.colors.outline, .inset = true}));
}

// Builds the same style under both settings of the blend flag. With sRGB blending the theme's
// colours come through unchanged; with linear blending their alphas are adjusted.
TEST(KitButtonTest, InverseKindsGlossAndReExpressTheirOverlaysOverTheirFillForLinearBlending) {
  const KitTheme theme = KitTheme::derive(
      {.background = {1, 1, 1, 1}, .text = {0.02f, 0.02f, 0.02f, 1}, .accent = {0, 0, 1, 1}}, focus_ring::Auto{});
  const ButtonStyle nominal = [&] {
    // The scope ends with the lambda, after the style has been built, so this setting does not
    // reach the linear part below.
    const kelp::el::color::BlendFlagScope srgb(true);
    return Button::style(theme, ButtonKind::Strong);
  }();
  EXPECT_EQ(nominal.hover, theme.colors.inverse_hover);
  EXPECT_EQ(nominal.gloss_top, (Color{1, 1, 1, 0.2f}));
  EXPECT_EQ(nominal.gloss_bottom, (Color{1, 1, 1, 0}));
  // Stays in force to the end of the test, so the button built further down sees the same blending
  // as `linear_style`.
  const kelp::el::color::BlendFlagScope linear(false);
  const ButtonStyle linear_style = Button::style(theme, ButtonKind::Strong);
  EXPECT_NE(linear_style.hover.a, theme.colors.inverse_hover.a);
  EXPECT_NE(linear_style.gloss_top.a, 0.2f);
  // At alpha 0 the gloss bottom needs no adjustment and equals the sRGB result.
  EXPECT_EQ(linear_style.gloss_bottom, (Color{1, 1, 1, 0}));
  const El el = Button::view({.label = "Go", .kind = ButtonKind::Strong}, theme);
  ASSERT_TRUE(el.decoration()->gradient.has_value());
  EXPECT_EQ((*el.decoration()->gradient)[0], linear_style.gloss_top);
}

// The rows cover each part being absent. Blanks around a shortcut are trimmed, including the wide
// space and the tab, and a shortcut of blanks alone counts as none, which leaves the bare label
// and so no tooltip.
TEST(KitButtonTest, TooltipJoinsItsBaseTextAndTheShortcutHint) {
  const struct {
    std::optional<std::string> tooltip;
    std::string label;
    std::optional<std::string> shortcut;
    std::optional<std::string> expected;
  } cases[] = {
      {std::nullopt, "Copy", std::nullopt, std::nullopt},
      {"Copy the text", "Copy", std::nullopt, "Copy the text"},
      {std::nullopt, "Copy", " \u2003mod+x+y\t", "Copy  mod+x+y"},
      {"Copy the text", "Copy", "ctrl+", "Copy the text  ctrl+"},
      {std::nullopt, "", "x+y+z", "x+y+z"},
      {std::nullopt, "Copy", "  ", std::nullopt},
  };
  for (const auto& k : cases) EXPECT_EQ(Button::tooltip_text(k.tooltip, k.label, k.shortcut), k.expected);
}

// A chord is modifiers followed by one key, with case and inner blanks ignored. A modifier in last
// place, as in "k+ctrl", or a repeated one makes the text no chord, and it is shown as typed with
// its outer blanks trimmed.
TEST(KitButtonTest, AChordShortcutIsShownAsItsKeyLabelsAndAnyOtherTextAsTyped) {
  const KitTheme theme = KitTheme::base(false);
  const struct {
    std::string shortcut;
    std::string hint;
  } cases[] = {
      {"mod+c", "Ctrl+C"},
      {" Ctrl + Shift + K ", "Ctrl+Shift+K"},
      {"cmd+space", "Super+Space"},
      {"shift+plus", "Shift+="},
      {"alt+pgdn", "Alt+Page Down"},
      {"ctrl+arrowleft", "Ctrl+\u2190"},
      {"\u2003k+ctrl ", "k+ctrl"},
      {"ctrl+ctrl+a", "ctrl+ctrl+a"},
  };
  for (const auto& k : cases) {
    const El el = Button::view({.label = "Copy", .shortcut = k.shortcut}, theme);
    // No tooltip is configured, so the base text is the label, joined to the hint by two spaces.
    EXPECT_EQ(el.decoration()->help, "Copy  " + k.hint) << k.shortcut;
    // The accessible shortcut is the same hint text without the label.
    EXPECT_EQ(button_test_extras(el)->shortcut, k.hint) << k.shortcut;
  }
}

// The visible help joins the tooltip and the hint, while the accessible side keeps them apart as
// description and shortcut.
TEST(KitButtonTest, TheTooltipDescriptionAndShortcutReachTheElement) {
  const KitTheme theme = KitTheme::base(false);
  const El described =
      Button::view({.label = "Copy", .tooltip = "Copy the text", .shortcut = " x+y+z "}, theme);
  EXPECT_EQ(described.decoration()->help, "Copy the text  x+y+z");
  EXPECT_EQ(button_test_extras(described)->description, "Copy the text");
  EXPECT_EQ(button_test_extras(described)->shortcut, "x+y+z");
  EXPECT_FALSE(described.visual()->access.toggled.has_value());
  const El bare = Button::view({.label = "Copy"}, theme);
  // With neither tooltip nor shortcut the label alone gives no help text, yet the description is
  // still present as an empty string.
  EXPECT_FALSE(bare.decoration()->help.has_value());
  EXPECT_EQ(button_test_extras(bare)->description, "");
  EXPECT_FALSE(button_test_extras(bare)->shortcut.has_value());
}

// The builder's element takes the place of the label, text and key included, so "Go" does not
// appear as the child. The colour it receives is the Warning ink and the weight is that of the
// strong style.
TEST(KitButtonTest, ACustomLabelIsBuiltFromTheChosenStyleAndColour) {
  const KitTheme theme = KitTheme::base(false);
  const El el = Button::view({.label = "Go",
                              .content = button_content::Custom{[](const TextStyle& style, const Color& color) {
                                return El::text("custom").key("mine").text_style(style).color(color);
                              }},
                              .kind = ButtonKind::Warning},
                             theme);
  const El& label = button_test_child(el, "mine");
  EXPECT_EQ(label.text_body()->text, "custom");
  EXPECT_EQ(label.text_body()->color, theme.colors.warning);
  EXPECT_EQ(label.text_body()->style.weight, 500);
}

// The lambda keeps all but the label and key fixed, so a difference between two calls comes from
// the text.
TEST(KitButtonTest, ARollingLabelRollsItsChangedGraphemesAndTheButtonFollowsItsWidth) {
  const KitTheme theme = KitTheme::base(false);
  const auto view = [&](std::string label, std::optional<std::string> key) {
    return Button::view({.label = std::move(label),
                         .content = button_content::Rolling{std::move(key)},
                         .size = 2,
                         .kind = ButtonKind::Danger},
                        theme);
  };
  // The result is dropped on purpose: this call makes the rolling text remember "Save" under its
  // key, which gives the next call something to compare with.
  view("Save", "button-save");
  const El el = view("Saved", "button-save");
  EXPECT_FLOAT_EQ(el.spring()->duration, 0.36f);
  EXPECT_FLOAT_EQ(el.spring()->bounce, 0.12f);
  const El& label = button_test_child(el, "button-save");
  EXPECT_EQ(label.role(), "text");
  EXPECT_EQ(label.label(), "Saved");
  EXPECT_EQ(label.flags().mark, 1);
  EXPECT_FLOAT_EQ(label.spring()->duration, 0.36f);
  // One child for each grapheme of "Saved", so the new "d" is at index 4.
  ASSERT_EQ(label.children().size(), 5u);
  // Text mode keeps "Save"; only the "d" rolls in, from below.
  const El& d = label.children()[4];
  EXPECT_EQ(d.key(), "button-save.5");
  EXPECT_EQ(d.presence()->enter.opacity, 0.0f);
  EXPECT_EQ(d.presence()->enter.offset[3], 1.0f);
  // A kept grapheme enters at full opacity and so does not fade in again.
  EXPECT_EQ(label.children()[0].presence()->enter.opacity, 1.0f);
  EXPECT_EQ(d.text_body()->color, theme.colors.danger);
  EXPECT_EQ(d.text_body()->style.weight, 500);
  EXPECT_EQ(d.text_body()->style.size, 13);
  // Without a key the rolling text is the label.
  EXPECT_EQ(button_test_child(view("Go", std::nullopt), "label").label(), "Go");
}

}  // namespace
}  // namespace kelp_kit
