/*
 * Decides what observers hear of a pass. The two scroll functions compare a fresh answer with the
 * one stored in EdgeState and return a value only when it differs, so the caller has to keep that
 * state between passes. The other functions work from their arguments alone.
 */
#include "kelp/paint/pass/observers.h"

#include <algorithm>

namespace kelp::paint::pass {

bool is_visible(Rect r, const VisibleArea& area) {
  float vh = area.height;
  if (area.override_height) {
    // An override height of 0 or less leaves the window's height in force, yet the offset below
    // still applies.
    if (*area.override_height > 0) vh = *area.override_height;
    r.y -= area.override_offset;
  }
  const float vw = area.width;
  const float visible_w = std::min(r.x + r.width, vw) - std::max(r.x, 0.0f);
  const float visible_h = std::min(r.y + r.height, vh) - std::max(r.y, 0.0f);
  if (!(visible_w > 0 && visible_h > 0)) return false;
  // In a 100 by 100 window, a 10 by 10 rect at x 96 shows 4 * 10 = 40, less than the 50 needed.
  return visible_w * visible_h >= 0.5f * std::min(r.width * r.height, vw * vh);
}

std::optional<bool> scroll_end_event(EdgeState& state, double offset, double max_offset) {
  const bool at_end = offset >= max_offset - 1;
  // An empty state equals neither true nor false, so the first call reports.
  if (state.at_end == at_end) return std::nullopt;
  state.at_end = at_end;
  return at_end;
}

std::optional<bool> scroll_remaining_event(EdgeState& state, double offset, double max_offset,
                                           std::optional<double> second_limit, double threshold, float node_height) {
  const double effective = second_limit ? std::min(max_offset, *second_limit) : max_offset;
  const bool far = (effective - offset) > std::max(threshold, static_cast<double>(node_height));
  if (state.far == far) return std::nullopt;
  state.far = far;
  return far;
}

std::optional<double> wake_deadline(std::optional<double> stored, double deadline, double motion_time,
                                    float time_scale, double frame_time) {
  if (!(time_scale > 0)) return stored;
  // A deadline 1 second of motion ahead at scale 0.5 is 2 frame seconds away; one already past
  // gives `frame_time` itself.
  const double at = std::max(deadline - motion_time, 0.0) / static_cast<double>(time_scale) + frame_time;
  if (!stored || at < *stored) return at;
  return stored;
}

void pad_tags(std::vector<std::uint32_t>& tags, std::size_t instances) {
  if (tags.size() < instances) tags.resize(instances, 0);
}

}  // namespace kelp::paint::pass
