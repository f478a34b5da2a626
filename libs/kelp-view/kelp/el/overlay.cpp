/*
 * Turns the recent keys and presses into one element tree. The placement is split into a side and
 * a top flag, which give the caps column its insets and alignment. Caps go into that column, while
 * ripples are added to the root after it, each at its own press point. Both kinds carry keys made
 * from their numbers and share one enter and exit animation.
 */
#include "kelp/el/overlay.h"

namespace kelp::el::overlay {
namespace {

// Caps and ripples fade and grow in, and fade out.
kelp_motion::PresenceSpec pop_in() {
  // Only the opacity is set for the exit; the 0.85 scale applies to entering alone.
  kelp_motion::PresenceSpec spec;
  spec.enter_duration = 0.18f;
  spec.exit_duration = 0.25f;
  spec.enter.opacity = 0.0f;
  spec.enter.scale = 0.85f;
  spec.exit.opacity = 0.0f;
  return spec;
}

enum class Side : std::uint8_t { left, centre, right };

struct Anchor {
  Side side;
  bool top;
};

Anchor anchor_of(Placement placement) {
  switch (placement) {
    // Leaves the switch for the final return, which also serves bytes outside the enum, such as
    // Placement{9}.
    case Placement::bottom_left: break;
    case Placement::bottom: return {.side = Side::centre, .top = false};
    case Placement::bottom_right: return {.side = Side::right, .top = false};
    case Placement::top_left: return {.side = Side::left, .top = true};
    case Placement::top: return {.side = Side::centre, .top = true};
    case Placement::top_right: return {.side = Side::right, .top = true};
  }
  return {.side = Side::left, .top = false};
}

struct Insets {
  std::optional<float> left, top, right, bottom;
};

// 24 points from the anchored edges; a centred column spans the width.
Insets insets_of(Anchor a) {
  constexpr float kEdge = 24.0f;
  // Exactly one of top and bottom is set, so the column keeps its content height and grows away
  // from the anchored edge.
  Insets at{.top = a.top ? std::optional(kEdge) : std::nullopt,
            .bottom = a.top ? std::nullopt : std::optional(kEdge)};
  switch (a.side) {
    case Side::left: at.left = kEdge; break;
    // Zero on both sides stretches the column across the window, which gives the centre alignment
    // of the caps the full width to work in.
    case Side::centre: at.left = at.right = 0.0f; break;
    case Side::right: at.right = kEdge; break;
  }
  return at;
}

// The caps line up on the anchored side.
std::uint8_t cap_alignment(Side side) {
  switch (side) {
    case Side::left: return item_align::flex_start;
    case Side::centre: return item_align::center;
    case Side::right: return item_align::flex_end;
  }
  return item_align::flex_start;
}

}  // namespace

El input_overlay(const OverlayState& state) {
  const Anchor anchor = anchor_of(state.placement);
  const Insets at = insets_of(anchor);
  El caps =
      El::column()
          .gap(8)
          .children_map(state.keys, [&](const RecentKey& k) { return keycap_bubble(k.number, k.label, state.theme); })
          .absolute(at.left, at.top, at.right, at.bottom)
          .align_items(cap_alignment(anchor.side));
  // The root fills its parent so that the insets and press points are measured from the whole
  // area. The caps column is the first child even when there are no keys.
  return El::group()
      .width_percent(1.0f)
      .height_percent(1.0f)
      .child(std::move(caps))
      .children_map(state.presses, [](const RecentPress& p) { return click_ripple(p.number, p.x, p.y); });
}

El keycap_bubble(std::uint64_t number, std::string label, CapTheme theme) {
  // A theme value other than Dark gets the light colours.
  const bool dark = theme == CapTheme::Dark;
  const TextStyle style{.size = 18, .weight = 600};
  // The number, not the label, makes the key, so the same chord pressed twice gives two distinct
  // caps as long as their numbers differ.
  return El::group()
      .key("cap-" + std::to_string(number))
      .padding_x(12)
      .padding_y(6)
      .radius(9)
      .background(dark ? Color{0.01065f, 0.01065f, 0.01065f, 0.96f} : Color{0.9703f, 0.9703f, 0.9703f, 0.96f})
      .border(1, dark ? Color{1, 1, 1, 0.16f} : Color{0, 0, 0, 0.12f})
      .shadow(BoxShadow{.y = 4, .blur = 14, .color = Color{0, 0, 0, dark ? 0.4f : 0.18f}})
      .presence(pop_in())
      .child(El::text(std::move(label))
                 .text_style(style)
                 .color(dark ? Color{1, 1, 1, 1} : Color{0.008f, 0.008f, 0.008f, 1}));
}

El click_ripple(std::uint64_t number, float x, float y) {
  // Half of the 28 point side is taken off each coordinate to centre the circle on the press: a
  // press at (10, 10) puts the corner at (-4, -4), partly outside the window.
  return El::group()
      .key("ripple-" + std::to_string(number))
      .absolute(x - 14, y - 14, std::nullopt, std::nullopt)
      .size(28, 28)
      .radius(14)
      .background(Color{0.125f, 0.125f, 0.12499999f, 0.3f})
      .border(2, Color{1, 1, 0.99999994f, 0.95f})
      .shadow(BoxShadow{.blur = 6, .color = Color{0, 0, 0, 0.55f}})
      .presence(pop_in());
}

}  // namespace kelp::el::overlay
