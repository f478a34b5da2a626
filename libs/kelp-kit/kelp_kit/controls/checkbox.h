#pragma once
// The kit's checkbox: a 16-point box with a mark, then an optional label and
// description. The caller owns the checked state and flips it through the
// press handler it hands in as a modifier.

#include <optional>
#include <string>

#include "kelp_kit/controls/shared.h"

namespace kelp_kit {

struct Checkbox {
  Modifiers modifiers;
  std::optional<std::string> label;        // visible and accessible label
  std::optional<std::string> description;  // visible second line and accessible description
  const KitIcon* icon = nullptr;           // the mark; null: the theme's check
  bool checked = false;
  bool mixed = false;  // drawn like checked; announced as mixed
  bool hide_label = false;
  ControlState state = ControlState::Normal;

  static El view(Checkbox config, const KitTheme& theme);
};

// The finish that the checkbox, the switch and the radio segments share:
// disabled, or interactive with the caller's modifiers applied.
El finish_toggle(El el, Modifiers modifiers, ControlState state);

}  // namespace kelp_kit
