#pragma once
// Painted copies of text elements that handlers asked for, and the text origins
// they asked about: what `Runtime::snapshot_texts` leaves for paint and for the
// asking side.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kelp/commit/flat_list.h"
#include "kelp/el/handler_args.h"
#include "kelp/el/shape.h"
#include "kelp/draw/instance.h"

namespace kelp::runtime {

// Where a node's text sits: the box its layout takes and the origin its glyphs are
// placed from (the left edge of its aligned lines, its top inset). Window points.
struct TextRect {
  el::Rect rect;
  el::Point origin;
};

// One text element as it was painted when the snapshot was taken.
struct TextSnapshot {
  std::string key;   // the request's key
  std::string text;  // the text that travels with the snapshot
  el::Rect node_rect;  // the node's laid-out rectangle, points
  TextRect text_rect;
  el::Rect visible;  // the part of the text inside its clip and the window, points
  float scale = 1;   // device pixels per point
  // The glyphs inside the visible part, device pixels, clipped to it.
  std::vector<draw::Instance> glyphs;
  double taken_at = 0;  // the runtime's clock: its motion starts at rest from here
};

struct TextOriginAnswer {
  std::uint64_t reply = 0;
  el::Point origin;  // window points
};

// The text rectangle of a node with a text record and a text layout placed at `box`
// (points); `scale` is the device scale the layout was made at. None without them.
std::optional<TextRect> text_rect(const commit::FlatNode& node, const el::Rect& box, float scale);

// The part of `text` inside `clip` (device pixels) and the window, in points; none
// when it is empty on either axis or the text has no width.
std::optional<el::Rect> visible_text_part(const el::Rect& text, const draw::Vec4& clip, float scale,
                                          float window_width, float window_height);

}  // namespace kelp::runtime
