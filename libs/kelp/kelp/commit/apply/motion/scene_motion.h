#pragma once
// The motion half of the apply as far as the window's scene goes: the
// per-node pass (presence and layout travel) and the exits of removed nodes.
// The other passes keep the base class's behaviour.

#include "kelp/commit/apply/motion_steps.h"

namespace kelp::commit::apply::motion {

class SceneMotion : public MotionSteps {
 public:
  void node_pass(runtime::Runtime& rt, ApplyState& st, const ApplyPlan& plan) override;
  void exits(runtime::Runtime& rt, ApplyState& st, const ApplyPlan& plan) override;
};

}  // namespace kelp::commit::apply::motion
