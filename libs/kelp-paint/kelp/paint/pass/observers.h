#pragma once
// The paint pass's rules for what observers are told: visibility, scroll edges, the
// motion deadline and the tag table.

#include <cstdint>
#include <optional>
#include <vector>

#include "kelp/el/handler_args.h"

namespace kelp::paint::pass {

using el::Rect;

struct VisibleArea {
  float width = 0;
  float height = 0;
  // The runtime's visible-area override: a positive height replaces the window's, and
  // rectangles move up by the vertical offset.
  std::optional<float> override_height;
  float override_offset = 0;
};

// Visible when both visible spans are positive and the visible part covers at least half
// of the smaller of the node's and the viewport's areas.
bool is_visible(Rect rect, const VisibleArea& area);

// The last reported edges; empty until the first report.
struct EdgeState {
  std::optional<bool> at_end;
  std::optional<bool> far;
};

// Scroll end: at_end = offset >= max - 1; reported when it differs from the last report.
std::optional<bool> scroll_end_event(EdgeState& state, double offset, double max_offset);
// Scroll remaining: far = (effective max - offset) > max(threshold, node height).
std::optional<bool> scroll_remaining_event(EdgeState& state, double offset, double max_offset,
                                           std::optional<double> second_limit, double threshold, float node_height);

// The frame-clock time of a motion deadline, when it is earlier than the stored one.
std::optional<double> wake_deadline(std::optional<double> stored, double deadline, double motion_time,
                                    float time_scale, double frame_time);

// Zero tag words up to the stream's length.
void pad_tags(std::vector<std::uint32_t>& tags, std::size_t instances);

}  // namespace kelp::paint::pass
