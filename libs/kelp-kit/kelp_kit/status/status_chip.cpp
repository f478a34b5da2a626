/*
 * Builds the status chip: a label element with a fill and sometimes a thin border around one line
 * of text. The kind, emphasis and tone are first turned into a set of colours, and emphasis alone
 * into a set of sizes; the element is then put together from the two. Out-of-range kinds and tones
 * fall back to a defined look and are not rejected.
 */
#include "kelp_kit/status/status_chip.h"

#include <algorithm>
#include <array>
#include <optional>

namespace kelp_kit {
namespace {

// The tone colours, in the theme's colour order from `hairline` on.
constexpr std::array<Color KitColors::*, 35> kStatusChipTones{
    &KitColors::hairline,         &KitColors::outline_strong,      &KitColors::focus_ring,
    &KitColors::hover_overlay,    &KitColors::press_overlay,       &KitColors::inverse_hover,
    &KitColors::inverse_press,    &KitColors::scrim,               &KitColors::white,
    &KitColors::clear,            &KitColors::ring_base,           &KitColors::black,
    &KitColors::thumb,            &KitColors::thumb_2,             &KitColors::control_fill,
    &KitColors::control_fill_raised, &KitColors::control_hover,    &KitColors::layer_1b,
    &KitColors::dialog_fill,      &KitColors::layer_3b,            &KitColors::text_3,
    &KitColors::control_track,    &KitColors::control_border,      &KitColors::control_border_strong,
    &KitColors::control_mark_off, &KitColors::control_track_off,   &KitColors::text_4,
    &KitColors::text_muted_2,     &KitColors::background_6,        &KitColors::text_faint_2,
    &KitColors::layer_5,          &KitColors::text_muted_3,        &KitColors::background_7,
    &KitColors::text_5,           &KitColors::dialog_title};

struct StatusChipColors {
  Color fill, text;
  std::optional<Color> border;  // 0.5 points wide
};

const Color& status_chip_tone(const KitColors& c, std::uint8_t tone) {
  // A tone is a position in the table, so reordering or inserting entries changes the colour of
  // chips that already use a number. Tone 2 gives `focus_ring`; tone 200 becomes min(200, 34) = 34
  // and gives `dialog_title`.
  return c.*kStatusChipTones[std::min<std::size_t>(tone, kStatusChipTones.size() - 1)];
}

StatusChipColors status_chip_colors(const StatusChipConfig& config, const KitColors& c) {
  switch (config.kind) {
    case StatusChipKind::Outlined:
      // Emphasis is tested first, so the tone has no effect on an emphasised outlined chip.
      if (config.emphasised) return {c.dialog_fill, c.dialog_title, c.control_border};
      return {c.layer_2, c.text_muted, status_chip_tone(c, config.tone)};
    case StatusChipKind::Accent:
      return {c.accent, c.inverse_label, std::nullopt};
    case StatusChipKind::Neutral:
      break;
  }
  // Every kind byte past the named ones reads as the neutral chip.
  return {c.layer_3, c.text_muted, std::nullopt};
}

struct StatusChipSize {
  float height, padding;
  TextStyle text;
};

StatusChipSize status_chip_size(bool emphasised, const KitTheme& t) {
  if (emphasised) return {18, 6, t.text_styles.relaxed_strong};
  // The line height is cut to 11 to suit the 16 point chip; the emphasised chip uses its theme
  // style unchanged.
  return {16, 4, with_line_height(t.text_styles.small_strong, 11)};
}

}  // namespace

El StatusChip::view(const StatusChipConfig& config, const KitTheme& t) {
  const StatusChipColors colors = status_chip_colors(config, t.colors);
  const StatusChipSize size = status_chip_size(config.emphasised, t);
  // The chip carries the text as its accessible label and the visible text is hidden from
  // accessibility, so a screen reader doesn't meet the same words twice.
  El chip = El("status")
                .label(config.text)
                .height(size.height)
                .padding_x(size.padding)
                .radius(t.radii[0])
                .align_items(kelp::el::item_align::center)
                .justify_content(kelp::el::content_align::center)
                .gap(4)
                .background(colors.fill)
                .child(styled_text(config.text, size.text, colors.text).a11y_hidden());
  // Filled kinds have no border colour and skip this, which leaves their border width at 0.
  if (colors.border) chip = std::move(chip).border(0.5f, *colors.border);
  return chip;
}

}  // namespace kelp_kit
