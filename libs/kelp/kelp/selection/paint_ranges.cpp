/*
 * Turns the window's selection into paint's per-node ranges by running selected_ranges over a hit
 * view taken at the call; without an anchor key the result is empty and no view is built.
 */
#include "kelp/selection/paint_ranges.h"

#include "kelp/input/view.h"
#include "kelp/runtime/runtime.h"
#include "kelp/selection/selectable.h"

namespace kelp::selection {

std::vector<paint::SelectedRange> frame_ranges(const runtime::Runtime& rt) {
  std::vector<paint::SelectedRange> out;
  if (!rt.selection.state.anchor_key) return out;
  const input::HitView v = input::hit_view(rt);
  for (const SelectedRange& r : selected_ranges({v, rt.selection.state})) {
    out.push_back({.node = r.node, .start = r.start, .end = r.end});
  }
  return out;
}

}  // namespace kelp::selection
