#include "kelp/commit/apply/motion/scroll_states.h"

#include "kelp/commit/apply/node_holdings.h"
#include "kelp/commit/flat_node.h"
#include "kelp/el/visual.h"

namespace kelp::commit::apply::motion {
namespace {

void stop_motion(ScrollState& s) {
  for (commit::scroll_requests::AxisScroll* axis : {&s.x, &s.y}) {
    axis->velocity.reset();
    axis->target.reset();
  }
  s.spring.reset();
  s.animating = false;
}

void back_to_start(ScrollState& s) {
  s.x.offset = 0;
  s.y.offset = 0;
  stop_motion(s);
}

}  // namespace

void scroll_states_on_commit(ScrollStates& states, ScrollWindowSizes& sizes, const ApplyPlan& plan,
                             std::array<float, 2> window) {
  const runtime::Tx& tx = plan.tx;
  // No pass before this one gives a new node a visual record: only the nodes the
  // holdings mark with one can be viewports.
  visit_holding(plan.holdings, plan.new_nodes.size(), {Holding::visual}, [&](std::size_t i) {
    const FlatNode& n = plan.new_nodes[i];
    if (!n.visual || !n.visual->scrolls()) return false;
    const bool sticks = n.visual->scroll_kind == el::ScrollKind::StickToEnd;
    const auto [it, created] = states.try_emplace(n.id);
    ScrollState& s = it->second;
    if (created) s.pinned = sticks;
    std::array<float, 2>& seen = sizes[n.id];
    if (i < plan.secret_marks.size() && plan.secret_marks[i] == 1) {
      back_to_start(s);
      seen = window;
    }
    // A reset makes a viewport that sticks to its end follow it again, with no
    // fling left to carry it away.
    if (tx.reset && sticks) {
      s.pinned = true;
      s.y.velocity.reset();
    }
    if (tx.instant_flag || tx.reset || seen != window) {
      stop_motion(s);
      seen = window;
    }
    // Asked to go to their ends, viewports that stick to them do so at their next
    // scroll step; an instant commit asks nothing of their motion.
    if (tx.end_request && sticks && !tx.instant_flag) s.end_requested = true;
    return false;
  });
  std::erase_if(sizes, [&](const auto& e) { return !states.contains(e.first); });
}

}  // namespace kelp::commit::apply::motion
