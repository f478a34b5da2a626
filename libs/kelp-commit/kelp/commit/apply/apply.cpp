#include "kelp/commit/apply/apply.h"

#include "kelp/commit/apply/apply_run.h"
#include "kelp/commit/flat_node.h"
#include "kelp/runtime/timing/phase_timer.h"

namespace kelp::commit::apply {

// The apply's steps, in order. The motion passes are the motion half's; each
// reads what the steps before it worked out.
void apply(const ApplyWindow& window, Retained& retained, ApplyState& state, Prepared prepared, const runtime::Tx& tx,
           MotionSteps& motion) {
  const auto timer = runtime::timing::PhaseTimer::start(runtime::timing::Phase::Apply);
  ApplyRun run = open_run(window, retained, state, tx);

  // Set-up.
  take_prepared(run, std::move(prepared));
  drop_reset_motion(run);
  virtual_row_upkeep(window, retained, run.flat.list, run.scratch.left_rows, run.left_rows, run.scratch.holdings);
  count_commit(run);
  decide_motion(run);
  fit_window_to_content(run);
  prepare_landing_hold(run);
  find_unseen_old_nodes(run);

  // Pass 1: following stacks; then the steps between the passes.
  motion.follow_pass(window, state, run.plan());
  motion.loop_clocks_first(window, state, run.plan());
  find_reused_spans(run);
  mark_unseen_nodes(run);

  // Pass 2: per-node motion outside the reused spans; then flights, scroll
  // states, paint tracks and the exits of removed nodes.
  motion.node_pass(window, state, run.plan());
  motion.flights(window, state, run.plan());
  motion.scroll_states(window, state, run.plan());
  motion.paint_tracks(window, state, run.plan());
  count_live_nodes(run);
  motion.exits(window, state, run.plan());

  // Epilogue.
  release_old_list(run);
  give_back_scratch(run);
  install_new_list(run);
  place_playground_content(run);
  summarize_list(run);
  trim_cache_layers(run);
  link_paint_order(run);
  state.last_paint.valid = false;  // it described the list just replaced
  trim_node_tables(run);
  trim_key_index(run, motion);
  motion.loops(window, state, run.installed_plan());
  close_run(run);
}

}  // namespace kelp::commit::apply
