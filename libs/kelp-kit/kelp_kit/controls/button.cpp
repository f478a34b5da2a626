/*
 * Turns a button configuration and a theme into one finished element. The size row and the kind's
 * colours are resolved first, then the frame is decorated and given its icon and label, in that
 * order, so the icon comes first among the children. Dimming and the caller's modifiers follow at
 * the end, and the modifiers are told whether the button is live. The label text is moved out on
 * the way, so what reads it has to run before the label element is built.
 */
#include "kelp_kit/controls/button.h"

#include <algorithm>
#include <array>

#include "kelp/el/paint.h"
#include "kelp_kit/controls/shortcut_hint.h"
#include "kelp_kit/rolling_text/rolling_text.h"

namespace kelp_kit {
namespace {

struct ButtonSize {
  float height, padding, gap, icon;
  std::size_t radius;  // index into the theme's radii
};

constexpr std::array<ButtonSize, 5> kStandardSizes{{
    {16, 8, 4, 12, 1}, {20, 10, 6, 14, 1}, {24, 12, 6, 16, 2}, {28, 14, 6, 16, 3}, {36, 18, 6, 16, 4}}};
constexpr std::array<ButtonSize, 3> kLargeSizes{{{24, 9, 6, 16, 1}, {28, 11, 6, 16, 2}, {32, 15, 6, 16, 2}}};

// A size past the end takes the last row: size 7 gives the 36-point standard row, or the 32-point
// large one.
const ButtonSize& button_size(bool large, std::uint8_t size) {
  if (large) return kLargeSizes[std::min<std::size_t>(size, kLargeSizes.size() - 1)];
  return kStandardSizes[std::min<std::size_t>(size, kStandardSizes.size() - 1)];
}

// Regular weight for the subtle kind, medium otherwise; the two smallest
// standard sizes use the small styles, the smallest at 9 points.
TextStyle label_style(const KitTheme& t, const ButtonConfig& c) {
  const bool regular = c.kind == ButtonKind::Subtle;
  if (c.large_scale || c.size > 1) return regular ? t.text_styles.body : t.text_styles.body_strong;
  TextStyle s = regular ? t.text_styles.small : t.text_styles.small_strong;
  if (c.size == 0) s.size = 9;
  return s;
}

// A selected ghost-like button shows its press overlay as its fill.
ButtonStyle selected_look(ButtonStyle s, const ButtonConfig& c, const KitTheme& t) {
  const bool ghostly = c.kind == ButtonKind::Ghost || c.kind == ButtonKind::Subtle || c.kind == ButtonKind::Faint;
  // An absent toggle state and a false one both differ from true, so either keeps the plain look.
  if (c.selected != true || !ghostly || c.state == ControlState::Disabled) return s;
  // The press overlay itself stays set, so a forced press on a selected button lays the press
  // colour over a fill of the same colour.
  s.fill = s.press;
  if (c.kind == ButtonKind::Subtle) {
    s.label_color = t.colors.label;
    s.icon_color = t.colors.label_strong;
  }
  return s;
}

// The spring of a rolling label, which the button's own frame follows.
constexpr kelp_motion::SpringSpec kRollingLabelSpring{0.36f, 0.12f};

// Empties `c.label` for plain and rolling content, while a custom builder leaves it alone and
// receives just the style and colour.
El label_element(ButtonConfig& c, const TextStyle& style, const Color& color, const KitTheme& t) {
  if (auto* custom = std::get_if<button_content::Custom>(&c.content)) return custom->build(style, color);
  if (auto* rolling = std::get_if<button_content::Rolling>(&c.content)) {
    return RollingText::view({.style = style,
                              .key = rolling->key.value_or("label"),
                              .text = std::move(c.label),
                              .spring = kRollingLabelSpring,
                              .color = color,
                              .numeric = false,
                              .direction = RollDirection::Up},
                             t);
  }
  return styled_text(std::move(c.label), style, color).key("label");
}

El button_accessibility(El el, const ButtonConfig& c) {
  // Set even without a tooltip, as an empty string, whereas the shortcut and the toggle state stay
  // absent when not configured.
  el = std::move(el).description(c.tooltip.value_or(""));
  if (c.shortcut) el = std::move(el).shortcut(shortcut_hint(*c.shortcut));
  if (c.selected) el = std::move(el).toggled(*c.selected ? kelp::el::Toggled::on : kelp::el::Toggled::off);
  return el;
}

}  // namespace

std::optional<std::string> Button::tooltip_text(const std::optional<std::string>& tooltip, std::string_view label,
                                                const std::optional<std::string>& shortcut) {
  // A tooltip that is present but empty still replaces the label, so with a shortcut the result is
  // the hint alone.
  const std::string base = tooltip ? *tooltip : std::string(label);
  const std::string hint = shortcut ? shortcut_hint(*shortcut) : std::string();
  if (!hint.empty()) return base.empty() ? hint : base + "  " + hint;
  if (tooltip && !tooltip->empty()) return *tooltip;
  return std::nullopt;
}

El Button::view(ButtonConfig c, const KitTheme& t) {
  const ButtonSize& size = button_size(c.large_scale, c.size);
  const ButtonStyle style = selected_look(Button::style(t, c.kind), c, t);
  const TextStyle text_style = label_style(t, c);
  const bool disabled = c.state == ControlState::Disabled;
  const bool interactive = c.kind != ButtonKind::Inert;

  El el = El("button")
              .direction(kelp::el::FlexDirection::Row)
              .align_items(kelp::el::item_align::center)
              .justify_content(kelp::el::content_align::center)
              .height(size.height)
              .padding_x(size.padding)
              .gap(size.gap)
              .radius(t.radii[size.radius]);
  // Has to come before `label_element`, which moves the label out of `c`.
  if (auto tip = tooltip_text(c.tooltip, c.label, c.shortcut)) el.decor_mut().help = std::move(*tip);
  el = decorate_button(std::move(el), style, c.state, interactive, t);
  if (c.icon != nullptr) {
    el = std::move(el).child(El::icon(c.icon->drawing, size.icon).key("icon").color(style.icon_color));
  }
  el = button_accessibility(std::move(el), c);
  // The frame takes the same spring as the rolling text, so its width and the label move together.
  if (std::holds_alternative<button_content::Rolling>(c.content)) {
    el = std::move(el).spring(kRollingLabelSpring.duration, kRollingLabelSpring.bounce);
  }
  el = std::move(el).child(label_element(c, text_style, style.label_color, t));
  // Multiplies the opacity already on the element: 1.0 dimmed by a Strong button's 0.4 gives 0.4.
  if (disabled) el = std::move(el).opacity(el.paint().opacity * std::clamp(style.disabled_opacity, 0.0f, 1.0f));
  // The Inert kind counts as inert in any state, so its modifiers are treated like those of a
  // disabled button.
  const bool inert = disabled || !interactive;
  if (inert) el = std::move(el).element_flag(true);
  return apply_modifiers(std::move(c.modifiers), std::move(el), !inert);
}

}  // namespace kelp_kit
