#pragma once
// The motion half of the apply: the per-node pass (presence, layout travel,
// property and colour motions), scroll states, paint tracks carried across
// the commit, the exits of removed nodes and the looping motions. The
// following stacks, loop clocks and flights keep the base class's behaviour.
#include "kelp/commit/apply/motion/scroll_states.h"
#include "kelp/commit/apply/motion_steps.h"

namespace kelp::commit::apply::motion {

class SceneMotion : public MotionSteps {
 public:
  void node_pass(runtime::Runtime& rt, ApplyState& st, const ApplyPlan& plan) override;
  void scroll_states(runtime::Runtime& rt, ApplyState& st, const ApplyPlan& plan) override;
  void paint_tracks(runtime::Runtime& rt, ApplyState& st, const ApplyPlan& plan) override;
  void exits(runtime::Runtime& rt, ApplyState& st, const ApplyPlan& plan) override;
  void loops(runtime::Runtime& rt, ApplyState& st, const ApplyPlan& plan) override;

 private:
  ScrollWindowSizes scroll_sizes_;
};

}  // namespace kelp::commit::apply::motion
