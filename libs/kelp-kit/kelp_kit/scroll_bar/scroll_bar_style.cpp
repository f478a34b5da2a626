/*
 * Turns a theme into bar constants, and those constants plus scroll metrics into rectangles and
 * colours. These functions keep no state, so the view and the handlers get equal results from
 * equal input.
 */
#include "kelp_kit/scroll_bar/scroll_bar_style.h"

#include <algorithm>

namespace kelp_kit {
namespace {

bool same_bar_spring(const kelp_motion::SpringSpec& a, const kelp_motion::SpringSpec& b) {
  return a.duration == b.duration && a.bounce == b.bounce;
}

}  // namespace

ScrollBarStyle ScrollBarStyle::of(const KitTheme& theme) {
  return {.rest = theme.colors.hairline, .hover = theme.colors.outline_strong};
}

float ScrollBarStyle::track_thickness() const {
  // The wider of the two: 14 against 2 x 2 + 10 = 14 by default.
  return std::max(track_width, 2 * cross_inset + slot_thickness());
}

float ScrollBarStyle::slot_thickness() const { return std::max(rest_thickness, hover_thickness); }

bool same_style(const ScrollBarStyle& a, const ScrollBarStyle& b) {
  // Covers every field of the style. A new field must be added here, or `adopt_bar_style` will
  // ignore a change in it.
  return a.idle_delay == b.idle_delay && same_bar_spring(a.appear, b.appear) && same_bar_spring(a.fade, b.fade) &&
         same_bar_spring(a.thumb, b.thumb) && a.track_width == b.track_width && a.cross_inset == b.cross_inset &&
         a.end_inset == b.end_inset && a.min_thumb == b.min_thumb && a.thumb_inset == b.thumb_inset &&
         a.leading_inset == b.leading_inset && a.edge_inset == b.edge_inset && a.rest == b.rest &&
         a.hover == b.hover && a.rest_thickness == b.rest_thickness && a.hover_thickness == b.hover_thickness;
}

BarGeometry bar_geometry(const ScrollBarStyle& st, const ScrollMetrics& m) {
  const float s = m.viewport_height, c = m.viewport_width, max = m.max_y;
  const float w = st.track_thickness();
  BarGeometry g;
  g.track_length = s - st.leading_inset - 2 * st.end_inset;
  g.shows = max > 0.5f && g.track_length >= st.min_thumb;
  const float lc = std::max(g.track_length, 0.0f);
  // With 200 points visible and 200 more to scroll, 196 x 200 / 400 = 98. For 10000 more the share
  // is 3.84, raised to 24. The outer limit keeps the thumb within its track.
  g.thumb_length = std::min(std::max(lc * s / std::max(s + max, 1.0f), st.min_thumb), lc);
  g.thumb_position = max > 0 ? std::clamp(m.offset_y / max, 0.0f, 1.0f) * (lc - g.thumb_length) : 0;
  // Leaves track and slot all zero, so a hidden bar has no size.
  if (!g.shows) return g;
  g.track = {c - st.edge_inset - w, st.end_inset + st.leading_inset, w, g.track_length};
  const float slot = st.slot_thickness();
  g.slot = {w - st.cross_inset - slot, g.thumb_position + st.thumb_inset, slot,
            std::max(g.thumb_length - 2 * st.thumb_inset, 0.0f)};
  return g;
}

Lanes thumb_rect(const ScrollBarStyle& st, float slot_height, bool wide) {
  const float t = wide ? st.hover_thickness : st.rest_thickness;
  return {st.slot_thickness() - t, 0, t, slot_height};
}

Lanes thumb_color(const ScrollBarStyle& st, bool wide) {
  const Color& c = wide ? st.hover : st.rest;
  return {c.r, c.g, c.b, c.a};
}

}  // namespace kelp_kit
