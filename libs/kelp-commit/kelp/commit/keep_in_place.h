#pragma once
// Requests that keep an element at the place where it was last drawn inside its
// vertical scroll container while the tree around it changes. Just before a commit the
// keys of the frame's keep-in-place list (anchors of anchoring containers first) are
// captured against the last paint; after the commit a target that lives in a virtual
// row that is not built is placed through its row; a target that is built is moved
// back to its place by the paint, every frame, until the request is cleared or dropped.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kelp/commit/flat_list.h"
#include "kelp/commit/scroll_requests.h"
#include "kelp/el/visual.h"
#include "kelp/runtime/scroll_requests_pending.h"

namespace kelp::commit::keep_in_place {

using runtime::scroll_requests::PendingScroll;
using runtime::scroll_requests::ScrollRequest;

// The geometry of the last paint, usable only when each table covers every flat node.
struct DrawnGeometry {
  bool current = false;             // the tables describe the current flat nodes
  std::span<const el::Rect> rects;  // drawn rectangles, window points
  std::span<const float> scales;    // drawn scales
  std::span<const float> shifts;    // sticky shifts, down is positive
  bool sticky_tracking = false;     // something sticks, or a request keeps a stuck header
};

// The sticky placement of a node: a pending request that keeps it stuck gives its
// captured offset as a top inset; else its own spec, when it sticks at all.
struct StickyPlacement {
  float inset = 0;
  el::StickyEdge edge = el::StickyEdge::Top;
  std::uint8_t flag = 0;
};
std::optional<StickyPlacement> spec_of(const FlatNode& node, std::span<const ScrollRequest> pending);

struct CaptureInputs {
  std::span<const FlatNode> nodes;
  DrawnGeometry drawn;
  std::function<bool(std::uint32_t)> is_exiting;
  std::function<bool(std::string_view)> is_virtual_stack;  // by key path
};

// The keys become pending requests, in order; a request for a container replaces the
// pending requests and reveals there. Without a current paint the keys are dropped.
void capture(const CaptureInputs& in, std::vector<std::string> keys, PendingScroll& pending);

// After the commit that follows a capture: targets in rows that are not built are
// placed through their rows, committing again while virtual stacks then need rows
// (at most four times); targets that are built only hold a growing stack's pin off.
// The requests stay pending.
void process_requests(scroll_requests::ScrollPort& port, std::vector<ScrollRequest>& pending);

}  // namespace kelp::commit::keep_in_place
