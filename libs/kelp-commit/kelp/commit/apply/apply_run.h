#pragma once
// The working values of one apply, shared by its steps, and the steps that
// need no motion. `apply` (apply.cpp) calls them in order.

#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "kelp/commit/apply/apply.h"
#include "kelp/commit/apply/apply_state.h"
#include "kelp/commit/apply/apply_window.h"
#include "kelp/commit/apply/landing_hold.h"
#include "kelp/commit/apply/motion_mode.h"
#include "kelp/commit/apply/motion_steps.h"
#include "kelp/commit/apply/reused_spans.h"
#include "kelp/commit/retained.h"
#include "kelp/runtime/timing/phase_timer.h"
#include "kelp/runtime/virtual/stack_state.h"

namespace kelp::commit::apply {

struct ApplyRun {
  const ApplyWindow& window;
  Retained& retained;  // the old list until the install, then the new one
  ApplyState& st;
  const runtime::Tx& tx;
  const kelp_motion::Scene& scene;
  Flattened flat;  // the new list
  std::set<std::string> left_rows;
  Scratch scratch;
  bool reduced_before = false;
  bool first = false;
  bool secret_hidden = false;
  bool reuse_allowed = false;
  MotionMode mode;
  LandingHold hold;
  std::vector<ReusedSpan> spans;
  bool new_index_filled = false;  // scratch.new_index holds the new list
  // Every old node is in the new list: nothing leaves.
  bool old_covered = true;
  // The new list began with the old list's ids, index for index, when the set-up
  // looked (before the exits add their ghosts); `old_count` is the old list's length.
  bool old_ids_in_place = false;
  std::size_t old_count = 0;
  std::unordered_set<NodeId> unseen_old;  // old nodes the last paint did not show
  FlatList no_old;  // what the passes after the install see as the old list
  runtime::ChromeSettings chrome;  // what the commit asks of the window chrome
  std::size_t live_count = 0;      // nodes of the new list before the exit ghosts

  // What the motion passes read.
  ApplyPlan plan() {
    return {.old_nodes = retained.list,
            .new_nodes = flat.list,
            .tx = tx,
            .mode = mode,
            .first_apply = first,
            .secret_marks = scratch.secret_marks,
            .hold = hold,
            .unseen = scratch.unseen,
            .spans = spans,
            .carried = flat.runs,
            .reuse_allowed = reuse_allowed,
            .unseen_old = unseen_old,
            .old_covered = old_covered,
            .layout = &retained.store,
            .holdings = scratch.holdings};
  }
  // After the install: the installed list is the new one and nothing is old.
  ApplyPlan installed_plan() {
    return {.old_nodes = no_old,
            .new_nodes = retained.list,
            .tx = tx,
            .mode = mode,
            .first_apply = first,
            .hold = hold,
            .holdings = st.scratch.holdings};
  }
};

ApplyRun open_run(const ApplyWindow& window, Retained& retained, ApplyState& st, const runtime::Tx& tx);

// Whether some virtual stack's rows were replaced: its rows coming into view
// enter afresh, which needs the old nodes the last paint did not show.
bool rows_replaced(const runtime::virtual_list::VirtualStacks& stacks);

// Set-up.
void take_prepared(ApplyRun& run, Prepared prepared);
void count_commit(ApplyRun& run);
void decide_motion(ApplyRun& run);
void fit_window_to_content(ApplyRun& run);
void prepare_landing_hold(ApplyRun& run);
// Old nodes under the motion reset keys, with their subtrees, lose their motion.
void drop_reset_motion(ApplyRun& run);
void find_unseen_old_nodes(ApplyRun& run);
// Between the passes.
void find_reused_spans(ApplyRun& run);
void mark_unseen_nodes(ApplyRun& run);
// Epilogue.
void release_old_list(ApplyRun& run);
void give_back_scratch(ApplyRun& run);
void install_new_list(ApplyRun& run);
void trim_node_tables(ApplyRun& run);
// Key paths of nodes gone from the list forget their ids, unless a record
// still kept under the id may meet the node again.
void trim_key_index(ApplyRun& run, const MotionSteps& motion);
// Flags over the installed list that spare the frame work no node needs.
void summarize_list(ApplyRun& run);
// The paint pass's retained layers follow the installed list.
void trim_cache_layers(ApplyRun& run);
// The installed list's paint order, worked out only when something reorders it; the
// paint of the list reads it as it stands.
void link_paint_order(ApplyRun& run);
// The new list's own nodes, counted before the exits add their ghosts.
void count_live_nodes(ApplyRun& run);
// Where a live playground's content starts in the installed list.
void place_playground_content(ApplyRun& run);
void close_run(ApplyRun& run);

}  // namespace kelp::commit::apply
