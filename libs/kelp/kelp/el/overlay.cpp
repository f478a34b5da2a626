/*
 * Builds an element tree that shows recent keys as caps and recent presses as ripples. The entry
 * is input_overlay: it turns the placement number into insets and an alignment, fills one column
 * with a keycap_bubble per key, and adds a click_ripple per press beside that column. Caps and
 * ripples build their element keys from the record's number and share one presence spec. Nothing
 * is kept between calls here, so the tree follows from the state passed in.
 */
#include "kelp/el/overlay.h"

#include "kelp/el/case_transform.h"

namespace kelp::el::overlay {
namespace {

// Caps and ripples fade and grow in, and fade out.
kelp_motion::PresenceSpec pop_in() {
  kelp_motion::PresenceSpec spec;
  spec.enter_duration = 0.18f;
  spec.exit_duration = 0.25f;
  spec.enter.opacity = 0.0f;
  spec.enter.scale = 0.85f;
  spec.exit.opacity = 0.0f;
  return spec;
}

}  // namespace

El input_overlay(const OverlayState& state) {
  // A number past kTopRight falls back to the bottom left. The arithmetic below needs each row
  // numbered left, centre, right, with the bottom row before kTopLeft.
  const std::uint8_t p = state.placement <= kTopRight ? state.placement : kBottomLeft;
  const std::uint8_t column = p % 3;  // 0 left, 1 centred, 2 right
  const bool top = p >= kTopLeft;
  std::optional<float> left, right;
  if (column == 0) left = 24.0f;
  if (column == 2) right = 24.0f;
  // Zero on both sides stretches the column across the root, so centring its items centres the
  // caps.
  if (column == 1) left = right = 0.0f;
  const std::optional<float> top_inset = top ? std::optional<float>(24.0f) : std::nullopt;
  const std::optional<float> bottom_inset = top ? std::nullopt : std::optional<float>(24.0f);
  const std::uint8_t align = column == 0   ? item_align::flex_start
                             : column == 2 ? item_align::flex_end
                                           : item_align::center;
  El caps =
      El::column()
          .gap(8)
          .children_map(state.keys, [&](const RecentKey& k) { return keycap_bubble(k.number, k.label, state.theme); })
          .absolute(left, top_inset, right, bottom_inset)
          .align_items(align);
  return El::group()
      .width_percent(1.0f)
      .height_percent(1.0f)
      .child(std::move(caps))
      .children_map(state.presses, [](const RecentPress& p) { return click_ripple(p.number, p.x, p.y); });
}

El keycap_bubble(std::uint64_t number, std::string label, CapTheme theme) {
  const bool dark = theme == CapTheme::Dark;
  TextStyle style;
  style.size = 18;
  style.weight = 600;
  return El::group()
      .key("cap-" + std::to_string(number))
      .padding_x(12)
      .padding_y(6)
      .radius(9)
      .background(dark ? Color{0.01065f, 0.01065f, 0.01065f, 0.96f} : Color{0.9703f, 0.9703f, 0.9703f, 0.96f})
      .border(1, dark ? Color{1, 1, 1, 0.16f} : Color{0, 0, 0, 0.12f})
      .shadow(BoxShadow{0, 4, 14, 0, Color{0, 0, 0, dark ? 0.4f : 0.18f}, false})
      .presence(pop_in())
      .child(El::text(std::move(label))
                 .text_style(style)
                 .color(dark ? Color{1, 1, 1, 1} : Color{0.008f, 0.008f, 0.008f, 1}));
}

El click_ripple(std::uint64_t number, float x, float y) {
  // Half of the 28-point side comes off each coordinate to centre the circle on the press: (50,
  // 60) puts the box's corner at (36, 46).
  return El::group()
      .key("ripple-" + std::to_string(number))
      .absolute(x - 14, y - 14, std::nullopt, std::nullopt)
      .size(28, 28)
      .radius(14)
      .background(Color{0.125f, 0.125f, 0.12499999f, 0.3f})
      .border(2, Color{1, 1, 0.99999994f, 0.95f})
      .shadow(BoxShadow{0, 0, 6, 0, Color{0, 0, 0, 0.55f}, false})
      .presence(pop_in());
}

std::string capitalize_first(std::string_view text) { return text_case::capitalize_first(text); }

}  // namespace kelp::el::overlay
