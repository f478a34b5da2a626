/*
 * Picks one of two ways to find the selected ranges, by whether the window has row state, and
 * copies them into the painter's own type.
 */
#include "kelp/selection/paint_ranges.h"

#include "kelp/input/view.h"
#include "kelp/window_state/window_state.h"
#include "kelp/selection/rows/frame.h"
#include "kelp/selection/rows/ranges.h"
#include "kelp/selection/selectable.h"

namespace kelp::selection {

std::vector<paint::SelectedRange> frame_ranges(window_state::WindowState& rt) {
  std::vector<paint::SelectedRange> out;
  // Without an anchor there is no selection, so the hit view is not built.
  if (!rt.selection.state.anchor_key) return out;
  const input::HitView v = input::hit_view(rt);
  rows::RowsState* state = rows::rows_of(rt);
  // The stacks and kept rows let an end in an unbuilt row be resolved.
  const std::vector<SelectedRange> ranges =
      state ? rows::selected_ranges({.v = v, .stacks = rt.virtual_stacks, .states = rt.handler_states(), .kept = state->kept},
                                    rt.selection.state)
            : selected_ranges({v, rt.selection.state});
  for (const SelectedRange& r : ranges) {
    out.push_back({.node = r.node, .start = r.start, .end = r.end});
  }
  return out;
}

}  // namespace kelp::selection
