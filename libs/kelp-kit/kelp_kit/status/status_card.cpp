/*
 * Builds the notification card as a tree of elements, plus the region that stacks such cards. The
 * card is a column: a top row with icon slot, text column and close button, then an indented row
 * of actions when there are some. The config arrives by value and is used up on the way: key,
 * icon, close modifiers and actions are moved into the tree, while the title is copied because two
 * places need it.
 */
#include "kelp_kit/status/status_card.h"

namespace kelp_kit {
namespace {

constexpr float kStatusCardWidth = 320;
constexpr float kStatusCardIconSlot = 16;
constexpr float kStatusCardGap = 12;

// Slides in from, and out to, one card height below its place, staying
// opaque: the card's own size is the travel, whatever its content.
kelp_motion::PresenceSpec status_card_presence() {
  // The 1 in the last offset slot is the card height of travel. Opacity and scale stay at 1, so
  // the offset alone sets this look apart from the resting card.
  const kelp_motion::Look below{.opacity = 1, .scale = 1, .anchor = {0.5f, 0.5f}, .offset = {0, 0, 0, 1}};
  return {.enter_duration = 0.3f,
          .enter_bounce = 0,
          .exit_duration = 0.24f,
          .exit_bounce = 0,
          .enter = below,
          .exit = below,
          .exit_flag = 1};
}

El status_card_icon_slot(El icon) {
  // The slot is 20 high, the same as the title's line height, and the top row aligns to its start.
  // The icon therefore stays centred on the title line even when a description makes the row
  // taller.
  return El::group()
      .key("icon")
      .size(kStatusCardIconSlot, 20)
      .align_items(kelp::el::item_align::center)
      .justify_content(kelp::el::content_align::center)
      .child(std::move(icon));
}

El status_card_content(const StatusCardConfig& c, const KitTheme& t) {
  // The zero minimum width lets this column shrink below its text's natural width; without it a
  // long title would push the close button out instead of truncating. Icon, close button and two
  // gaps take 16 + 20 + 24 = 60 points, and the column gets the rest.
  El content = El::column()
                   .key("content")
                   .flex(1)
                   .min_width(0)
                   .gap(4)
                   .child(styled_text(c.title, with_line_height(t.text_styles.body_strong, 20), t.colors.label).truncate());
  if (c.description) {
    content = std::move(content).child(styled_text(*c.description, t.text_styles.body, t.colors.text_muted)
                                           .key("description")
                                           .wrap()
                                           .width_percent(1));
  }
  return content;
}

El status_card_close(Modifiers close, const KitTheme& t) {
  const KitColors& colors = t.colors;
  El button = El("button")
                  .key("close")
                  .label("Close")
                  .size(20, 20)
                  .align_items(kelp::el::item_align::center)
                  .justify_content(kelp::el::content_align::center)
                  .radius(t.radii[1])
                  .interaction_flag(true)
                  .interaction_values(colors.focus_ring, 2, 0)
                  .child(El::icon(t.icons.icon_close->drawing, 16).color(colors.icon_muted));
  button = live_overlays(std::move(button), colors.hover_overlay, colors.press_overlay);
  // The caller's modifiers go on last, over the finished button, and the `true` applies them
  // unconditionally.
  return apply_modifiers(std::move(close), std::move(button), true);
}

El status_card_top(StatusCardConfig& c, const KitTheme& t) {
  El top = El::group()
               .key("top")
               .direction(kelp::el::FlexDirection::Row)
               .width_percent(1)
               .gap(kStatusCardGap)
               .align_items(kelp::el::item_align::flex_start);
  // Icon and close are moved out of the caller's config, hence the non-const reference; a second
  // call with the same config would find moved-from values.
  if (c.icon) top = std::move(top).child(status_card_icon_slot(std::move(*c.icon)));
  top = std::move(top).child(status_card_content(c, t));
  if (c.close) top = std::move(top).child(status_card_close(std::move(*c.close), t));
  return top;
}

// Indented past the icon slot and the gap, so the buttons line up with the title.
El status_card_actions(std::vector<El> actions) {
  // The indent is 16 + 12 = 28 points. It is the same for a card without an icon.
  return El::group()
      .key("actions")
      .direction(kelp::el::FlexDirection::Row)
      .padding_left(kStatusCardIconSlot + kStatusCardGap)
      .gap(8)
      .flex_wrap(kelp::el::FlexWrap::Wrap)
      .children(std::move(actions));
}

}  // namespace

El StatusCard::view(StatusCardConfig c, const KitTheme& t) {
  El card = El("status")
                .direction(kelp::el::FlexDirection::Column)
                .key(std::move(c.key))
                .width(kStatusCardWidth)
                .padding(12)
                .gap(kStatusCardGap)
                .radius(t.radii[3])
                .background(t.colors.layer_1);
  card = apply_shadows(std::move(card), t, t.shadows.shadow_sm)
             .description(c.title)
             .spring(0.28f, 0)
             .presence(status_card_presence())
             .child(status_card_top(c, t));
  // An empty row would still be a child of the column and add a 12 point gap below the top row.
  if (!c.actions.empty()) card = std::move(card).child(status_card_actions(std::move(c.actions)));
  return card;
}

El StatusCard::region(std::vector<El> cards) {
  return El("region")
      .direction(kelp::el::FlexDirection::Column)
      .key("toast-region")
      .label("Notifications")
      .absolute(std::nullopt, std::nullopt, 32, 48)
      .gap(12)
      .children(std::move(cards));
}

}  // namespace kelp_kit
