/*
 * Builds the switch as a row holding the optional texts and, last, a track whose child is the
 * thumb. One of three track builders is chosen: the standard and compact ones share their colours
 * and glossy painting and differ in the geometry they pass in, while the monochrome one has its
 * own colours and box. The thumb is placed absolutely from an offset computed out of the value and
 * state, under a fixed key, so flipping the value changes numbers on the same elements instead of
 * the tree's shape. The caller's modifiers are handed on at the very end, once the row is
 * complete.
 */
#include "kelp_kit/controls/toggle_switch.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "kelp/el/paint.h"
#include "kelp_kit/controls/checkbox.h"
#include "kelp_kit/theme/blend.h"
#include "kelp_kit/theme/palette.h"

namespace kelp_kit {
namespace {

// In each row of the table below, `thumb_h` plus twice `inset` equals `track_h` (14 + 2 = 16, 30 +
// 6 = 36), which is what centres the thumb vertically.
struct SwitchSize {
  float track_w, track_h, thumb_w, thumb_h, inset;
};

constexpr std::array<SwitchSize, 5> kSwitchSizes{
    {{36, 16, 21, 14, 1}, {44, 20, 26, 16, 2}, {54, 24, 32, 20, 2}, {64, 28, 38, 24, 2}, {80, 36, 48, 30, 3}}};

// The colours of the standard and compact looks.
struct SwitchInks {
  Color track, sheen, thumb, hover;
  // Points into the theme given to `switch_inks`, so the inks must not outlive that theme.
  const ShadowList* track_shadows;
};

SwitchInks switch_inks(const KitTheme& t, bool on) {
  const KitColors& c = t.colors;
  const Color track = on ? c.accent : c.layer_4;
  const Color hover = on ? blend_over(t, c.inverse_hover, c.accent) : c.hover_overlay;
  // Blended against the track colour it will lie on, which is why the track has to be chosen
  // first.
  const Color sheen = blend_over(t, with_alpha(c.ring_base, on ? 0.1f : 0.2f), track);
  return {.track = track,
          .sheen = sheen,
          .thumb = on ? c.thumb_2 : c.thumb,
          .hover = hover,
          .track_shadows = on ? &t.shadows.shadow_none_2 : &t.shadows.shadow_none};
}

struct ThumbBox {
  float width, height, left, top, radius;
};

// The thumb widens by a share of its height, rounded to a whole number. When on, it grows
// leftwards so that its right edge stays `inset` from the track's end: size 0 pressed is 21 +
// round(0.35 * 14) = 26 wide, at left 36 - 1 - 26 = 9.
ThumbBox standard_thumb(const SwitchSize& s, ControlState state, bool on) {
  const float stretch = state == ControlState::Hover ? 0.15f : state == ControlState::Pressed ? 0.35f : 0.0f;
  const float width = s.thumb_w + std::round(stretch * s.thumb_h);
  return {.width = width,
          .height = s.thumb_h,
          .left = on ? s.track_w - s.inset - width : s.inset,
          .top = s.inset,
          .radius = s.thumb_h / 2};
}

// Only hover widens this thumb. When on, its right edge is held at 22, so hovering moves the left
// edge from 22 - 12 = 10 to 22 - 13 = 9.
ThumbBox compact_thumb(ControlState state, bool on) {
  const bool hover = state == ControlState::Hover;
  const float width = hover ? 13.0f : 12.0f;
  return {.width = width, .height = 12, .left = on ? 22 - width : 2, .top = 2, .radius = hover ? 3.0f : 2.0f};
}

El placed_thumb(const ThumbBox& box) {
  return El::group()
      .key("thumb")
      .size(box.width, box.height)
      .absolute(box.left, box.top, std::nullopt, std::nullopt)
      .radius(box.radius);
}

El glossy_thumb(const ThumbBox& box, const SwitchInks& inks, const KitTheme& t) {
  const KitColors& c = t.colors;
  El thumb = placed_thumb(box)
                 .background(inks.thumb)
                 .gradient(blend_over(t, c.white, inks.thumb), blend_over(t, c.clear, inks.thumb))
                 .border(0.5f, blend_over(t, c.white, inks.thumb));
  return apply_shadows(std::move(thumb), t, t.shadows.shadow_thin).spring(t.motion.duration, t.motion.bounce);
}

El glossy_track(El thumb, float width, float height, float radius, const SwitchInks& inks, ControlState state,
                const KitTheme& t) {
  // The gradient starts from the ring colour at zero alpha, blended against the theme's surface,
  // or against a default colour when the theme has none.
  const Color ground = blend_over(t, with_alpha(t.colors.ring_base, 0), t.surface_color.value_or(Color{}));
  El track = El::group()
                 .size(width, height)
                 .radius(radius)
                 .background(state == ControlState::Hover ? composite_over(inks.hover, inks.track) : inks.track)
                 .gradient(ground, inks.sheen);
  // A forced hover already has the overlay composited into its background, so only the normal
  // state carries it as a separate colour; doing both would apply it twice.
  if (state == ControlState::Normal) track = std::move(track).further_color(0, inks.hover);
  track = apply_shadows(std::move(track), t, *inks.track_shadows).spring(t.motion.duration, t.motion.bounce);
  // `std::move` is only a cast, so the argument still reads the track's current opacity, which is
  // halved rather than replaced.
  if (state == ControlState::Disabled) track = std::move(track).opacity(track.paint().opacity * 0.5f);
  if (state == ControlState::Focus) {
    // The same colour, width 2 and offset 1 are given to `interaction_values` in `switch_track`;
    // the two need to change together.
    track.decor_mut().outline = kelp::el::Outline{.color = t.colors.focus_ring, .width = 2, .offset = 1};
  }
  return std::move(track).child(std::move(thumb));
}

El standard_track(const Switch& c, const KitTheme& t) {
  // A size past the table falls back to the largest entry, so 9 reads index 4.
  const SwitchSize& s = kSwitchSizes[std::min<std::size_t>(c.size, kSwitchSizes.size() - 1)];
  const SwitchInks inks = switch_inks(t, c.on);
  El thumb = glossy_thumb(standard_thumb(s, c.state, c.on), inks, t);
  return glossy_track(std::move(thumb), s.track_w, s.track_h, s.track_h / 2, inks, c.state, t);
}

El compact_track(const Switch& c, const KitTheme& t) {
  const SwitchInks inks = switch_inks(t, c.on);
  return glossy_track(glossy_thumb(compact_thumb(c.state, c.on), inks, t), 24, 16, 4, inks, c.state, t);
}

struct MonoInks {
  Color track, border, thumb;
};

// Disabled and hover are decided before the value, so those states look the same on and off;
// pressed and focus fall through to the colours of the value.
MonoInks mono_inks(const KitColors& c, ControlState state, bool on) {
  if (state == ControlState::Disabled) return {c.control_track, c.control_track_off, c.text_muted_3};
  if (state == ControlState::Hover) return {c.control_hover, c.control_border_strong, c.background_7};
  if (on) return {c.text_5, c.text_5, c.background_7};
  return {c.control_fill, c.control_border, c.background_7};
}

El mono_track(const Switch& c, const KitTheme& t) {
  const MonoInks inks = mono_inks(t.colors, c.state, c.on);
  const float e = c.state == ControlState::Pressed ? 4.0f : 0.0f;
  // Pressing stretches the thumb by 4 away from the end it rests at: when on, the right edge stays
  // at 27 (13 + 14, or 9 + 18 pressed), and when off, the left edge stays at 0.
  const ThumbBox box = c.on ? ThumbBox{.width = 14 + e, .height = 14, .left = 13 - e, .top = 1, .radius = 7}
                            : ThumbBox{.width = 16 + e, .height = 16, .left = 0, .top = 0, .radius = 8};
  El thumb = placed_thumb(box).background(inks.thumb);
  if (!c.on) thumb = std::move(thumb).border(1, t.colors.layer_5);
  thumb = apply_shadows(std::move(thumb), t, t.shadows.shadow_thumb).spring(t.motion.duration, t.motion.bounce);
  return El::group()
      .size(28, 16)
      .radius(8)
      .background(inks.track)
      .border(1, inks.border)
      .spring(t.motion.duration, t.motion.bounce)
      .child(std::move(thumb));
}

El switch_track(const Switch& c, const KitTheme& t) {
  El track = c.mono ? mono_track(c, t) : c.compact ? compact_track(c, t) : standard_track(c, t);
  // Hidden from accessibility because the row around it already carries the toggled state, the
  // label and the description.
  return std::move(track).key("control").interaction_values(t.colors.focus_ring, 2, 1).a11y_hidden();
}

El switch_texts(El el, const Switch& c, const KitTheme& t) {
  if (c.label && !c.hide_label) {
    const TextStyle& style = c.mono ? t.text_styles.relaxed : t.text_styles.small;
    const Color& ink = c.mono ? t.colors.dialog_title : t.colors.text_faint;
    el = std::move(el).child(styled_text(*c.label, with_line_height(style, 16), ink).key("label").a11y_hidden());
  }
  if (c.description) {
    el = std::move(el).child(
        styled_text(*c.description, with_line_height(t.text_styles.caption, 15.6f), t.colors.dialog_title)
            .key("description")
            .a11y_hidden());
  }
  return el;
}

}  // namespace

El Switch::view(Switch c, const KitTheme& t) {
  El el = El("switch")
              .direction(kelp::el::FlexDirection::Row)
              .gap(8)
              .align_items(kelp::el::item_align::center)
              .toggled(c.on ? kelp::el::Toggled::on : kelp::el::Toggled::off);
  // Set whether or not `hide_label` drops the visible text, so the switch keeps its accessible
  // name.
  if (c.label) el = std::move(el).label(*c.label);
  if (c.description) el = std::move(el).description(*c.description);
  el = switch_texts(std::move(el), c, t).child(switch_track(c, t));
  // Only `modifiers` is moved out of `c`, so `c.state` can be read in the same call whichever
  // argument is evaluated first.
  return finish_toggle(std::move(el), std::move(c.modifiers), c.state);
}

}  // namespace kelp_kit
