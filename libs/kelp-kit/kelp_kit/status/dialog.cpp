#include "kelp_kit/status/dialog.h"

#include "kelp_kit/controls/icon_button.h"

namespace kelp_kit {
namespace {

constexpr float kDialogFixedHeight = 368;

// A described dialog sets its title larger, on a taller line.
El dialog_title(const DialogConfig& c, const KitTheme& t) {
  TextStyle style = t.text_styles.body_strong;
  if (c.description) {
    style.size = 15;
    style.line_height = 20;
    style.letter_spacing = -0.13f;
  } else {
    style.line_height = 16;
  }
  return styled_text(c.title, style, t.colors.label);
}

El dialog_title_block(const DialogConfig& c, const KitTheme& t) {
  El block = El::column().flex(1).gap(4).child(dialog_title(c, t));
  if (c.description) {
    block = std::move(block).child(
        styled_text(*c.description, with_line_height(t.text_styles.body, 20), t.colors.text_muted));
  }
  return block;
}

// A ghost icon button, drawn 20 points square and pulled 2 points into the
// header's top-right padding.
El dialog_close(std::optional<ElementModifier> close, const KitTheme& t) {
  El button = IconButton::view(
                  {.label = "Close", .icon = t.icons.icon_close, .size = 2, .kind = IconButtonKind::Ghost}, t)
                  .key("close");
  if (close && *close) button = (*close)(std::move(button));
  return std::move(button).size(20, 20).margin_top(-2).margin_right(-2);
}

El dialog_header(DialogConfig& c, const KitTheme& t) {
  return El::group()
      .key("header")
      .direction(kelp::el::FlexDirection::Row)
      .width_percent(1)
      .padding(16)
      .align_items(kelp::el::item_align::flex_start)
      .child(dialog_title_block(c, t))
      .child(dialog_close(std::move(c.close), t));
}

El dialog_body(std::vector<El> body) {
  return El::column().key("body").width_percent(1).flex(1).children(std::move(body));
}

El dialog_panel(DialogConfig& c, const KitTheme& t) {
  El panel = El("dialog")
                 .direction(kelp::el::FlexDirection::Column)
                 .key(c.key + "-dialog")
                 .label(c.title)
                 .width_percent(1)
                 .max_width(c.max_width)
                 .background(t.colors.layer_1)
                 .radius(t.radii[2]);
  if (c.description) panel = std::move(panel).description(*c.description);
  if (!c.content_height) panel = std::move(panel).height(kDialogFixedHeight);
  panel = apply_shadows(std::move(panel), t, t.shadows.shadow_md)
              .spring(t.motion_list.duration, t.motion_list.bounce)
              .child(dialog_header(c, t))
              .child(dialog_body(std::move(c.body)));
  if (c.dismiss && *c.dismiss) panel = (*c.dismiss)(std::move(panel));
  return std::move(panel).handler_option(c.dismiss_flag);
}

El dialog_scrim(const DialogConfig& c, const KitTheme& t) {
  return El::group()
      .key(c.key + "-scrim")
      .absolute(0, 0, std::nullopt, std::nullopt)
      .width_percent(1)
      .height_percent(1)
      .background(t.colors.scrim)
      .spring(t.motion_list.duration, t.motion_list.bounce)
      .a11y_hidden();
}

// Keeps the panel 16 points from the window's edges when the window is
// narrower than the panel's maximum width.
El dialog_layer(El panel, const DialogConfig& c) {
  return El::column()
      .key(c.key + "-layer")
      .absolute(0, 0, std::nullopt, std::nullopt)
      .width_percent(1)
      .height_percent(1)
      .padding(16)
      .align_items(kelp::el::item_align::center)
      .justify_content(kelp::el::content_align::center)
      .child(std::move(panel));
}

}  // namespace

// A dialog without a dismiss handler still shows: Escape and presses outside
// the panel then do nothing, and the close button (or the caller's own
// controls) is the way out.
void Dialog::view(DialogConfig c, const KitTheme& t, std::vector<El>& layers) {
  if (!c.open) return;
  El scrim = dialog_scrim(c, t);
  El panel = dialog_panel(c, t);
  layers.push_back(std::move(scrim));
  layers.push_back(dialog_layer(std::move(panel), c));
}

}  // namespace kelp_kit
