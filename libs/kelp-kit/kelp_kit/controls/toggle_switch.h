#pragma once
// The kit's on/off switch: a track with a thumb at the end its value puts it,
// optionally after a label and a description, in a standard (five sizes), a
// compact or a monochrome look. The runtime's springs slide the thumb and
// blend the colours when the caller flips the value.

#include <cstdint>
#include <optional>
#include <string>

#include "kelp_kit/controls/shared.h"

namespace kelp_kit {

struct Switch {
  Modifiers modifiers;
  std::optional<std::string> label;        // accessible label, visible unless `hide_label`
  std::optional<std::string> description;  // accessible description and a visible second text
  bool on = false;
  bool mono = false;  // the monochrome look; wins over `compact`
  bool compact = false;
  bool hide_label = false;
  std::uint8_t size = 0;  // 0 to 4, the standard look's size
  ControlState state = ControlState::Normal;

  static El view(Switch config, const KitTheme& theme);
};

}  // namespace kelp_kit
