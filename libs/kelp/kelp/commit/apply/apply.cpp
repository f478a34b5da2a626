/*
 * Carries a prepared commit into the window's retained state. `apply` first writes the settings
 * back, tidies virtual rows and decides how instant the commit is and what is held. It then runs
 * the motion passes while the old and new lists both exist, filling one shared `ApplyPlan` as
 * reused spans and unseen nodes become known. Only after the exits have run is the old list
 * released and the new one installed. Buffers are moved out of `ApplyState` and given back at the
 * end, so their storage serves the next commit.
 */
#include "kelp/commit/apply/apply.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "kelp/commit/apply/focus.h"
#include "kelp/commit/apply/landing_hold.h"
#include "kelp/commit/apply/motion_mode.h"
#include "kelp/commit/apply/node_lookup.h"
#include "kelp/commit/apply/reused_spans.h"
#include "kelp/commit/apply/unseen.h"
#include "kelp/commit/apply/window_fit.h"
#include "base/fatal.h"
#include "kelp/runtime/runtime.h"
#include "kelp/runtime/timing/phase_timer.h"

namespace kelp::commit::apply {
namespace {

// Bit 9 of the state's cause word, value 512. It is set with OR, so causes already noted there
// stay.
constexpr std::uint16_t kInstantCause = 1u << 9;

// The motion store is told only when the reduced-motion setting changes, and only if the runtime
// has motion at all. The time scale is copied each time.
void write_back_settings(runtime::Runtime& rt, const Prepared& p) {
  if (p.reduced_motion != rt.reduced_motion) {
    rt.reduced_motion = p.reduced_motion;
    if (rt.motion) rt.motion->store.set_reduced_motion(p.reduced_motion);
  }
  rt.time_scale = p.time_scale;
}

// Ranges are given as positions in the new list. With frame timing off, the function returns
// before touching the ranges.
void interaction_reuse(runtime::Runtime& rt, const Flattened& flat) {
  if (!runtime::timing::thread_timing().frame_timing_on) return;
  rt.reused_ranges.clear();
  for (const SpliceRun& r : flat.runs) rt.reused_ranges.push_back({.first = r.new_start, .count = r.count});
}

IdMap index_of(const FlatList& nodes) {
  IdMap index;
  index.reserve(nodes.size());
  for (std::uint32_t i = 0; i < nodes.size(); ++i) index.emplace(nodes[i].id, i);
  return index;
}

// The old list leaves the retained state; nodes no reuse run claimed are
// released now, and the emptied list becomes the spare storage.
void release_old(Retained& retained, ApplyState& st, std::span<const SpliceRun> runs) {
  // Claims are positions in the old list, hence `old_start`. A run with `old_start` 2 and `count`
  // 2 claims old nodes 2 and 3, and the release passes over them because the new list carries them
  // on.
  std::vector<ClaimRange> claims;
  claims.reserve(runs.size());
  for (const SpliceRun& r : runs) claims.push_back({.start = r.old_start, .length = r.count, .claimed = true});
  st.spare = release_unclaimed(std::move(retained.list), claims, st.scratch.claims);
}

// Scroll states are looked up by node id, virtual stacks by key path. Both are tested against the
// retained maps, so this belongs after `install`; before it the maps still describe the old list.
void trim_tables(runtime::Runtime& rt, ApplyState& st, const Retained& retained) {
  std::erase_if(st.scroll_states, [&](const auto& e) { return !retained.id_map.contains(e.first); });
  std::erase_if(rt.virtual_stacks, [&](const auto& e) { return !retained.path_map.contains(e.first); });
}

}  // namespace

// Takes rows that left a virtual stack out of the scene, refreshes each stack's window keys, and
// passes quiet entry down the new tree. It reads the old list and its path map, so it must run
// before they are replaced.
void virtual_row_upkeep(runtime::Runtime& rt, const Retained& retained, FlatList& new_nodes,
                        std::vector<std::uint8_t>& marks, const std::set<std::string>& left_rows) {
  kelp_motion::Scene* scene = rt.motion.get();
  const auto drop = [&](NodeId id) {
    if (scene)
      if (const auto slot = scene->slot_of(id)) scene->remove(*slot);
  };
  if (!left_rows.empty()) {
    const FlatList& old_nodes = retained.list;
    marks.assign(old_nodes.size(), 0);
    for (std::size_t i = 0; i < old_nodes.size(); ++i) {
      const auto p = old_nodes[i].parent;
      // One forward pass finds whole subtrees because parents come before their children. If row 3
      // left, node 4 with parent 3 is marked through it, and node 5 with parent 4 through node 4.
      if (!left_rows.contains(old_nodes[i].key_path) && !(p && marks.at(*p) == 1)) continue;
      marks[i] = 1;
      drop(old_nodes[i].id);
    }
    // A row's path may still be mapped to an id that the walk over the old list did not meet. For
    // one already removed, `drop` finds no slot and does nothing.
    for (const std::string& k : left_rows)
      if (const auto it = retained.path_map.find(k); it != retained.path_map.end()) drop(it->second);
  }
  for (auto& [path, state] : rt.virtual_stacks) {
    const auto& keys = state.list.row_keys;
    // Checked before any iterator is formed, since one past the end of the keys would be
    // undefined. The range is half-open: start 3 and end 6 take keys 3, 4 and 5, and start equal
    // to end gives an empty set.
    if (!(state.list.start <= state.list.end && state.list.end <= keys.size()))
      base::fatal("range end index out of range for slice");
    state.window_keys = runtime::virtual_list::KeySet(keys.begin() + static_cast<std::ptrdiff_t>(state.list.start),
                                                      keys.begin() + static_cast<std::ptrdiff_t>(state.list.end));
  }
  for (FlatNode& n : new_nodes) {
    if (!n.parent) continue;
    const FlatNode& p = new_nodes.at(*n.parent);
    // A parent without a scene slot is itself just entering, so its child enters quietly too. Rows
    // dropped above count as entering for the same reason. The flag reaches grandchildren in this
    // one pass, as each parent is settled before its children; without a scene it always spreads.
    if (p.quiet_entry && !(scene && scene->slot_of(p.id))) n.quiet_entry = true;
  }
}

void apply(runtime::Runtime& rt, Retained& retained, ApplyState& st, Prepared prepared, const runtime::Tx& tx,
           MotionSteps& motion) {
  // --- set-up ---
  const auto timer = runtime::timing::PhaseTimer::start(runtime::timing::Phase::Apply);
  Flattened flat = std::move(prepared.flat);
  interaction_reuse(rt, flat);
  Scratch scratch = std::exchange(st.scratch, {});
  rt.caret_sync = prepared.caret;
  // Read before the settings are written back. The reused spans need to know whether this commit
  // changed the setting, and afterwards the old value is gone.
  const bool reduced_before = rt.reduced_motion;
  write_back_settings(rt, prepared);
  virtual_row_upkeep(rt, retained, flat.list, scratch.left_rows, prepared.left_rows);

  // Taken before the count goes up: the first apply sees 0 here and then becomes generation 1.
  const bool first = st.applies == 0;
  st.applies += 1;
  rt.commit_generation = st.applies;

  const bool secret_hidden = secret_hiding_marks(retained.list, flat.list, scratch.secret_marks);
  const MotionMode mode = motion_mode(first, tx.instant_flag, tx.reset, secret_hidden);
  // The cause bit accumulates across applies, while `instant_commit` below is set anew by each
  // one.
  if (mode.instant_cause) st.cause_word |= kInstantCause;
  st.instant_commit = mode.instant_commit;

  fit_to_content(st.fit, flat.list,
                 {.scale = rt.scale,
                  .window_width = rt.viewport[0],
                  .window_height = rt.viewport[1],
                  .first_apply = first,
                  .tx_instant = tx.instant_flag,
                  .tx_no_layout_motion = tx.no_layout_motion,
                  .reduced_motion = rt.reduced_motion});

  // An empty scene stands in when the runtime has no motion, so the steps below can take a
  // reference without a null check.
  static const kelp_motion::Scene no_scene;
  const kelp_motion::Scene& scene = rt.motion ? *rt.motion : no_scene;
  // Without a valid last paint the span is empty, which keeps stale visibility marks out of the
  // landing hold.
  const std::span<const std::uint8_t> visible = st.last_paint.valid ? std::span<const std::uint8_t>(st.last_paint.visible)
                                                                    : std::span<const std::uint8_t>();
  LandingHold hold = landing_hold(flat.list, retained.list, visible, scene,
                                        {.instant = mode.instant,
                                         .tx_no_layout_motion = tx.no_layout_motion,
                                         .tx_no_hold = tx.no_hold,
                                         .reduced_motion = rt.reduced_motion},
                                        std::move(scratch.hold_marks), st.held_ids);

  // --- pass 1 and the steps between the passes ---
  std::vector<ReusedSpan> spans = std::move(st.spans);
  const IdMap new_index = index_of(flat.list);
  // `unseen` and `spans` start empty because they are worked out between the passes. The follow
  // pass and the first loop clocks therefore run without them; the node pass and those after it
  // have both.
  ApplyPlan plan{.old_nodes = retained.list,
                 .new_nodes = flat.list,
                 .tx = tx,
                 .mode = mode,
                 .first_apply = first,
                 .secret_marks = scratch.secret_marks,
                 .hold = hold,
                 .unseen = {},
                 .spans = {}};
  motion.follow_pass(rt, st, plan);
  motion.loop_clocks_first(rt, st, plan);
  reused_spans({.reduced_motion_changed = reduced_before != rt.reduced_motion,
                .first_apply = first,
                .secret_hidden = secret_hidden,
                .tx_reset = tx.reset,
                .log_sink = rt.trace_attached},
               flat.runs,
               {.old_nodes = retained.list,
                .new_nodes = flat.list,
                .scene = scene,
                .same_placement = [&](const FlatNode& o, const FlatNode& n) { return scene_same_placement(scene, o, n); },
                .rows_replaced_parent = {},
                .settle_pending = st.settle_pending},
               spans);
  plan.spans = spans;
  // Uses the spans just found and compares the old index with the new one, so it has to run while
  // `retained` still describes the old list.
  unseen_marks({.old_nodes = retained.list,
                .new_nodes = flat.list,
                .paint = st.last_paint,
                .old_index = retained.id_map,
                .new_index = new_index,
                .spans = spans,
                .scroll_states = st.scroll_states,
                .window_width = rt.viewport[0],
                .window_height = rt.viewport[1]},
               scratch.unseen);
  plan.unseen = scratch.unseen;

  // --- pass 2 and after ---
  motion.node_pass(rt, st, plan);
  motion.flights(rt, st, plan);
  motion.scroll_states(rt, st, plan);
  motion.paint_tracks(rt, st, plan);
  motion.exits(rt, st, plan);

  // --- epilogue ---
  const std::vector<SpliceRun> runs = flat.runs;
  // The exits above are the last pass to run before the old list goes. Releasing it moves it out
  // of `retained`, which leaves the place free for `install`.
  release_old(retained, st, runs);
  scratch.hold_marks = std::move(hold.marks);
  // Emptied but handed back, so that the next apply reuses the allocation.
  spans.clear();
  st.spans = std::move(spans);
  st.scratch = std::move(scratch);
  install(retained, std::move(flat));
  trim_tables(rt, st, retained);
  // Runs after `install`, so focus is looked up among the new nodes.
  focus_return(retained.list, st.focus_returns, rt.focused_key);
  motion.loops(rt, st, plan);
  st.committed_scale = rt.scale;
  rt.frame_nodes.clear();
}

}  // namespace kelp::commit::apply
