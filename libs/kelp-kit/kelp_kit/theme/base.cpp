// The base themes: the fixed palette put into every slot of the theme.

#include "kelp_kit/theme/kit_theme.h"
#include "kelp_kit/theme/palette.h"

namespace kelp_kit {
namespace {

// The text fields depend on two of these line heights. The single-line field uses `body_tight`,
// whose 16 plus 12 gives its default height of 28; the multi-line field takes `body` but replaces
// its 20 with 17.5.
KitTextStyles base_text_styles() {
  auto style = [](kelp::el::FontFamilyKind family, float size, float weight, float line_height) {
    TextStyle s;
    s.family = kelp::el::FontFamily{.kind = family};
    s.size = size;
    s.weight = weight;
    s.line_height = line_height;
    return s;
  };
  constexpr auto sans = kelp::el::FontFamilyKind::Sans;
  return {.body = style(sans, 13, 400, 20),
          .body_strong = style(sans, 13, 500, 20),
          .body_tight = style(sans, 13, 400, 16),
          .small = style(sans, 11, 400, 12),
          .small_strong = style(sans, 11, 500, 12),
          .large = style(sans, 14, 400, 21),
          .large_strong = style(sans, 14, 500, 21),
          .relaxed = style(sans, 13, 400, 19.5f),
          .relaxed_strong = style(sans, 13, 500, 19.5f),
          .caption = style(sans, 12, 400, 18),
          .caption_strong = style(sans, 12, 500, 18),
          .mono = style(kelp::el::FontFamilyKind::Mono, 12, 400, 18)};
}

// Only the vertical offset, blur and colour vary between the kit's drop shadows; there is no
// sideways offset or spread.
ShadowLayer drop(float y, float blur, const Color& color) {
  return {.x = 0, .y = y, .blur = blur, .spread = 0, .color = color, .inset = false};
}

KitShadows base_shadows(const std::array<Color, 16>& p) {
  // With no offset or blur, a spread of 0.5 draws a crisp half-point line around the box, so this
  // layer works as a border that takes no layout space.
  const ShadowLayer hairline{.x = 0, .y = 0, .blur = 0, .spread = 0.5f, .color = p[palette::hairline], .inset = false};
  const Color& shadow = p[palette::shadow];
  // Five of the sets pair a drop shadow with the hairline or leave it out on purpose:
  // `shadow_control_flat` has the same drop as `shadow_control` without the line. The empty sets
  // draw nothing, which lets code use a shadow slot without a special case.
  return {.shadow_xs = {drop(1, 2, shadow), hairline},
          .shadow_sm = {drop(4, 8, shadow), hairline},
          .shadow_md = {drop(8, 16, shadow), hairline},
          .shadow_control = {drop(1, 1.5f, shadow), hairline},
          .shadow_control_flat = {drop(1, 1.5f, shadow)},
          .shadow_thin = {drop(0.5f, 0.5f, p[palette::thin_shadow])},
          .shadow_none = {},
          .shadow_none_2 = {},
          .shadow_soft = {drop(4, 8, p[palette::soft_shadow])},
          .shadow_thumb = {drop(1, 3, p[palette::thumb_shadow])},
          .shadow_none_3 = {}};
}

// The slots store addresses, so what kit_icon returns has to live at least as long as any theme or
// element tree that uses it. Close and Clear share one drawing but have separate slots, so a theme
// can change one without the other.
KitIcons kit_icon_slots() {
  return {.icon_check = &kit_icon("kit-check"),
          .icon_check_small = &kit_icon("kit-check-small"),
          .icon_chevron_down = &kit_icon("kit-chevron-down"),
          .icon_chevron_up = &kit_icon("kit-chevron-up"),
          .icon_caret_right = &kit_icon("kit-caret-right"),
          .icon_triangle_down = &kit_icon("kit-triangle-down"),
          .icon_triangle_right = &kit_icon("kit-triangle-right"),
          .icon_close = &kit_icon("kit-close"),
          .icon_clear = &kit_icon("kit-close"),
          .icon_copy = &kit_icon("kit-copy"),
          .icon_search = &kit_icon("kit-search"),
          .icon_lock = &kit_icon("kit-lock"),
          .icon_eye = &kit_icon("kit-eye"),
          .icon_eye_off = &kit_icon("kit-eye-off"),
          .icon_circle_x = &kit_icon("kit-circle-x"),
          .icon_dash = &kit_icon("kit-dash")};
}

struct StatusColors {
  Color soft, strong, border;
};

// The four status groups differ only in hue; lightness and chroma are fixed for each mode. In
// light mode the soft colour is very light (0.95) and the strong one dark (0.5); in dark mode this
// turns round to 0.3 and 0.75, so strong text stands out on a soft fill in both. The values are
// positional and must follow the order soft, strong, border.
StatusColors status(bool dark, float hue) {
  if (dark) return {oklch(0.3f, 0.04f, hue), oklch(0.75f, 0.15f, hue), oklch(0.4f, 0.08f, hue)};
  return {oklch(0.95f, 0.04f, hue), oklch(0.5f, 0.15f, hue), oklch(0.85f, 0.08f, hue)};
}

KitColors base_colors(bool dark) {
  const std::array<Color, 16> p = theme_colors(dark);
  const StatusColors ok = status(dark, 150), warn = status(dark, 80), bad = status(dark, 25), info = status(dark, 256);
  // The accent keeps its hue and chroma in both modes and is slightly lighter in dark mode, 0.66
  // against 0.6.
  const Color accent = dark ? oklch(0.66f, 0.17f, 256) : oklch(0.6f, 0.17f, 256);
  // These names refer into the local array `p`, so they must not be kept beyond this function.
  const Color& bg = p[palette::background];
  const Color& surface = p[palette::surface];
  const Color& text = p[palette::text];
  const Color& muted = p[palette::muted_text];
  // Designated initializers must follow the order in which KitColors declares its members, so a
  // new slot goes at the matching place here. Many slots share one palette entry: a change to
  // `surface` or `text` above reaches every slot set from it, while a change to one slot here
  // stays local. The faint variants are the muted colour at lower alpha, 0.8 for text and 0.7 for
  // icons, so they let what lies behind show through.
  return {.success_soft = ok.soft, .success = ok.strong, .success_border = ok.border, .success_text = ok.strong,
          .warning_soft = warn.soft, .warning = warn.strong, .warning_border = warn.border, .warning_text = warn.strong,
          .danger_soft = bad.soft, .danger = bad.strong, .danger_border = bad.border, .danger_text = bad.strong,
          .info_soft = info.soft, .info = info.strong, .info_border = info.border, .info_text = info.strong,
          .background = bg, .surface = surface, .canvas = bg, .layer_1 = bg,
          .layer_2 = p[palette::fill], .layer_3 = p[palette::strong_fill], .layer_4 = p[palette::track],
          .text = text, .inverse_fill = text, .raised_fill = surface, .inverse_fill_alt = text, .accent = accent,
          .inverse_ring = white(0.2f), .inverse_hover_alt = white(0.12f), .inverse_label_alt = surface,
          .background_2 = surface, .label = text, .text_muted = muted, .text_faint = with_alpha(muted, 0.8f),
          .background_3 = surface, .inverse_label = surface, .accent_2 = accent, .label_strong = text,
          .icon_muted = muted, .icon_faint = with_alpha(muted, 0.7f), .background_4 = surface,
          .background_5 = surface, .accent_3 = accent, .outline = p[palette::outline],
          .hairline = p[palette::hairline], .outline_strong = p[palette::outline], .focus_ring = accent,
          .hover_overlay = p[palette::hover], .press_overlay = p[palette::press], .inverse_hover = white(0.1f),
          .inverse_press = white(0.2f), .scrim = black(0.3f), .white = white(), .clear = white(0), .ring_base = white(),
          .black = black(), .thumb = p[palette::thumb], .thumb_2 = p[palette::thumb], .control_fill = p[palette::fill],
          .control_fill_raised = p[palette::fill], .control_hover = p[palette::hover], .layer_1b = surface,
          .dialog_fill = surface, .layer_3b = p[palette::hover], .text_3 = text, .control_track = p[palette::fill],
          .control_border = p[palette::outline], .control_border_strong = p[palette::hairline],
          .control_mark_off = accent, .control_track_off = p[palette::outline], .text_4 = text,
          .text_muted_2 = muted, .background_6 = surface, .text_faint_2 = muted, .layer_5 = p[palette::hairline],
          .text_muted_3 = muted, .background_7 = surface, .text_5 = text, .dialog_title = text};
}

}  // namespace

// The same `dark` value has to reach the shadows, the colours and the stored flag, or the theme
// would mix two modes. The palette is computed once for the shadows and again inside base_colors.
// With `mark_invalid` off, an invalid field that has a frame shows it through its ring and keeps
// its text colours; only bare fields turn red.
KitTheme KitTheme::base(bool dark) {
  return {.text_styles = base_text_styles(),
          .shadows = base_shadows(theme_colors(dark)),
          .icons = kit_icon_slots(),
          .colors = base_colors(dark),
          .shadow_color_fn = std::nullopt,
          .surface_color = std::nullopt,
          .dark = dark,
          .mark_invalid = false};
}

}  // namespace kelp_kit
