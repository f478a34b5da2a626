/*
 * Builds the sections for progress bars, loaders, rolling text and status chips. Progress bars and
 * rolling texts go straight into a section as rows, while loaders and chips are first grouped into
 * horizontal rows of fixed height. The elements are moved from vector to row to section, so a
 * vector must not be used again once it has been handed on.
 */
#include <string>
#include <utility>
#include <vector>

#include "kelp_kit/controls/progress.h"
#include "kelp_kit/gallery/gallery_cells.h"
#include "kelp_kit/gallery/gallery_sections.h"
#include "kelp_kit/rolling_text/rolling_text.h"
#include "kelp_kit/status/status_chip.h"

namespace kelp_kit::gallery {

El progress_section(const KitTheme& theme) {
  constexpr float width = 200;
  std::vector<El> rows;
  rows.push_back(ProgressBar::view({.label = "Empty", .value = 0.0f, .show_value = true}, theme).key("progress-empty"));
  // The value is 12.3456 percent, so this row shows how the value text deals with a share that
  // isn't a whole percentage.
  rows.push_back(ProgressBar::view({.label = "Upload", .value = 0.123456f, .show_value = true}, theme).key("progress-part"));
  rows.push_back(ProgressBar::view({.label = "Done", .value = 1.0f, .show_value = true}, theme).key("progress-full"));
  // No value is given at all, which is a different configuration from the explicit 0.0f of the
  // first row.
  rows.push_back(ProgressBar::view({.label = "Waiting"}, theme).key("progress-waiting"));
  // Neither a label nor a shown value, so the bar stands without the text of the other rows.
  rows.push_back(ProgressBar::view({.value = 0.5f}, theme).key("progress-bare"));
  return section("progress", "Progress", width, std::move(rows), theme);
}

El loader_section(const KitTheme& theme) {
  // The height of 32 matches the largest loader, the accent radar, so the spinner row and the
  // radar row are equally high although their contents differ in size.
  const auto row_of = [](std::string key, std::vector<El> loaders) {
    return El::group()
        .key(std::move(key))
        .direction(kelp::el::FlexDirection::Row)
        .height(32)
        .gap(12)
        .align_items(kelp::el::item_align::center)
        .children(std::move(loaders));
  };
  std::vector<El> spinners, radars;
  spinners.push_back(Spinner::view({}, theme).key("spinner-16"));
  spinners.push_back(Spinner::view({.size = 24}, theme).key("spinner-24"));
  spinners.push_back(Spinner::view({.color = theme.colors.accent, .size = 24}, theme).key("spinner-accent"));
  radars.push_back(RadarLoader::view({}, theme).key("radar-16"));
  radars.push_back(RadarLoader::view({.size = 24}, theme).key("radar-24"));
  // The widest row: if the default size is the 16 in the first radar's key, the radars take 16 +
  // 24 + 32 plus two gaps of 12, or 96 of the section's 112 points.
  radars.push_back(RadarLoader::view({.color = theme.colors.accent, .size = 32}, theme).key("radar-accent"));
  std::vector<El> rows;
  rows.push_back(row_of("spinners", std::move(spinners)));
  rows.push_back(row_of("radars", std::move(radars)));
  return section("loaders", "Spinner, radar", 112, std::move(rows), theme);
}

El rolling_section(const KitTheme& theme) {
  std::vector<El> rows;
  rows.push_back(RollingText::view({.key = "rolling-words", .text = "Listening"}, theme));
  // The number is passed twice, as `value` and already formatted inside `text`. Nothing here
  // derives one from the other, so change both together. The keys in this section go through the
  // configuration and not through a call on the finished element.
  rows.push_back(RollingText::view({.value = 1234,
                                    .style = theme.text_styles.large_strong,
                                    .key = "rolling-number",
                                    .text = "1,234 words",
                                    .numeric = true},
                                   theme));
  rows.push_back(RollingText::view({.key = "rolling-accent", .text = "Saved", .color = theme.colors.accent}, theme));
  return section("rolling", "Rolling text", 112, std::move(rows), theme);
}

El chip_section(const KitTheme& theme) {
  // One row of the table below, filled by position, so the order of the members is the order of
  // the values there.
  struct ChipLook {
    const char* key;
    const char* text;
    bool emphasised;
    std::uint8_t tone;
    StatusChipKind kind;
  };
  static constexpr ChipLook chips[] = {
      {"chip-accent", "Draft", false, 0, StatusChipKind::Accent},
      {"chip-neutral", "Local", false, 0, StatusChipKind::Neutral},
      {"chip-hairline", "Saved", false, 0, StatusChipKind::Outlined},
      {"chip-strong", "Synced", false, 1, StatusChipKind::Outlined},
      {"chip-focus", "Active", false, 2, StatusChipKind::Outlined},
      {"chip-accent-large", "New", true, 0, StatusChipKind::Accent},
      {"chip-neutral-large", "Beta", true, 0, StatusChipKind::Neutral},
      {"chip-outlined-large", "Pro", true, 0, StatusChipKind::Outlined},
  };
  std::vector<El> small, large;
  // The conditional yields a reference to one of the two vectors, so the chip lands in the real
  // vector and not in a copy. Five chips go to `small` and three to `large`, both keeping the
  // order of the table.
  for (const ChipLook& c : chips) {
    (c.emphasised ? large : small)
        .push_back(StatusChip::view({.text = c.text, .emphasised = c.emphasised, .tone = c.tone, .kind = c.kind}, theme)
                       .key(c.key));
  }
  const auto row_of = [](std::string key, std::vector<El> row) {
    return El::group()
        .key(std::move(key))
        .direction(kelp::el::FlexDirection::Row)
        .height(24)
        .gap(8)
        .align_items(kelp::el::item_align::center)
        .children(std::move(row));
  };
  std::vector<El> rows;
  rows.push_back(row_of("chips", std::move(small)));
  rows.push_back(row_of("chips-emphasised", std::move(large)));
  return section("status-chips", "Status chip", 240, std::move(rows), theme);
}

}  // namespace kelp_kit::gallery
