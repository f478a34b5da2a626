/*
 * Builds the HitView through which hit testing reads a window: pointers to the paint record, modal
 * mask, stacks and kept rows, with callbacks that answer exit, retention, link and focus questions
 * when asked.
 */
#include "kelp/input/view.h"

#include "kelp/commit/flat_node.h"
#include "kelp/input/exit_mask.h"
#include "kelp/input/focusable.h"
#include "kelp/window_state/window_state.h"
#include "kelp/input/links/links.h"
#include "kelp/selection/rows/store.h"

namespace kelp::input {
namespace {

selection::rows::KeptStore* kept_rows(const window_state::WindowState& rt) {
  selection::rows::RowsState* rows = selection::rows::rows_of(rt);
  return rows ? &rows->kept : nullptr;
}

}  // namespace

// The callbacks hold `rt` by reference, so the view must not outlive it. `link_at` builds a second
// view only when it is called, so the function naming itself here does not recurse. Without a
// motion scene `retained` answers false for each id.
HitView hit_view(const window_state::WindowState& rt) {
  const kelp_motion::Scene* scene = rt.motion.get();
  const commit::FlatList& nodes = rt.nodes;
  return {.nodes = nodes,
          .painted = &rt.input.painted,
          .scale = rt.scale,
          .modal = rt.input.modal ? &*rt.input.modal : nullptr,
          // A node leaves with its leaving ancestor.
          .is_exiting = [&rt](std::uint32_t i) { return input::exit_mask::is_exiting(rt, i); },
          .retained = [scene](NodeId id) { return scene != nullptr && scene->slot_of(id).has_value(); },
          .link_at = [&rt](std::uint32_t i, Point p) { return input::links::link_at(hit_view(rt), i, p); },
          .is_focusable = [&rt](std::uint32_t i) { return input::is_focusable(rt, i); },
          .stacks = &rt.virtual_stacks,
          .kept_rows = kept_rows(rt),
          .handler_states = [&rt] { return rt.handler_states(); }};
}

}  // namespace kelp::input
