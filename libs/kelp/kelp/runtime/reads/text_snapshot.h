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
#include "kelp/paint/text_capture.h"

namespace kelp::runtime {

using kelp::paint::TextRect;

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

using kelp::paint::text_rect;
using kelp::paint::visible_text_part;

}  // namespace kelp::runtime
