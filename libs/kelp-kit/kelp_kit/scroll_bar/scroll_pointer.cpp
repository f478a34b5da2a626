// The pointer over the scroll area: near the right edge the bar stays shown,
// and over the track itself the thumb widens and takes the hover colour.

#include <algorithm>

#include "kelp_kit/scroll_bar/scroll_bar_handlers.h"

namespace kelp_kit {
namespace {

// The hover zone reaches this far in from the edge even where the track is thinner.
constexpr float kZoneWidth = 20;

struct BarPointerPlace {
  bool in_zone = false;
  bool over_track = false;
};

BarPointerPlace pointer_place_of(const ScrollBarState& s, std::optional<kelp::el::Point> p) {
  const BarGeometry g = s.geometry();
  if (!g.shows || !p) return {};
  const ScrollBarStyle& st = s.style_or_fallback();
  const float right = s.metrics.viewport_width - st.edge_inset;
  const float w = st.track_thickness();
  const float top = st.end_inset + st.leading_inset;
  const bool in_zone =
      right - std::max(w, kZoneWidth) <= p->x && p->x <= right && top <= p->y && p->y <= top + g.track_length;
  return {.in_zone = in_zone, .over_track = in_zone && p->x >= right - w};
}

}  // namespace

void scroll_bar_restyle_thumb(ScrollBarState& s) {
  const ScrollBarStyle& st = s.style_or_fallback();
  live_set(*s.thumb, thumb_rect(st, s.thumb->read().first[3], s.wide()));
  live_set(*s.color, thumb_color(st, s.wide()));
}

void scroll_bar_pointer(ScrollBarState& s, std::optional<kelp::el::Point> local) {
  const BarPointerPlace now = pointer_place_of(s, local);
  const bool entered = now.in_zone && !s.in_zone;
  const bool left = !now.in_zone && s.in_zone;
  const bool restyle = now.over_track != s.over_track;
  s.in_zone = now.in_zone;
  s.over_track = now.over_track;
  if (restyle) scroll_bar_restyle_thumb(s);
  if (s.phase != ScrollPhase::AutoHiding) return;
  if (entered) {
    live_set(*s.opacity, {1, 0, 0, 0});
    s.fade_deadline = kHeldVisible;
  } else if (left && !s.pressed) {
    scroll_bar_reveal(s, s.last_activity + s.style_or_fallback().idle_delay + 0.35);
  }
}

}  // namespace kelp_kit
