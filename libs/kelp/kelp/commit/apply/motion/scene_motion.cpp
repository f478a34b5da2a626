/*
 * Runs two steps of the apply, the per-node pass and the exits of removed nodes, on the runtime's
 * scene; without a scene both do nothing.
 */
#include "kelp/commit/apply/motion/scene_motion.h"

#include "kelp/commit/apply/motion/exits.h"
#include "kelp/commit/apply/motion/node_pass.h"
#include "kelp/runtime/runtime.h"

namespace kelp::commit::apply::motion {

void SceneMotion::node_pass(runtime::Runtime& rt, ApplyState&, const ApplyPlan& plan) {
  if (!rt.motion) return;
  PassContext cx{.rt = rt, .scene = *rt.motion, .plan = plan};
  motion::node_pass(cx);
}

void SceneMotion::exits(runtime::Runtime& rt, ApplyState& st, const ApplyPlan& plan) {
  if (!rt.motion) return;
  const LastPaint& paint = st.last_paint;
  // Flags pair with old nodes by index, so a count mismatch discards them all: for four old nodes,
  // {1, 1, 0, 1} marks the third unseen, while three flags give an empty span.
  const bool known = paint.valid && paint.visible.size() == plan.old_nodes.size();
  exit_removed_nodes(*rt.motion, {.old_nodes = plan.old_nodes,
                                  .new_nodes = plan.new_nodes,
                                  .tx = plan.tx,
                                  .instant = plan.mode.instant,
                                  .old_visible = known ? std::span<const std::uint8_t>(paint.visible)
                                                       : std::span<const std::uint8_t>()});
}

}  // namespace kelp::commit::apply::motion
