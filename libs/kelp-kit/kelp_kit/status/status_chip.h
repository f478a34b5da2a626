#pragma once
// The kit's status chip: a small coloured label, filled in the accent, in a
// neutral layer, or outlined in one of the theme's tone colours.

#include <cstdint>
#include <string>

#include "kelp_kit/controls/shared.h"

namespace kelp_kit {

enum class StatusChipKind : std::uint8_t {
  Outlined = 0,  // a layer fill with a hairline border in the tone's colour
  Accent = 1,    // the accent fill
  Neutral = 2,   // a neutral layer fill, without a border
};

struct StatusChipConfig {
  std::string text;
  bool emphasised = false;  // taller, and outlined chips then use the dialog's colours
  // The border colour of an outlined, unemphasised chip: 0 to 34, counted
  // from `hairline` in the theme's colour order; larger values read as 34.
  std::uint8_t tone = 0;
  StatusChipKind kind = StatusChipKind::Outlined;
};

struct StatusChip {
  static El view(const StatusChipConfig& config, const KitTheme& theme);
};

}  // namespace kelp_kit
