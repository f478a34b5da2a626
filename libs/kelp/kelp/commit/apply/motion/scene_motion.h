#pragma once
// The motion half of the apply: the per-node pass (presence, layout travel,
// property and colour motions), matched-element flights, scroll states, paint
// tracks carried across the commit, the exits of removed nodes and the
// looping motions. The following stacks and loop clocks keep the base
// class's behaviour.
#include "kelp/commit/apply/motion/flights.h"
#include "kelp/commit/apply/motion/scroll_states.h"
#include "kelp/commit/apply/motion_steps.h"

namespace kelp::commit::apply::motion {

class SceneMotion : public MotionSteps {
 public:
  void node_pass(runtime::Runtime& rt, ApplyState& st, const ApplyPlan& plan) override;
  void flights(runtime::Runtime& rt, ApplyState& st, const ApplyPlan& plan) override;
  void scroll_states(runtime::Runtime& rt, ApplyState& st, const ApplyPlan& plan) override;
  void paint_tracks(runtime::Runtime& rt, ApplyState& st, const ApplyPlan& plan) override;
  void exits(runtime::Runtime& rt, ApplyState& st, const ApplyPlan& plan) override;
  void loops(runtime::Runtime& rt, ApplyState& st, const ApplyPlan& plan) override;

  FlightState& flight_state() { return flights_; }

 private:
  ScrollWindowSizes scroll_sizes_;
  std::vector<MatchedEntry> matched_;  // from the node pass to the flights
  FlightState flights_;
};

}  // namespace kelp::commit::apply::motion
