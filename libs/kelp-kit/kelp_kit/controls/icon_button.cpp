/*
 * Turns an icon button config into a square element. The size picks a row from one of two scales,
 * and the kind picks a push button style that is then adjusted for the icon colour and selection.
 * Tooltip, decoration, icon child and accessibility data are added in turn; dimming and the
 * caller's modifiers come last.
 */
#include "kelp_kit/controls/icon_button.h"

#include <algorithm>
#include <array>

#include "kelp/el/paint.h"
#include "kelp_kit/controls/shortcut_hint.h"

namespace kelp_kit {
namespace {

struct IconButtonSize {
  float side, icon;
  std::size_t radius;  // index into the theme's radii
};

constexpr std::array<IconButtonSize, 5> kStandardIconSizes{
    {{16, 12, 1}, {20, 16, 1}, {24, 16, 2}, {28, 16, 2}, {36, 18, 3}}};
constexpr std::array<IconButtonSize, 3> kLargeIconSizes{{{20, 16, 1}, {24, 16, 2}, {28, 16, 2}}};

// A size past the end of its scale falls back to the largest entry: size 9 gives the 36-point
// button on the standard scale, and size 4 on the large scale gives the 28-point one.
const IconButtonSize& icon_button_size(bool large, std::uint8_t size) {
  if (large) return kLargeIconSizes[std::min<std::size_t>(size, kLargeIconSizes.size() - 1)];
  return kStandardIconSizes[std::min<std::size_t>(size, kStandardIconSizes.size() - 1)];
}

ButtonStyle icon_button_style(const KitTheme& t, const IconButtonConfig& c) {
  const KitColors& colors = t.colors;
  switch (c.kind) {
    case IconButtonKind::Neutral:
      return Button::style(t, ButtonKind::Neutral);
    case IconButtonKind::Primary:
    case IconButtonKind::PrimaryAlt: {
      ButtonStyle s = Button::style(t, ButtonKind::Primary);
      s.icon_color = colors.background_2;
      return s;
    }
    case IconButtonKind::Ghost:
    case IconButtonKind::Toggle:
      break;
  }
  // Ghost and Toggle share this path. Selection changes the fill for both, but only Toggle changes
  // its icon colour with it; a pressed Toggle gets the strong icon without the overlay fill set
  // here.
  ButtonStyle s = Button::style(t, ButtonKind::Ghost);
  if (c.selected) s.fill = colors.press_overlay;
  if (c.kind == IconButtonKind::Toggle) {
    s.icon_color = c.selected || c.state == ControlState::Pressed ? colors.label_strong : colors.icon_muted;
  }
  return s;
}

// A button without a text child: its label is the only name a screen reader
// can announce for it.
El icon_button_accessibility(El el, const IconButtonConfig& c) {
  if (c.label) el = std::move(el).label(*c.label);
  // The tooltip becomes the description only when a label already names the button; otherwise the
  // description is set to an empty string.
  el = std::move(el).description(c.label && c.tooltip ? *c.tooltip : std::string());
  if (c.shortcut) el = std::move(el).shortcut(shortcut_hint(*c.shortcut));
  return std::move(el).toggled(c.selected ? kelp::el::Toggled::on : kelp::el::Toggled::off);
}

}  // namespace

El IconButton::view(IconButtonConfig c, const KitTheme& t) {
  const IconButtonSize& size = icon_button_size(c.large_scale, c.size);
  const ButtonStyle style = icon_button_style(t, c);
  const bool disabled = c.state == ControlState::Disabled;

  El el = El("button")
              .size(size.side, size.side)
              .align_items(kelp::el::item_align::center)
              .justify_content(kelp::el::content_align::center)
              .radius(t.radii[size.radius]);
  if (auto tip = Button::tooltip_text(c.tooltip, c.label.value_or(""), c.shortcut)) {
    el.decor_mut().help = std::move(*tip);
  }
  el = decorate_button(std::move(el), style, c.state, true, t);
  if (c.icon != nullptr) {
    el = std::move(el).child(El::icon(c.icon->drawing, size.icon).key("icon").color(style.icon_color));
  }
  el = icon_button_accessibility(std::move(el), c);
  if (disabled) {
    // Scales the opacity already on the element instead of replacing it, so this must follow
    // decorate_button. The clamp keeps the style's factor within 0 to 1.
    el = std::move(el).opacity(el.paint().opacity * std::clamp(style.disabled_opacity, 0.0f, 1.0f)).element_flag(true);
  }
  return apply_modifiers(std::move(c.modifiers), std::move(el), !disabled);
}

}  // namespace kelp_kit
