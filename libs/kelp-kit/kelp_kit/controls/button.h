#pragma once
// The kit's push button: a row of an optional leading icon and a label in one
// of ten colour schemes and five standard (or three large) sizes, with a
// tooltip, a shortcut hint and a toggle state. A pure function of its
// configuration and the theme; what a press does comes with the modifiers.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "kelp_kit/controls/button_style.h"
#include "kelp_kit/controls/shared.h"

namespace kelp_kit {

namespace button_content {
struct Plain {};  // the label as a text element
// The label as a rolling text whose changed graphemes roll in and out; `key`
// names the rolling text (its element and its remembered clusters), "label"
// when absent.
struct Rolling {
  std::optional<std::string> key;
};
// The caller builds the label element from the chosen text style and colour.
struct Custom {
  std::move_only_function<El(const TextStyle&, const Color&)> build;
};
}  // namespace button_content
using ButtonContent = std::variant<button_content::Plain, button_content::Rolling, button_content::Custom>;

struct ButtonConfig {
  std::string label;
  Modifiers modifiers;
  std::optional<std::string> tooltip;   // also the accessible description
  std::optional<std::string> shortcut;  // a key chord such as "mod+c"
  ButtonContent content;
  const KitIcon* icon = nullptr;  // a leading icon; null: none
  bool large_scale = false;
  std::uint8_t size = 0;  // 0 to 4 on the standard scale, 0 to 2 on the large one
  std::optional<bool> selected;  // the toggle state; absent for plain buttons
  ControlState state = ControlState::Normal;
  ButtonKind kind = ButtonKind::Neutral;
};

struct Button {
  static El view(ButtonConfig config, const KitTheme& theme);
  static ButtonStyle style(const KitTheme& theme, ButtonKind kind);
  // The tooltip's base text (the tooltip, else the label) and the shortcut's
  // hint, two spaces apart; none when both are empty or the base text is the
  // label alone.
  static std::optional<std::string> tooltip_text(const std::optional<std::string>& tooltip, std::string_view label,
                                                 const std::optional<std::string>& shortcut);
};

}  // namespace kelp_kit
