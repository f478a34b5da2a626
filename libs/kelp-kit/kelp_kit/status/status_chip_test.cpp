/*
 * Checks the chip by building it from a derived theme and reading back its paint, style, text and
 * accessibility data. Table-driven cases cover the kinds, the tone numbers and the two sizes, and
 * a last test covers what assistive technology sees. Expected colours come from the theme in use,
 * so they follow it if it changes.
 */
#include <gtest/gtest.h>

#include <optional>

#include "kelp/el/paint.h"
#include "kelp_kit/status/status_chip.h"

namespace kelp_kit {
namespace {

using kelp::el::Length;

KitTheme status_chip_test_theme() {
  return KitTheme::derive({.background = {1, 0.9822506f, 0.9473066f, 1},
                           .text = {0.01599629f, 0.01298303f, 0.009721218f, 1},
                           .accent = {0.1022417f, 0.04817182f, 0.5775805f, 1}},
                          focus_ring::Accent{});
}

// Accent and neutral are listed with and without emphasis to show that emphasis leaves their
// colours alone, while the outlined kind swaps fill, text and border. The last row sets no tone
// and so gets tone 0, the hairline colour.
TEST(KitStatusChipTest, KindsPickTheirFillTextAndBorder) {
  const KitTheme theme = status_chip_test_theme();
  const KitColors& c = theme.colors;
  const struct {
    StatusChipKind kind;
    bool emphasised;
    Color fill, text;
    std::optional<Color> border;
  } cases[] = {
      {StatusChipKind::Accent, false, c.accent, c.inverse_label, std::nullopt},
      {StatusChipKind::Accent, true, c.accent, c.inverse_label, std::nullopt},
      {StatusChipKind::Neutral, false, c.layer_3, c.text_muted, std::nullopt},
      {StatusChipKind::Neutral, true, c.layer_3, c.text_muted, std::nullopt},
      // A kind byte past the named ones reads as the neutral chip.
      {static_cast<StatusChipKind>(7), false, c.layer_3, c.text_muted, std::nullopt},
      {StatusChipKind::Outlined, true, c.dialog_fill, c.dialog_title, c.control_border},
      {StatusChipKind::Outlined, false, c.layer_2, c.text_muted, c.hairline},
  };
  for (const auto& k : cases) {
    // The message printed on failure holds the kind's number followed by the emphasis flag, which
    // identifies the row.
    const El chip = StatusChip::view({.text = "Draft", .emphasised = k.emphasised, .kind = k.kind}, theme);
    EXPECT_EQ(chip.paint().background, k.fill) << static_cast<int>(k.kind) << k.emphasised;
    ASSERT_EQ(chip.children().size(), 1u);
    EXPECT_EQ(chip.children()[0].text_body()->color, k.text) << static_cast<int>(k.kind) << k.emphasised;
    // The width is checked in each case, the colour only where a border is expected, as a chip
    // without one has no colour to compare.
    EXPECT_EQ(chip.paint().border_width, k.border ? 0.5f : 0.0f) << static_cast<int>(k.kind) << k.emphasised;
    if (k.border) {
      EXPECT_EQ(chip.paint().border_color, *k.border) << static_cast<int>(k.kind);
    }
  }
}

// Walks the whole table in order, so a moved entry in the chip's colour list shows up as a wrong
// border. Tones 35, 200 and 255 cover the first value past the end, one further on and the largest
// a byte can hold.
TEST(KitStatusChipTest, ToneCountsFromTheHairlineAndClampsToTheTable) {
  KitTheme theme = status_chip_test_theme();
  // The last tone's colour apart from its neighbours' (the derived theme's
  // text), so that clamping can only land on it.
  theme.colors.dialog_title = {0.9f, 0.1f, 0.1f, 1};
  const KitColors& c = theme.colors;
  const struct {
    std::uint8_t tone;
    Color border;
  } cases[] = {
      // Colours 45 to 79 of the theme's table, then bytes past the last tone.
      {0, c.hairline}, {1, c.outline_strong}, {2, c.focus_ring}, {3, c.hover_overlay}, {4, c.press_overlay},
      {5, c.inverse_hover}, {6, c.inverse_press}, {7, c.scrim}, {8, c.white}, {9, c.clear},
      {10, c.ring_base}, {11, c.black}, {12, c.thumb}, {13, c.thumb_2}, {14, c.control_fill},
      {15, c.control_fill_raised}, {16, c.control_hover}, {17, c.layer_1b}, {18, c.dialog_fill},
      {19, c.layer_3b}, {20, c.text_3}, {21, c.control_track}, {22, c.control_border},
      {23, c.control_border_strong}, {24, c.control_mark_off}, {25, c.control_track_off}, {26, c.text_4},
      {27, c.text_muted_2}, {28, c.background_6}, {29, c.text_faint_2}, {30, c.layer_5},
      {31, c.text_muted_3}, {32, c.background_7}, {33, c.text_5}, {34, c.dialog_title}, {35, c.dialog_title},
      {200, c.dialog_title}, {255, c.dialog_title}};
  for (const auto& k : cases) {
    // The kind is left at its default, outlined, and emphasis at false, the one combination that
    // reads the tone.
    const El chip = StatusChip::view({.text = "Draft", .tone = k.tone}, theme);
    EXPECT_EQ(chip.paint().border_color, k.border) << int(k.tone);
    EXPECT_EQ(chip.paint().border_width, 0.5f);
  }
  // An emphasised outlined chip ignores the tone.
  const El emphasised = StatusChip::view({.text = "Draft", .emphasised = true, .tone = 2}, theme);
  // Tone 2 would give the focus ring colour, so getting `control_border` proves that the tone was
  // not used.
  EXPECT_EQ(emphasised.paint().border_color, c.control_border);
}

// Uses the accent kind, since size depends on emphasis and not on kind.
TEST(KitStatusChipTest, EmphasisSetsTheSizeAndTextStyle) {
  const KitTheme theme = status_chip_test_theme();
  const struct {
    bool emphasised;
    // The emphasised line height of 19.5 is the theme style's own; the 11 of the small chip is the
    // chip's override, equal to its text size.
    float height, padding, size, weight, line_height;
  } cases[] = {{true, 18, 6, 13, 500, 19.5f}, {false, 16, 4, 11, 500, 11}};
  for (const auto& k : cases) {
    const El chip = StatusChip::view({.text = "Draft", .emphasised = k.emphasised, .kind = StatusChipKind::Accent}, theme);
    const auto s = chip.style().expand();
    EXPECT_EQ(s.size.height, Length::points(k.height)) << k.emphasised;
    EXPECT_EQ(s.padding.left, Length::points(k.padding));
    EXPECT_EQ(s.padding.right, Length::points(k.padding));
    EXPECT_EQ(s.gap.width, Length::points(4));
    EXPECT_EQ(s.align_items, box_layout::Align::of(kelp::el::item_align::center));
    EXPECT_EQ(s.justify_content, box_layout::Align::of(kelp::el::content_align::center));
    // Two of the corners are read to show that the radius is applied beyond the first one.
    EXPECT_EQ(chip.paint().radii[0], 2);
    EXPECT_EQ(chip.paint().radii[2], 2);
    const kelp::el::TextBody* text = chip.children().at(0).text_body();
    EXPECT_EQ(text->style.size, k.size) << k.emphasised;
    EXPECT_EQ(text->style.weight, k.weight);
    EXPECT_EQ(text->style.line_height, k.line_height);
  }
}

// The name must sit on the chip and not on its text: the chip stays visible to accessibility while
// the child, still drawn, is hidden from it.
TEST(KitStatusChipTest, TheChipIsAStatusNamedByItsTextWhoseTextIsHidden) {
  const KitTheme theme = status_chip_test_theme();
  const El chip = StatusChip::view({.text = "Draft", .kind = StatusChipKind::Accent}, theme);
  EXPECT_EQ(chip.role(), "status");
  EXPECT_EQ(chip.label(), "Draft");
  EXPECT_FALSE(chip.hidden_from_access());
  const El& text = chip.children().at(0);
  EXPECT_EQ(text.role(), "text");
  EXPECT_EQ(text.text_body()->text, "Draft");
  EXPECT_TRUE(text.hidden_from_access());
}

}  // namespace
}  // namespace kelp_kit
