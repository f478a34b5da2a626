#pragma once
// What the per-node motion pass shares between its steps for one apply.

#include <algorithm>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "kelp/commit/apply/motion/flights.h"
#include "kelp/commit/apply/motion/follow_stacks.h"
#include "kelp/commit/apply/motion/word_reveal.h"
#include "kelp/commit/apply/motion_steps.h"
#include "kelp/commit/apply/node_lookup.h"
#include "kelp/commit/flat_node.h"
#include "kelp_motion/scene/scene.h"

namespace kelp::commit::apply::motion {

struct PassContext {
  const ApplyWindow& window;
  kelp_motion::Scene& scene;
  const ApplyPlan& plan;
  NodeLookup lookup;
  // One byte per new node once the first node entered the scene this pass.
  std::vector<std::uint8_t> entered_now;
  // One byte per new node once the first node's placement shifted; from then
  // on no node of the pass is skipped as unchanged.
  std::vector<std::uint8_t> row_shift;
  // The elements with a matched id, in tree order, for the flights after the pass.
  std::vector<MatchedEntry> matched;
  // The nodes in flight (kept by the flights), and those among them that
  // have practically landed.
  std::vector<SettleEntry>* settle = nullptr;
  std::unordered_set<NodeId> landed;
  // The window's flights, with the landings in flight.
  FlightState* flights = nullptr;
  // The window's word schedules and its last scheduled word start; none
  // where the window does not reveal words.
  WordSchedules* words = nullptr;
  double* last_word = nullptr;
  bool loop_clocks = false;  // the loop clocks ran for this commit
  // The following stacks and their rows' extents, for pushes of their content.
  FollowStacks* stacks = nullptr;
  RowFollowers* followers = nullptr;
  // How far the first child of each node moved this commit, once one did.
  std::vector<float> parent_delta;

  void mark_entered(std::uint32_t i) {
    if (entered_now.empty()) entered_now.assign(plan.new_nodes.size(), 0);
    entered_now.at(i) = 1;
  }
  bool entered(std::uint32_t i) const { return !entered_now.empty() && entered_now.at(i) == 1; }
  void mark_shift(std::uint32_t i) {
    if (row_shift.empty()) row_shift.assign(plan.new_nodes.size(), 0);
    row_shift.at(i) = 1;
  }
  void set_parent_delta(std::uint32_t i, float d) {
    if (parent_delta.empty()) parent_delta.assign(plan.new_nodes.size(), 0.0f);
    parent_delta.at(i) = d;
  }
  float delta_of(std::uint32_t i) const { return parent_delta.empty() ? 0.0f : parent_delta.at(i); }
  bool shifted(std::uint32_t i) const { return !row_shift.empty() && row_shift.at(i) == 1; }
  bool in_flight(NodeId id) const {
    return settle && std::ranges::any_of(*settle, [&](const SettleEntry& e) { return e.id == id; });
  }
  bool unseen(std::uint32_t i) const { return !plan.unseen.empty() && plan.unseen[i] == 1; }
  bool held(std::uint32_t i) const { return !plan.hold.marks.empty() && plan.hold.marks.at(i) == 1; }
};

}  // namespace kelp::commit::apply::motion
