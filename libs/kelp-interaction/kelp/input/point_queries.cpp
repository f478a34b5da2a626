#include "kelp/input/point_queries.h"

#include <utility>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/input/exit_mask.h"
#include "kelp/input/hit.h"
#include "kelp/input/view.h"
#include "kelp/runtime/reads/elements.h"
#include "kelp/window_state/window_state.h"

namespace kelp::input {

void answer_point_queries(window_state::WindowState& rt, runtime::Tx& tx) {
  if (tx.point_queries.empty()) return;
  const window_state::PaintedInput& painted = rt.input.painted;
  const HitView view = hit_view(rt);
  const runtime::HitScene scene{
      .nodes = rt.nodes,
      .paint_order = painted.paint_order,
      .drawn = painted.visual,
      .paint = painted.drawn,
      .is_exiting = [&rt](std::uint32_t i) { return exit_mask::is_exiting(rt, i); },
      .node_contains = [&view](std::uint32_t i, float x, float y) { return hit::node_contains(view, i, {x, y}); },
  };
  // The replies may queue on `tx`, which may be the pending transaction
  // itself: what they queue is collected apart and appended after.
  std::vector<runtime::PointQuery> later;
  runtime::elements::resolve_point_queries(tx.point_queries, scene, rt.handler_states(), tx, later, rt.needs_commit);
  for (runtime::PointQuery& q : later) rt.pending_tx.point_queries.push_back(std::move(q));
}

}  // namespace kelp::input
