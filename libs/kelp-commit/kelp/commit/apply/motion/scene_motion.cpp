/*
 * Runs the motion steps of an apply on state that outlives the commit: following stacks, word
 * schedules, flights and loop clocks. The steps depend on each other through members. The loop
 * clock step decides whether clocks run, which the node pass, exits and loops then read, and the
 * node pass leaves its matched elements for the flights step. Most steps do little or nothing
 * without a scene, but still reset or consume what belongs to this commit.
 */
#include "kelp/commit/apply/motion/scene_motion.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "kelp/commit/apply/motion/exits.h"
#include "kelp/commit/apply/motion/loops.h"
#include "kelp/commit/apply/motion/node_pass.h"
#include "kelp/commit/apply/motion/paint_tracks.h"
#include "kelp/commit/apply/motion/travel.h"
#include "kelp/commit/apply/node_holdings.h"
#include "kelp/commit/flat_node.h"
#include "kelp/commit/id_index.h"
#include "kelp/el/visual.h"

namespace kelp::commit::apply::motion {

void SceneMotion::follow_pass(const ApplyWindow& window, ApplyState& st, const ApplyPlan& plan) {
  // The invalidations a paint reads are those of the latest commit.
  if (window.scene) window.scene->clear_invalidations();
  const runtime::Tx& tx = plan.tx;
  // A spring of 0.4 gives a hint of 0.46; a commit without a spring gives 0.
  const float hint = tx.motion && tx.motion->spring ? 1.15f * tx.motion->spring->duration : 0.0f;
  std::vector<std::string> reveal_viewports;
  for (const runtime::scroll_requests::RevealRecord& r : st.pending_scroll.reveals) reveal_viewports.push_back(r.container);
  follow_stacks_on_commit(stacks_, followers_,
                          {.plan = plan,
                           .t = window.clock,
                           .window = window.viewport,
                           .reduced_motion = window.reduced_motion,
                           .scale = window.scale,
                           .duration_hint = hint,
                           .pending = &st.pending_scroll,
                           .scrolls = &st.scroll_states,
                           .paint = &st.last_paint,
                           .virtual_stacks = &window.virtual_stacks,
                           .reveal_viewports = reveal_viewports});
  // Stacks that left the tree and rows no stack holds any more are dropped.
  if (!stacks_.empty() || !words_.empty()) {
    // Built after the stacks were updated, and just when there is something to prune, as it walks
    // the whole new tree.
    IdTable<bool> live;
    live.reserve(plan.new_nodes.size());
    for (const FlatNode& n : plan.new_nodes) live.try_emplace(n.id, true);
    std::erase_if(stacks_, [&](const auto& e) { return !live.contains(e.first); });
    std::erase_if(words_, [&](const auto& e) { return !live.contains(e.first); });
  }
  // Must follow the pruning of the stacks: rows of a stack dropped above are then missing from the
  // set, and their followers and held targets go with them.
  std::unordered_set<NodeId> rows;
  for (const auto& [id, stack] : stacks_) rows.insert(stack.rows.begin(), stack.rows.end());
  std::erase_if(followers_, [&](const auto& e) { return !rows.contains(e.first); });
  std::erase_if(st.pending_scroll.held_targets, [&](const auto& e) { return !rows.contains(e.first); });
}

void SceneMotion::loop_clocks_first(const ApplyWindow& window, ApplyState&, const ApplyPlan& plan) {
  // Cleared ahead of the early returns, so that later steps cannot take the previous commit's
  // rates or flag for this one's.
  rates_.clear();
  clocks_ran_ = false;
  if (!window.scene) return;
  // Nothing in the apply sets a loop rate: the holdings mark every node with one.
  if (!any_rate_ && !visit_holding(plan.holdings, plan.new_nodes.size(), {Holding::loop_rate},
                                   [&](std::size_t i) { return plan.new_nodes[i].loop_rate != 1.0f; }))
    return;
  commit::motion::loop_clock::advance({plan.new_nodes, *window.scene, timed_texts_, window.loops},
                                       plan.new_nodes.size(), rates_, false);
  clocks_ran_ = true;
}

void SceneMotion::node_pass(const ApplyWindow& window, ApplyState&, const ApplyPlan& plan) {
  flights_.settle_left = false;
  if (!window.scene) return;
  // Under an instant commit, motions already heading for the new goal run on.
  window.scene->goal_guard = plan.mode.instant_commit;
  // The context lives for this pass and points into the members, so what the pass changes in
  // flights, words and stacks is kept for the next commit.
  PassContext cx{.window = window, .scene = *window.scene, .plan = plan};
  cx.settle = &flights_.settle;
  cx.flights = &flights_;
  // Worked out before the pass, so that nodes which have practically landed are known while the
  // nodes are visited.
  cx.landed = landed_flights(*window.scene, flights_.settle, flights_.landed, window.scale);
  cx.words = &words_;
  cx.last_word = &last_word_;
  cx.loop_clocks = clocks_ran_;
  cx.stacks = &stacks_;
  cx.followers = &followers_;
  motion::node_pass(cx);
  // The guard is meant for the node pass alone; left set, it would still be on for the later steps
  // that use the same scene.
  window.scene->goal_guard = false;
  matched_ = std::move(cx.matched);
}

void SceneMotion::flights(const ApplyWindow& window, ApplyState&, const ApplyPlan& plan) {
  // Taken and emptied even without a scene, because the entries hold indices into this commit's
  // nodes and would point at the wrong ones after the next.
  const std::vector<MatchedEntry> entries = std::exchange(matched_, {});
  // Landings the commit's handlers asked for join those queued before.
  for (const runtime::LandingRequest& l : plan.tx.landings) queue_landing(flights_, l.key_path, l.point);
  if (!window.scene) {
    flights_.painted_current = false;
    return;
  }
  const bool animates = !plan.mode.instant && !plan.tx.reset && !window.reduced_motion;
  const FlightInputs in{.entries = entries, .plan = plan, .animates = animates};
  flights_on_commit(*window.scene, flights_, in);
  land_texts(*window.scene, flights_, in);
  // The painted records described the list this commit replaces.
  flights_.painted_current = false;
  // Entries whose node has no slot any more go first; the flight data is then cut down to the
  // entries that remain.
  std::erase_if(flights_.settle, [&](const SettleEntry& e) { return !window.scene->slot_of(e.id); });
  flights_.flight_data().retain_listed(flights_.settle);
}

void SceneMotion::scroll_states(const ApplyWindow& window, ApplyState& st, const ApplyPlan& plan) {
  scroll_states_on_commit(st.scroll_states, scroll_sizes_, plan, window.viewport);
}

void SceneMotion::paint_tracks(const ApplyWindow& window, ApplyState&, const ApplyPlan& plan) {
  if (window.scene) carry_paint_tracks(*window.scene, plan);
}

void SceneMotion::exits(const ApplyWindow& window, ApplyState& st, const ApplyPlan& plan) {
  if (!window.scene) return;
  const LastPaint& paint = st.last_paint;
  // The visibility bytes are indexed by old node, so they are used just when the counts agree.
  // With 10 bytes for 12 old nodes, an empty span is passed instead.
  const bool known = paint.valid && paint.visible.size() == plan.old_nodes.size();
  exit_removed_nodes(
      *window.scene,
      {.old_nodes = plan.old_nodes,
       .new_nodes = plan.new_nodes,
       .tx = plan.tx,
       .instant = plan.mode.instant,
       .old_visible = known ? std::span<const std::uint8_t>(paint.visible) : std::span<const std::uint8_t>(),
       .text = window.text,
       .scale = window.scale,
       .in_flight =
           [&](NodeId id) {
             return std::ranges::any_of(flights_.settle, [&](const SettleEntry& e) { return e.id == id; });
           },
       .forget = window.forget_hover,
       .carried = plan.carried});
  // The ghosts join the loop clocks at their parent's rate.
  if (!clocks_ran_) return;
  // A second advance over the same rates, with the last argument now true; it has to come after
  // the exits, which create the ghosts.
  commit::motion::loop_clock::advance({plan.new_nodes, *window.scene, timed_texts_, window.loops},
                                       plan.new_nodes.size(), rates_, true);
  // Kept for the next commit's decision on whether to run the clocks.
  any_rate_ = std::ranges::any_of(rates_, [](float r) { return r != 1.0f; });
}

void SceneMotion::loops(const ApplyWindow& window, ApplyState&, const ApplyPlan& plan) {
  // The loops get the scene's store just when the clocks ran in this commit, else null. A reset or
  // reduced motion sets the hold.
  if (window.scene)
    loops_on_commit(window.loops, *window.scene, plan.new_nodes, window.anim_t,
                    clocks_ran_ ? &window.scene->store : nullptr, plan.holdings,
                    {.time_offset = window.loop_time_offset, .hold = plan.tx.reset || window.reduced_motion});
}

// True while the node has a stack, a follower or a word schedule here; the follow pass is what
// prunes these tables, so the answer is as recent as that pass.
bool SceneMotion::keeps_records(NodeId id) const {
  return stacks_.contains(id) || followers_.contains(id) || words_.contains(id);
}

}  // namespace kelp::commit::apply::motion
