/*
 * Builds switches from fixed themes and inspects the returned element tree directly, with no
 * layout pass and no running animation. Two accessors encode the tree's shape, the track as the
 * row's last child and the thumb as the track's first, so reordering children in the view breaks
 * the tests that go through them. Expected colours are largely named by theme field and follow the
 * palette, while the geometry is written out as numbers.
 */
#include <gtest/gtest.h>

#include "kelp/el/paint.h"
#include "kelp_kit/controls/toggle_switch.h"

namespace kelp_kit {
namespace {

using kelp::el::Length;

// A single modifier that sets a key, which lets a test tell from the key alone whether the
// caller's modifiers ran.
Modifiers switch_test_keyed() {
  Modifiers m;
  m.emplace_back([](El el) { return std::move(el).key("caller"); });
  return m;
}

// This and the next accessor return references into the tree passed in, so an element whose track
// or thumb is kept in a variable must itself be a named object, not a temporary.
const El& switch_test_track(const El& el) { return el.children().back(); }
const El& switch_test_thumb(const El& el) { return switch_test_track(el).children().at(0); }

struct SwitchGeometry {
  float track_w, track_h, thumb_w, thumb_h, left, top;
};

void switch_test_expect_geometry(const El& el, const SwitchGeometry& g) {
  const auto track = switch_test_track(el).style().expand();
  const auto thumb = switch_test_thumb(el).style().expand();
  EXPECT_EQ(track.size.width, Length::points(g.track_w));
  EXPECT_EQ(track.size.height, Length::points(g.track_h));
  EXPECT_EQ(thumb.size.width, Length::points(g.thumb_w));
  EXPECT_EQ(thumb.size.height, Length::points(g.thumb_h));
  EXPECT_EQ(thumb.position, box_layout::Position::Absolute);
  EXPECT_EQ(thumb.inset.left, Length::points(g.left));
  EXPECT_EQ(thumb.inset.top, Length::points(g.top));
  // With the right inset left automatic, the left inset and the width alone decide where the thumb
  // sits.
  EXPECT_TRUE(thumb.inset.right.is_auto());
}

TEST(KitSwitchTest, TheThumbSitsAtTheEndTheValueAndStatePutIt) {
  const KitTheme theme = KitTheme::base(false);
  // When on, the left edge is the track width less the inset and the thumb width: size 4 gives 80
  // - 3 - 48 = 29. Size 2 hovered widens from 32 by round(0.15 * 20) = 3 to 35. The case that sets
  // both `mono` and `compact` expects the monochrome box, which pins their precedence.
  const struct {
    Switch config;
    SwitchGeometry geometry;
  } cases[] = {
      {{.on = false, .size = 0}, {36, 16, 21, 14, 1, 1}},
      {{.on = true, .size = 0}, {36, 16, 21, 14, 14, 1}},
      {{.on = true, .size = 0, .state = ControlState::Pressed}, {36, 16, 26, 14, 9, 1}},
      {{.on = false, .size = 0, .state = ControlState::Pressed}, {36, 16, 26, 14, 1, 1}},
      {{.on = false, .size = 2, .state = ControlState::Hover}, {54, 24, 35, 20, 2, 2}},
      {{.on = true, .size = 4}, {80, 36, 48, 30, 29, 3}},
      {{.on = true, .compact = true}, {24, 16, 12, 12, 10, 2}},
      {{.on = true, .compact = true, .state = ControlState::Hover}, {24, 16, 13, 12, 9, 2}},
      {{.on = false, .compact = true, .state = ControlState::Pressed}, {24, 16, 12, 12, 2, 2}},
      {{.on = true, .mono = true, .compact = true}, {28, 16, 14, 14, 13, 1}},
      {{.on = true, .mono = true, .state = ControlState::Pressed}, {28, 16, 18, 14, 9, 1}},
      {{.on = false, .mono = true}, {28, 16, 16, 16, 0, 0}},
      {{.on = false, .mono = true, .state = ControlState::Pressed}, {28, 16, 20, 16, 0, 0}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(::testing::Message() << "on " << k.config.on << " mono " << k.config.mono << " compact "
                                      << k.config.compact << " size " << int(k.config.size) << " state "
                                      << int(k.config.state));
    // Rebuilt field by field from the table, so a case that varies another field, such as the
    // label, would silently test its default until that field is copied here too.
    Switch config{.on = k.config.on, .mono = k.config.mono, .compact = k.config.compact, .size = k.config.size,
                  .state = k.config.state};
    switch_test_expect_geometry(Switch::view(std::move(config), theme), k.geometry);
  }
}

TEST(KitSwitchTest, StandardColoursFollowTheValue) {
  const KitTheme theme = KitTheme::base(true);
  const KitColors& c = theme.colors;
  // The sheen is white at 0.1 alpha when on and 0.2 when off, because a base theme leaves
  // translucent colours as they are instead of re-expressing them over the surface.
  const struct {
    bool on;
    Color track, sheen, thumb, hover;
  } cases[] = {{true, c.accent, {1, 1, 1, 0.1f}, c.thumb_2, c.inverse_hover},
               {false, c.layer_4, {1, 1, 1, 0.2f}, c.thumb, c.hover_overlay}};
  for (const auto& k : cases) {
    const El el = Switch::view({.on = k.on}, theme);
    const El& track = switch_test_track(el);
    EXPECT_EQ(track.paint().background, k.track);
    // No state is forced here, so the hover colour is held in slot 0 and the background stays the
    // plain track colour.
    EXPECT_EQ(track.paint().further_colors[0], k.hover);
    EXPECT_EQ((*track.decoration()->gradient)[1], k.sheen);
    EXPECT_EQ((*track.decoration()->gradient)[0], (Color{1, 1, 1, 0}));
    // Corner radii are half the heights at the default size 0: 16 / 2 = 8 for the track, and 14 /
    // 2 = 7 for the thumb below.
    EXPECT_EQ(track.paint().radii[0], 8);
    const El& thumb = switch_test_thumb(el);
    EXPECT_EQ(thumb.paint().background, k.thumb);
    EXPECT_EQ(thumb.paint().border_width, 0.5f);
    EXPECT_EQ(thumb.paint().border_color, c.white);
    EXPECT_EQ(thumb.paint().radii[0], 7);
    EXPECT_EQ(thumb.decoration()->shadows, theme.shadows.shadow_thin);
    ASSERT_TRUE(thumb.spring().has_value());
    EXPECT_EQ(thumb.spring()->duration, 0.25f);
  }
}

TEST(KitSwitchTest, ForcedStatesChangeTheTrack) {
  const KitTheme theme = KitTheme::base(false);
  const El hover = Switch::view({.on = true, .state = ControlState::Hover}, theme);
  EXPECT_NE(switch_test_track(hover).paint().background, theme.colors.accent);
  // The overlay has gone into the background instead, so the slot keeps its default colour.
  EXPECT_EQ(switch_test_track(hover).paint().further_colors[0], Color{});
  const El focus = Switch::view({.state = ControlState::Focus}, theme);
  EXPECT_EQ(switch_test_track(focus).decoration()->outline,
            (kelp::el::Outline{.color = theme.colors.focus_ring, .width = 2, .offset = 1}));
  const El& track = switch_test_track(focus);
  EXPECT_EQ(track.key(), "control");
  EXPECT_TRUE(track.hidden_from_access());
  // The ring kept in the interaction values matches the outline that a forced focus paints.
  EXPECT_EQ(track.control()->focus_ring, (kelp::el::FocusRing{theme.colors.focus_ring, 2, 1}));
}

TEST(KitSwitchTest, DisabledStandardSwitchesDimWhileMonochromeOnesUseTheirDisabledColours) {
  const KitTheme theme = KitTheme::base(false);
  const KitColors& c = theme.colors;
  const El standard = Switch::view({.modifiers = switch_test_keyed(), .state = ControlState::Disabled}, theme);
  EXPECT_EQ(switch_test_track(standard).paint().opacity, 0.5f);
  // A modifier that sets the key was passed, yet no key appears: a disabled switch does not run
  // the caller's modifiers.
  EXPECT_FALSE(standard.key().has_value());
  EXPECT_TRUE(standard.disabled());
  // Disabled is tried with the switch on and hover with it off, and both expect their own colours,
  // showing that these states win over the value. Pressed has no colours of its own and expects
  // those of the off value.
  const struct {
    ControlState state;
    bool on;
    Color track, border, thumb;
  } cases[] = {{ControlState::Disabled, true, c.control_track, c.control_track_off, c.text_muted_3},
               {ControlState::Hover, false, c.control_hover, c.control_border_strong, c.background_7},
               {ControlState::Normal, true, c.text_5, c.text_5, c.background_7},
               {ControlState::Pressed, false, c.control_fill, c.control_border, c.background_7}};
  for (const auto& k : cases) {
    const El el = Switch::view({.on = k.on, .mono = true, .state = k.state}, theme);
    const El& track = switch_test_track(el);
    // The monochrome look shows disabled through its colours alone, so the opacity is not halved
    // as it is in the standard look.
    EXPECT_EQ(track.paint().opacity, 1.0f);
    EXPECT_EQ(track.paint().background, k.track);
    EXPECT_EQ(track.paint().border_color, k.border);
    EXPECT_EQ(track.paint().further_colors[0], Color{});
    EXPECT_EQ(switch_test_thumb(el).paint().background, k.thumb);
    // The thumb's border depends on the value and not on the state: 1 when off, none when on.
    EXPECT_EQ(switch_test_thumb(el).paint().border_width, k.on ? 0.0f : 1.0f);
  }
}

TEST(KitSwitchTest, TextsComeBeforeTheTrackAndTheAccessibleLabelStays) {
  const KitTheme theme = KitTheme::base(false);
  const El el = Switch::view(
      {.modifiers = switch_test_keyed(), .label = "Sounds", .description = "Play cues", .on = true}, theme);
  EXPECT_EQ(el.role(), "switch");
  EXPECT_EQ(el.label(), "Sounds");
  EXPECT_EQ(el.visual()->access.toggled, kelp::el::Toggled::on);
  EXPECT_EQ(el.visual()->access.extras->description, "Play cues");
  // The switch is enabled this time, so the modifier runs and its key reaches the outer row.
  EXPECT_EQ(el.key(), "caller");
  ASSERT_EQ(el.children().size(), 3u);
  EXPECT_EQ(el.children()[0].key(), "label");
  EXPECT_EQ(el.children()[0].text_body()->color, theme.colors.text_faint);
  EXPECT_EQ(el.children()[0].text_body()->style.size, 11);
  // The size of 11 comes from the text style, while the line height is overridden with 16 by the
  // view.
  EXPECT_EQ(el.children()[0].text_body()->style.line_height, 16);
  EXPECT_EQ(el.children()[1].key(), "description");
  EXPECT_TRUE(el.children()[1].hidden_from_access());
  EXPECT_EQ(el.children()[2].key(), "control");
  // Hiding the label removes one child, so the description moves up to index 0, while the
  // accessible label checked below remains.
  const El hidden = Switch::view({.label = "Sounds", .description = "Play cues", .hide_label = true}, theme);
  ASSERT_EQ(hidden.children().size(), 2u);
  EXPECT_EQ(hidden.children()[0].key(), "description");
  EXPECT_EQ(hidden.label(), "Sounds");
  const El mono = Switch::view({.label = "Sounds", .mono = true}, theme);
  EXPECT_EQ(mono.children()[0].text_body()->color, theme.colors.dialog_title);
  EXPECT_EQ(mono.children()[0].text_body()->style.size, 13);
}

TEST(KitSwitchTest, TranslucentColoursAreReExpressedOnlyOverADerivedThemesSurface) {
  // The scope needs a name to last until the end of the test; an unnamed temporary would be
  // destroyed at the end of this statement, before a switch is built.
  const kelp::el::color::BlendFlagScope linear(false);
  const El base = Switch::view({}, KitTheme::base(false));
  EXPECT_EQ((*switch_test_track(base).decoration()->gradient)[1], (Color{1, 1, 1, 0.2f}));
  const KitTheme derived = KitTheme::derive(
      {.background = {0.9f, 0.9f, 0.9f, 1}, .text = {0.02f, 0.02f, 0.02f, 1}, .accent = {0, 0, 1, 1}}, focus_ring::Auto{});
  const El el = Switch::view({}, derived);
  // Only a difference is asserted, since the new alpha depends on the derived surface; the test
  // pins that the colour was re-expressed, not its exact value.
  EXPECT_NE((*switch_test_track(el).decoration()->gradient)[1].a, 0.2f);
}

}  // namespace
}  // namespace kelp_kit
