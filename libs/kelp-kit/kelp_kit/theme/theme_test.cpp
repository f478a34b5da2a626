/*
 * Checks the fixed palette, the base themes and the themes derived from seeds. Expected values are
 * mostly stated as OKLCH coordinates or contrast ratios, so the tests read the produced colours
 * back into those terms and compare there. The luminance and contrast helpers repeat the formulas
 * locally instead of calling the kit's own, so a mistake in the kit's versions cannot cancel
 * itself out. Colours that are copied or written channel by channel are compared exactly, and
 * converted ones within a tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "kelp/el/color.h"
#include "kelp_kit/theme/kit_theme.h"
#include "kelp_motion/color.h"

namespace kelp_kit {
namespace {

// The application's seeds.
const ThemeSeeds kLightSeeds{.background = {1, 0.9822506f, 0.9473066f, 1},
                             .text = {0.01599629f, 0.01298303f, 0.009721218f, 1},
                             .accent = {0.1022417f, 0.04817182f, 0.5775805f, 1}};
// The text's luminance is about 0.84 against 0.01 for the background, so `derive` chooses the dark
// appearance. The background is still lighter than the 0.145 floor on OKLab lightness, which
// therefore needs a test with seeds of its own.
const ThemeSeeds kDarkSeeds{.background = {0.01096009f, 0.009134057f, 0.01850022f, 1},
                            .text = {0.8549927f, 0.8227859f, 0.9301109f, 1},
                            .accent = {0.3813261f, 0.2581829f, 1, 1}};

// OKLab lightness, chroma and hue in degrees of a colour, read back through
// the motion library's forward conversion.
struct Lch {
  float l, c, h;
};
Lch theme_test_lch(const Color& c) {
  const auto lab = kelp_motion::color::linear_to_oklab(c.r, c.g, c.b);
  float h = std::atan2(lab[2], lab[1]) * 180.0f / std::numbers::pi_v<float>;
  // `atan2` answers in -180 to 180 degrees, so a hue of 265 arrives as -95 and is brought back
  // into the range the tables use.
  if (h < 0) h += 360;
  return {lab[0], std::hypot(lab[1], lab[2]), h};
}

float theme_test_y(const Color& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }
float theme_test_contrast(const Color& a, const Color& b) {
  const float x = theme_test_y(a), y = theme_test_y(b);
  return (std::max(x, y) + 0.05f) / (std::min(x, y) + 0.05f);
}

struct PaletteCase {
  bool dark;
  std::size_t entry;
  float l, c, h, alpha;
};

// Covers entries that are converted from OKLCH; the ones made from plain white and black have no
// meaningful hue and are tested separately.
TEST(KitThemeTest, PaletteEntriesAreTheirOklchDefinitions) {
  const PaletteCase cases[] = {
      {false, 0, 0.958f, 0.004f, 265, 1}, {false, 3, 0.225f, 0.006f, 265, 1}, {false, 4, 0.5f, 0.01f, 265, 1},
      {false, 6, 0.2f, 0.01f, 265, 0.13f}, {false, 12, 0.2f, 0.02f, 265, 0.16f}, {false, 15, 0.2f, 0.02f, 265, 0.3f},
      {true, 0, 0.185f, 0.004f, 265, 1},  {true, 1, 0.232f, 0.005f, 265, 1},  {true, 3, 0.955f, 0.003f, 265, 1},
      {true, 8, 0.52f, 0.006f, 265, 1},   {true, 4, 0.72f, 0.008f, 265, 1},  {false, 8, 0.40f, 0.006f, 265, 1},
  };
  for (const PaletteCase& k : cases) {
    const Color got = theme_colors(k.dark)[k.entry];
    const Lch lch = theme_test_lch(got);
    EXPECT_NEAR(lch.l, k.l, 1e-4) << "dark " << k.dark << " P" << k.entry;
    EXPECT_NEAR(lch.c, k.c, 1e-4) << "dark " << k.dark << " P" << k.entry;
    // The hue tolerance is wide because the chroma is as low as 0.003: at that distance from the
    // grey axis a tiny rounding error in a or b turns the angle noticeably.
    EXPECT_NEAR(lch.h, k.h, 2.0f) << "dark " << k.dark << " P" << k.entry;
    EXPECT_FLOAT_EQ(got.a, k.alpha) << "dark " << k.dark << " P" << k.entry;
  }
}

// White and black entries are set channel by channel without any conversion, so exact equality
// holds.
TEST(KitThemeTest, PlainPaletteEntriesAreWhiteAndBlack) {
  const Color white{1, 1, 1, 1};
  EXPECT_EQ(theme_colors(false)[1], white);
  EXPECT_EQ((theme_colors(false)[2]), (Color{0, 0, 0, 0.1f}));
  EXPECT_EQ((theme_colors(true)[2]), (Color{1, 1, 1, 0.05f}));
  EXPECT_EQ((theme_colors(true)[12]), (Color{0, 0, 0, 0.42f}));
  // This entry goes through OKLab with zero chroma, so its channels agree only to within rounding,
  // and its hue is not checked.
  const Color grey = theme_colors(true)[9];
  EXPECT_NEAR(theme_test_lch(grey).l, 0.985f, 1e-4);
  EXPECT_NEAR(grey.r, grey.g, 1e-5);
  EXPECT_NEAR(grey.g, grey.b, 1e-5);
}

// Both optional fields must stay empty in a base theme: an empty `surface_color` is what makes
// `translucent` return its colour without re-expressing it.
TEST(KitThemeTest, BaseThemeHasNoShadowFunctionOrSurfaceAndKeepsP2Hairlines) {
  for (const bool dark : {false, true}) {
    const KitTheme t = KitTheme::base(dark);
    EXPECT_EQ(t.dark, dark);
    EXPECT_FALSE(t.shadow_color_fn.has_value());
    EXPECT_FALSE(t.surface_color.has_value());
    EXPECT_FALSE(t.mark_invalid);
    // Stops the test before the indexing below could run past the list. Layer 0 is the drop and
    // layer 1 the hairline, spread by half a unit.
    ASSERT_EQ(t.shadows.shadow_control.size(), 2u);
    EXPECT_EQ(t.shadows.shadow_control[1].color, theme_colors(dark)[2]);
    EXPECT_EQ(t.shadows.shadow_control[1].spread, 0.5f);
    EXPECT_EQ(t.shadows.shadow_control[0].color, theme_colors(dark)[12]);
    EXPECT_TRUE(t.shadows.shadow_none.empty());
    EXPECT_EQ(t.shadows.shadow_thumb[0].color, theme_colors(dark)[15]);
  }
}

TEST(KitThemeTest, BaseTextStylesFollowTheirTable) {
  const KitTextStyles s = KitTheme::base(false).text_styles;
  struct Row {
    const TextStyle* style;
    float size, weight, line_height;
  };
  const Row rows[] = {{&s.body, 13, 400, 20},       {&s.body_strong, 13, 500, 20},   {&s.small, 11, 400, 12},
                      {&s.small_strong, 11, 500, 12}, {&s.relaxed, 13, 400, 19.5f}, {&s.caption, 12, 400, 18},
                      {&s.mono, 12, 400, 18}};
  // Exact comparison works here because every number in the table, 19.5 included, has an exact
  // float form.
  for (const Row& r : rows) {
    EXPECT_EQ(r.style->size, r.size);
    EXPECT_EQ(r.style->weight, r.weight);
    EXPECT_EQ(r.style->line_height, r.line_height);
  }
  EXPECT_EQ(s.mono.family.kind, kelp::el::FontFamilyKind::Mono);
  EXPECT_EQ(s.body.family.kind, kelp::el::FontFamilyKind::Sans);
}

struct AppearanceCase {
  Color background, text;
  bool dark;
};

// Equal luminances fall to the light appearance. Raising only red from 0.2 to 0.21 lifts the
// luminance by about 0.002, which is already enough for dark, so there is no threshold between the
// two.
TEST(KitThemeTest, DarkOnlyWhenTheTextIsStrictlyLighter) {
  const AppearanceCase cases[] = {
      {{0.2f, 0.2f, 0.2f, 1}, {0.2f, 0.2f, 0.2f, 1}, false},
      {{0.2f, 0.2f, 0.2f, 1}, {0.21f, 0.2f, 0.2f, 1}, true},
      {kLightSeeds.background, kLightSeeds.text, false},
      {kDarkSeeds.background, kDarkSeeds.text, true},
  };
  for (const AppearanceCase& k : cases) {
    const KitTheme t = KitTheme::derive({.background = k.background, .text = k.text, .accent = {0, 0, 1, 1}},
                                        focus_ring::Accent{});
    EXPECT_EQ(t.dark, k.dark);
  }
}

// The ring's blue depends on the appearance alone, while the accent slots take the seed unchanged.
TEST(KitThemeTest, AutoFocusRingIsAFixedBlueAndTheAccentSlotsKeepTheSeed) {
  struct Case {
    const ThemeSeeds* seeds;
    float lightness;
  };
  for (const Case k : {Case{&kLightSeeds, 0.58f}, Case{&kDarkSeeds, 0.70f}}) {
    const KitTheme t = KitTheme::derive(*k.seeds, focus_ring::Auto{});
    // Reading the coordinates back also shows that the blue lies inside the gamut: `from_oklab`
    // clips channels, and a clipped colour would not return the same lightness and chroma.
    const Lch ring = theme_test_lch(t.colors.focus_ring);
    EXPECT_NEAR(ring.l, k.lightness, 1e-4);
    EXPECT_NEAR(ring.c, 0.15f, 1e-4);
    // At chroma 0.15 the hue is stable, so the tolerance can be far tighter than for the near-grey
    // palette entries.
    EXPECT_NEAR(ring.h, 264.0f, 0.05f);
    EXPECT_EQ(t.colors.focus_ring.a, 1.0f);
    EXPECT_EQ(t.colors.accent, k.seeds->accent);
    EXPECT_EQ(t.colors.accent_3, k.seeds->accent);
    EXPECT_EQ(t.colors.control_mark_off.a, 1.0f);
  }
}

TEST(KitThemeTest, FocusRingSourcesPickTheirColour) {
  // The half alpha shows that a custom ring colour is passed through whole, neither made opaque
  // nor re-expressed for blending.
  const Color custom{1, 0, 0, 0.5f};
  EXPECT_EQ(KitTheme::derive(kLightSeeds, focus_ring::Accent{}).colors.focus_ring, kLightSeeds.accent);
  EXPECT_EQ(KitTheme::derive(kLightSeeds, focus_ring::Text{}).colors.focus_ring, kLightSeeds.text);
  EXPECT_EQ(KitTheme::derive(kLightSeeds, focus_ring::Custom{custom}).colors.focus_ring, custom);
}

// Shows both outcomes of `ensure_contrast` with one pair of seeds: the starting fraction accepted
// at once, and the search run because it fell short.
TEST(KitThemeTest, LightMutedTextKeepsItsFractionWhileFaintTextIsSearchedUpToItsRatio) {
  const KitTheme t = KitTheme::derive(kLightSeeds, focus_ring::Accent{});
  const float lb = theme_test_lch(kLightSeeds.background).l;
  const float lt = theme_test_lch(kLightSeeds.text).l;
  // Inverts the step `lb + fraction * (lt - lb)` to recover the fraction from the finished colour.
  // In a light theme both differences are negative, so the quotient is positive.
  const float muted_fraction = (theme_test_lch(t.colors.text_muted).l - lb) / (lt - lb);
  const float faint_fraction = (theme_test_lch(t.colors.text_faint).l - lb) / (lt - lb);
  EXPECT_NEAR(muted_fraction, 0.57f, 1e-3);
  EXPECT_GE(theme_test_contrast(t.colors.text_muted, kLightSeeds.background), 4.5f);
  // A fraction above the starting 0.36 proves that the search moved the colour.
  EXPECT_GT(faint_fraction, 0.36f + 1e-3f);
  EXPECT_GE(theme_test_contrast(t.colors.text_faint, kLightSeeds.background), 3.0f);
  // The upper bound matters as much as the lower one: it shows that the search stopped at the
  // ratio and did not overshoot to a darker text.
  EXPECT_LT(theme_test_contrast(t.colors.text_faint, kLightSeeds.background), 3.0f + 1e-3f);
  EXPECT_EQ(t.colors.text_faint.a, 1.0f);
  EXPECT_EQ(t.colors.icon_muted, t.colors.text_muted);
  EXPECT_EQ(t.colors.text_faint_2, t.colors.text_faint);
}

// The contrast is only 0.65 / 0.55, about 1.18, so even the full text colour misses both 4.5 and
// 3. The alpha of 0.9 reveals that the seed itself comes back, since a searched candidate would be
// opaque.
TEST(KitThemeTest, TextThatMissesTheRatioIsItselfTheMutedAndFaintColour) {
  const Color text{0.6f, 0.6f, 0.6f, 0.9f};
  const KitTheme t =
      KitTheme::derive({.background = {0.5f, 0.5f, 0.5f, 1}, .text = text, .accent = {0, 0, 1, 1}}, focus_ring::Auto{});
  EXPECT_EQ(t.colors.text_muted, text);
  EXPECT_EQ(t.colors.text_faint, text);
}

// Black has lightness 0, which is raised to 0.145 before the dark steps are added: `layer_1` is
// 0.145 + 0.04 = 0.185 and `layer_5` is 0.145 + 0.20 = 0.345. Without the floor they would land at
// 0.04 and 0.20.
TEST(KitThemeTest, LayerStepsOfAVeryDarkBackgroundStartFrom0145) {
  const KitTheme t = KitTheme::derive({.background = {0, 0, 0, 1}, .text = {1, 1, 1, 1}, .accent = {0, 0, 1, 1}},
                                      focus_ring::Auto{});
  ASSERT_TRUE(t.dark);
  const struct {
    Color color;
    float lightness;
  } cases[] = {{t.colors.layer_1, 0.185f},       {t.colors.layer_2, 0.215f},         {t.colors.layer_3, 0.245f},
               {t.colors.control_border, 0.265f},  {t.colors.layer_5, 0.345f},
               {t.colors.raised_fill, 0.185f},   {t.colors.control_fill, 0.215f}};
  for (const auto& k : cases) EXPECT_NEAR(theme_test_lch(k.color).l, k.lightness, 1e-4);
}

TEST(KitThemeTest, LightStepsGoDownFromTheBackground) {
  // Light themes have no lightness floor, so the steps are subtracted from the background's own
  // lightness.
  const KitTheme t = KitTheme::derive(kLightSeeds, focus_ring::Auto{});
  const float lb = theme_test_lch(kLightSeeds.background).l;
  const struct {
    Color color;
    float delta;
  } cases[] = {{t.colors.layer_1, 0.02f},         {t.colors.control_border, 0.12f},
               {t.colors.control_border_strong, 0.26f}, {t.colors.control_mark_off, 0.28f},
               {t.colors.control_track_off, 0.10f}, {t.colors.layer_5, 0.18f},    {t.colors.layer_3b, 0.065f}};
  for (const auto& k : cases) EXPECT_NEAR(theme_test_lch(k.color).l, lb - k.delta, 2e-4);
}

// The off switch's track is the lightest step toward the text that keeps its ratio
// against the background: 3:1 in a dark theme, 4.5:1 in a light one, whose sheen
// lightens the track's foot.
TEST(KitThemeTest, TheOffTrackIsTheLightestStepThatStandsOutFromTheBackground) {
  // The search for this colour starts at fraction 0, which has the background's lightness and next
  // to no contrast, so it has to run for both seed sets. The narrow band above the ratio is what
  // tests for the lightest step.
  for (const ThemeSeeds* seeds : {&kLightSeeds, &kDarkSeeds}) {
    const KitTheme t = KitTheme::derive(*seeds, focus_ring::Auto{});
    const float ratio = t.dark ? 3.0f : 4.5f;
    const float contrast = theme_test_contrast(t.colors.layer_4, seeds->background);
    EXPECT_GE(contrast, ratio) << "dark " << t.dark;
    EXPECT_LT(contrast, ratio + 1e-3f) << "dark " << t.dark;
    EXPECT_EQ(t.colors.layer_4.a, 1.0f);
  }
}

TEST(KitThemeTest, StatusSoftAndBorderColoursMixFromTheBackground) {
  // Grey seeds: the mixes start from the background itself, and stay inside the gamut.
  const Color grey{0.2f, 0.2f, 0.2f, 1};
  // The text is lighter than the grey, so the status colours must come from the dark base theme.
  // The grey's lightness is well above 0.145, so the floor leaves the start of the mix unchanged.
  const KitTheme t =
      KitTheme::derive({.background = grey, .text = {0.9f, 0.9f, 0.9f, 1}, .accent = {0, 0, 1, 1}}, focus_ring::Auto{});
  const KitTheme base = KitTheme::base(true);
  ASSERT_TRUE(t.dark);
  const auto b = kelp_motion::color::linear_to_oklab(grey.r, grey.g, grey.b);
  const auto s = kelp_motion::color::linear_to_oklab(base.colors.danger.r, base.colors.danger.g, base.colors.danger.b);
  EXPECT_EQ(t.colors.danger, base.colors.danger);
  const struct {
    Color got;
    float t;
  } cases[] = {{t.colors.danger_soft, 0.12f}, {t.colors.danger_border, 0.35f}};
  for (const auto& k : cases) {
    const auto got = kelp_motion::color::linear_to_oklab(k.got.r, k.got.g, k.got.b);
    // Each OKLab lane must lie the stated part of the way from the background to the strong
    // colour: 12% for the soft fill, 35% for the border. A mix made in linear RGB would miss these
    // points.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], b[i] + k.t * (s[i] - b[i]), 1e-4) << "t " << k.t << " lane " << i;
    EXPECT_EQ(k.got.a, 1.0f);
  }
}

// The alphas are fixed while the theme is derived, so each `derive` call has to run inside the
// scope whose flag it tests. The inner block ends the first scope before the second begins.
TEST(KitThemeTest, TranslucentTextColoursAreReExpressedOnlyWhenBlendingInLinearLight) {
  {
    const kelp::el::color::BlendFlagScope srgb(true);
    EXPECT_EQ(KitTheme::derive(kLightSeeds, focus_ring::Auto{}).colors.outline.a, 0.08f);
    EXPECT_EQ(KitTheme::derive(kDarkSeeds, focus_ring::Auto{}).colors.hairline.a, 0.11f);
  }
  const kelp::el::color::BlendFlagScope linear(false);
  // Linear blending calls for more alpha with dark text on a light surface and for less with light
  // text on a dark one, so the nominal 0.08 moves in opposite directions.
  EXPECT_GT(KitTheme::derive(kLightSeeds, focus_ring::Auto{}).colors.outline.a, 0.08f);
  EXPECT_LT(KitTheme::derive(kDarkSeeds, focus_ring::Auto{}).colors.outline.a, 0.08f);
  // The inverse overlays are made with `with_alpha` alone, so they keep their nominal alpha even
  // here.
  EXPECT_EQ(KitTheme::derive(kDarkSeeds, focus_ring::Auto{}).colors.inverse_hover.a, 0.10f);
}

// Recolouring goes by blur: a layer with any blur becomes a drop and one without becomes a
// hairline. Offset and blur come through from the base theme untouched.
TEST(KitThemeTest, DerivedShadowsTakeTheDropColourAndTheHairline) {
  for (const ThemeSeeds* seeds : {&kLightSeeds, &kDarkSeeds}) {
    const KitTheme t = KitTheme::derive(*seeds, focus_ring::Auto{});
    const Color drop{0, 0, 0, t.dark ? 0.30f : 0.12f};
    EXPECT_EQ(t.shadows.shadow_md[0].color, drop);
    EXPECT_EQ(t.shadows.shadow_md[0].y, 8.0f);
    EXPECT_EQ(t.shadows.shadow_md[0].blur, 16.0f);
    EXPECT_EQ(t.shadows.shadow_md[1].color, t.colors.hairline);
    EXPECT_EQ(t.shadows.shadow_thumb[0].color, drop);
    ASSERT_TRUE(t.shadow_color_fn.has_value());
    // The function reads the colours passed to it and captures nothing, so it answers for
    // whichever `KitColors` it is given.
    EXPECT_EQ((*t.shadow_color_fn)(t.colors), t.colors.hairline);
    // Comparing the optional directly with a colour also fails when it is empty.
    EXPECT_EQ(t.surface_color, seeds->background);
  }
}

// Samples slots from several of the chained assignments, since a slot dropped from a chain would
// silently keep its base colour.
TEST(KitThemeTest, SeedSlotsTakeTheSeeds) {
  const KitTheme t = KitTheme::derive(kDarkSeeds, focus_ring::Auto{});
  EXPECT_EQ(t.colors.background, kDarkSeeds.background);
  EXPECT_EQ(t.colors.background_7, kDarkSeeds.background);
  EXPECT_EQ(t.colors.dialog_title, kDarkSeeds.text);
  EXPECT_EQ(t.colors.thumb, kDarkSeeds.text);
  EXPECT_EQ((t.colors.inverse_hover_alt), (Color{kDarkSeeds.background.r, kDarkSeeds.background.g,
                                                   kDarkSeeds.background.b, 0.12f}));
  // Neither `scrim` nor `inverse_ring` is set from the seeds, so both still hold the values of the
  // dark base theme.
  EXPECT_EQ(t.colors.scrim, (Color{0, 0, 0, 0.3f}));
  EXPECT_EQ(t.colors.inverse_ring, (Color{1, 1, 1, 0.2f}));
}

}  // namespace
}  // namespace kelp_kit
