#pragma once
// The kit's icon button: a square holding one kit icon, in five kinds, with
// the push button's tooltip, shortcut hint and decoration.

#include <cstdint>
#include <optional>
#include <string>

#include "kelp_kit/controls/button.h"

namespace kelp_kit {

enum class IconButtonKind : std::uint8_t {
  Neutral = 0,     // the neutral push button's look
  Primary = 1,     // the primary push button's look, the icon in `background_2`
  PrimaryAlt = 2,  // the same look as `Primary`
  Ghost = 3,       // no fill or shadows
  Toggle = 4,      // a ghost whose icon is muted until pressed or selected
};

struct IconButtonConfig {
  Modifiers modifiers;
  std::optional<std::string> label;  // the tooltip's base text when `tooltip` is absent
  std::optional<std::string> tooltip;
  std::optional<std::string> shortcut;
  const KitIcon* icon = nullptr;
  bool large_scale = false;
  std::uint8_t size = 0;  // 0 to 4 on the standard scale, 0 to 2 on the large one
  bool selected = false;
  IconButtonKind kind = IconButtonKind::Neutral;
  ControlState state = ControlState::Normal;
};

struct IconButton {
  static El view(IconButtonConfig config, const KitTheme& theme);
};

}  // namespace kelp_kit
