#pragma once
// The kit theme: everything a kit control reads to draw itself (text styles,
// shadow lists, icon slots, eighty named colours, motion values, radii). A
// theme is a plain value of fixed shape, built once per appearance and then
// only lent out; no control holds a colour of its own.

#include <array>
#include <optional>
#include <variant>
#include <vector>

#include "kelp/el/box_shadow.h"
#include "kelp/el/text_style.h"
#include "kelp_motion/spring.h"
#include "kelp_kit/icons/icons.h"
#include "kelp_kit/theme/oklab.h"

namespace kelp_kit {

using TextStyle = kelp::el::TextStyle;
// One layer of a shadow list: the element's own shadow record.
using ShadowLayer = kelp::el::BoxShadow;
using ShadowList = std::vector<ShadowLayer>;

struct KitTextStyles {
  TextStyle body, body_strong, body_tight, small, small_strong, large, large_strong, relaxed, relaxed_strong, caption,
      caption_strong, mono;
};

struct KitShadows {
  ShadowList shadow_xs, shadow_sm, shadow_md, shadow_control, shadow_control_flat, shadow_thin, shadow_none,
      shadow_none_2, shadow_soft, shadow_thumb, shadow_none_3;
};

struct KitIcons {
  const KitIcon* icon_check;
  const KitIcon* icon_check_small;
  const KitIcon* icon_chevron_down;
  const KitIcon* icon_chevron_up;
  const KitIcon* icon_caret_right;
  const KitIcon* icon_triangle_down;
  const KitIcon* icon_triangle_right;
  const KitIcon* icon_close;
  const KitIcon* icon_clear;
  const KitIcon* icon_copy;
  const KitIcon* icon_search;
  const KitIcon* icon_lock;
  const KitIcon* icon_eye;
  const KitIcon* icon_eye_off;
  const KitIcon* icon_circle_x;
  const KitIcon* icon_dash;
};

// The eighty named colours, in their table order.
struct KitColors {
  Color success_soft, success, success_border, success_text;
  Color warning_soft, warning, warning_border, warning_text;
  Color danger_soft, danger, danger_border, danger_text;
  Color info_soft, info, info_border, info_text;
  Color background, surface, canvas, layer_1, layer_2, layer_3, layer_4, text, inverse_fill, raised_fill,
      inverse_fill_alt, accent, inverse_ring, inverse_hover_alt, inverse_label_alt, background_2, label, text_muted,
      text_faint, background_3, inverse_label, accent_2, label_strong, icon_muted, icon_faint, background_4,
      background_5, accent_3, outline, hairline, outline_strong, focus_ring, hover_overlay, press_overlay,
      inverse_hover, inverse_press, scrim, white, clear, ring_base, black, thumb, thumb_2, control_fill,
      control_fill_raised, control_hover, layer_1b, dialog_fill, layer_3b, text_3, control_track, control_border,
      control_border_strong, control_mark_off, control_track_off, text_4, text_muted_2, background_6, text_faint_2,
      layer_5, text_muted_3, background_7, text_5, dialog_title;
};

using ShadowColorFn = Color (*)(const KitColors&);

// The three seed colours a theme is derived from.
struct ThemeSeeds {
  Color background;
  Color text;
  Color accent;
};

// Where a derived theme's focus ring takes its colour from.
namespace focus_ring {
struct Auto {};    // a fixed blue, lighter in dark themes
struct Accent {};  // the seed accent
struct Text {};    // the seed text
struct Custom {
  Color color;
};
}  // namespace focus_ring
using FocusRingSource = std::variant<focus_ring::Auto, focus_ring::Accent, focus_ring::Text, focus_ring::Custom>;

struct KitTheme {
  KitTextStyles text_styles;
  KitShadows shadows;
  KitIcons icons;
  KitColors colors;
  kelp_motion::SpringSpec motion{0.25f, 0.0f};       // the animated controls' change spring
  kelp_motion::SpringSpec motion_list{0.25f, 0.0f};  // the menu list reads its duration
  float motion_slow = 0.3f;                   // seconds
  // Answers the colour of every zero-blur shadow layer; absent in base themes.
  std::optional<ShadowColorFn> shadow_color_fn;
  // What the controls sit on: the backdrop translucent colours are
  // re-expressed over; absent in base themes.
  std::optional<Color> surface_color;
  std::array<float, 5> radii{2, 4, 6, 8, 10};
  bool dark = false;
  bool mark_invalid = false;

  // The complete fixed theme of an appearance.
  static KitTheme base(bool dark);
  // The theme derived from seed colours over the base of the appearance the
  // seeds imply (dark when the text is strictly lighter than the background).
  static KitTheme derive(const ThemeSeeds& seeds, const FocusRingSource& focus);

  // `color` with alpha `alpha`, re-expressed over `surface_color` for a theme
  // that names one while the window blends in linear light.
  Color translucent(Color color, float alpha) const;
};

// The sixteen palette colours of an appearance, also used by the playground's chrome.
std::array<Color, 16> theme_colors(bool dark);

}  // namespace kelp_kit
