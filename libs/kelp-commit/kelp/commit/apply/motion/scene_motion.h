#pragma once
// The motion half of the apply: following stacks, the per-node pass
// (presence, layout travel, property and colour motions), matched-element
// flights, scroll states, paint tracks carried across the commit, the exits
// of removed nodes, the loop clocks and the looping motions.
#include "kelp/commit/apply/motion/flights.h"
#include "kelp/commit/apply/motion/follow_stacks.h"
#include "kelp/commit/apply/motion/scroll_states.h"
#include "kelp/commit/apply/motion/word_reveal.h"
#include "kelp/commit/apply/motion_steps.h"
#include "kelp/commit/motion/loop_clock.h"

namespace kelp::commit::apply::motion {

class SceneMotion : public MotionSteps {
 public:
  void follow_pass(const ApplyWindow& window, ApplyState& st, const ApplyPlan& plan) override;
  void loop_clocks_first(const ApplyWindow& window, ApplyState& st, const ApplyPlan& plan) override;
  void node_pass(const ApplyWindow& window, ApplyState& st, const ApplyPlan& plan) override;
  void flights(const ApplyWindow& window, ApplyState& st, const ApplyPlan& plan) override;
  void scroll_states(const ApplyWindow& window, ApplyState& st, const ApplyPlan& plan) override;
  void paint_tracks(const ApplyWindow& window, ApplyState& st, const ApplyPlan& plan) override;
  void exits(const ApplyWindow& window, ApplyState& st, const ApplyPlan& plan) override;
  void loops(const ApplyWindow& window, ApplyState& st, const ApplyPlan& plan) override;
  bool keeps_records(NodeId id) const override;

  FlightState& flight_state() { return flights_; }
  const FlightState& flight_state() const { return flights_; }
  const FollowStacks& follow_stacks() const { return stacks_; }
  const RowFollowers& row_followers() const { return followers_; }
  // The per-frame follower steps move the rows between commits.
  FollowStacks& follow_stacks() { return stacks_; }
  RowFollowers& row_followers() { return followers_; }
  const WordSchedules& word_schedules() const { return words_; }
  // The paint fades the words in and clears the marks whose words have all shown.
  WordSchedules& word_schedules() { return words_; }

 private:
  ScrollWindowSizes scroll_sizes_;
  std::vector<MatchedEntry> matched_;  // from the node pass to the flights
  FlightState flights_;
  FollowStacks stacks_;
  // Effective loop rates per node of this commit, when the loop clocks ran.
  std::vector<float> rates_;
  bool clocks_ran_ = false;
  bool any_rate_ = false;  // some effective rate differed from 1 at the last pass
  commit::motion::TimedTexts timed_texts_;
  RowFollowers followers_;
  WordSchedules words_;
  double last_word_ = 0;  // the window's last scheduled word start
};

}  // namespace kelp::commit::apply::motion
