#pragma once
// Pending requests to keep an element at its place below the top of its scroll
// container, corrected against the rectangles a build has just drawn. A container
// moved here is drawn again in the same frame, so the frame shows the element where it
// was kept instead of one frame later.

#include <cstdint>
#include <span>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/view_cx.h"
#include "kelp/paint/build/anchor_step.h"
#include "kelp/paint/build/paint_state.h"
#include "kelp/runtime/scroll_requests_pending.h"

namespace kelp::paint::pass {

using runtime::scroll_requests::ScrollRequest;

// What one build drew, beside the committed nodes.
struct DrawnTree {
  std::span<const commit::FlatNode> nodes;
  std::span<const build::DrawnRect> drawn;   // parallel to `nodes`
  std::span<const build::PaintState> states;  // parallel to `nodes`, or empty: no zoom
  std::span<const std::uint8_t> exiting;      // parallel to `nodes`, or empty: none leaves
};

// The most builds a paint runs: the first, then rebuilds while requests still move offsets.
inline constexpr int kMaxBuilds = 4;

// Moves each request's container by how far its target is drawn from its place (less
// than 1/64 of a point is no move); true when some offset changed. A moved container
// stops its own motion; one that sticks to its end is pinned again when the move went
// down and landed at its end, and lets go of its end otherwise.
bool correct_requests(const DrawnTree& tree, std::span<const ScrollRequest> pending, commit::ScrollStates& states);

// Whether a request stays pending after the paint: one whose target is not built waits
// for it; one whose target has no vertical container above it is dropped; in a
// container pinned to its end a target drawn more than half a point below its place
// lets the end take over.
bool keep_request(const DrawnTree& tree, const commit::ScrollStates& states, const ScrollRequest& request);

}  // namespace kelp::paint::pass
