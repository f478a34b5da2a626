#pragma once
// The looks of the kit's push buttons and icon buttons: the ten colour schemes
// and how a resolved look is put on a button element, with its static forced
// states or the runtime's live hover, press and focus.

#include <cstdint>
#include <optional>

#include "kelp_kit/controls/shared.h"

namespace kelp_kit {

enum class ButtonKind : std::uint8_t {
  Neutral = 0,
  Danger = 1,
  Warning = 2,
  Outline = 3,
  Strong = 4,
  Primary = 5,
  Ghost = 6,
  Subtle = 7,
  Faint = 8,
  Inert = 9,
};

// The resolved look of one kind.
struct ButtonStyle {
  ShadowList shadows;
  std::optional<float> border;  // width in points
  Color border_color;
  Color fill;
  Color hover;  // overlay colours
  Color press;
  Color label_color;
  Color icon_color;
  bool gloss = false;
  Color gloss_top;
  Color gloss_bottom;
  float disabled_opacity = 0.5f;
};

// The look's fill, shadows, gloss, border and focus ring on `el`, with the
// hover and press overlays drawn statically for a forced state, or handed to
// the runtime for a live (`Normal`) interactive control.
El decorate_button(El el, const ButtonStyle& style, ControlState state, bool interactive, const KitTheme& theme);

}  // namespace kelp_kit
