#include "kelp/commit/apply/apply_run.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "base/fatal.h"
#include "kelp/commit/apply/list_summary.h"
#include "kelp/commit/apply/node_holdings.h"
#include "kelp/commit/apply/node_lookup.h"
#include "kelp/commit/apply/playground_slot.h"
#include "kelp/commit/apply/quiet_entry.h"
#include "kelp/commit/apply/unseen.h"
#include "kelp/commit/apply/window_chrome.h"
#include "kelp/commit/apply/window_fit.h"
#include "kelp/commit/flat_node.h"
#include "kelp/commit/index/told_marks.h"
#include "kelp/commit/motion/tracks.h"
#include "kelp/el/el.h"
#include "kelp/el/visual.h"
#include "kelp/text/layout.h"

namespace kelp::commit::apply {
namespace {

constexpr std::uint16_t kInstantCause = 1u << 9;

const kelp_motion::Scene& scene_of(const ApplyWindow& window) {
  static const kelp_motion::Scene no_scene;
  return window.scene ? *window.scene : no_scene;
}

// The new list's id index, filled once per commit in the apply's kept storage.
const IdMap& new_list_index(ApplyRun& run) {
  IdMap& index = run.scratch.new_index;
  if (run.new_index_filled) return index;
  index.clear();
  index.reserve(run.flat.list.size());
  for (std::uint32_t i = 0; i < run.flat.list.size(); ++i) index.emplace(run.flat.list[i].id, i);
  run.new_index_filled = true;
  return index;
}

}  // namespace

void drop_motion_of(const ApplyWindow& window, const Retained& retained, std::vector<std::uint8_t>& marks,
                    const std::set<std::string>& keys) {
  if (keys.empty()) return;
  kelp_motion::Scene* scene = window.scene;
  const auto drop = [&](NodeId id) {
    if (scene)
      if (const auto slot = scene->slot_of(id)) scene->remove(*slot);
  };
  const FlatList& old_nodes = retained.list;
  marks.assign(old_nodes.size(), 0);
  for (std::size_t i = 0; i < old_nodes.size(); ++i) {
    const auto p = old_nodes[i].parent;
    if (!keys.contains(old_nodes[i].key_path) && !(p && marks.at(*p) == 1)) continue;
    marks[i] = 1;
    drop(old_nodes[i].id);
  }
  // Also the node last known under a key, when it is not in the old list.
  for (const std::string& k : keys)
    if (const auto it = retained.path_map.find(k); it != retained.path_map.end()) drop(it->second);
}

void virtual_row_upkeep(const ApplyWindow& window, const Retained& retained, FlatList& new_nodes,
                        std::vector<std::uint8_t>& marks, const std::set<std::string>& left_rows,
                        std::span<const std::uint8_t> holdings) {
  kelp_motion::Scene* scene = window.scene;
  drop_motion_of(window, retained, marks, left_rows);
  for (auto& [path, state] : window.virtual_stacks) {
    const auto& keys = state.list.row_keys;
    if (!(state.list.start <= state.list.end && state.list.end <= keys.size()))
      base::fatal("range end index out of range for slice");
    state.window_keys = runtime::virtual_list::KeySet(keys.begin() + static_cast<std::ptrdiff_t>(state.list.start),
                                                      keys.begin() + static_cast<std::ptrdiff_t>(state.list.end));
  }
  // The quiet marks were noted as the apply took the list; the hand-down below is
  // the first step that adds any.
  pass_quiet_entry_down(new_nodes, scene, first_quiet(new_nodes, holdings));
}

bool rows_replaced(const runtime::virtual_list::VirtualStacks& stacks) {
  return std::ranges::any_of(stacks,
                             [](const auto& e) { return e.second.list.keys_changed && !e.second.list.rows_survive; });
}

ApplyRun open_run(const ApplyWindow& window, Retained& retained, ApplyState& st, const runtime::Tx& tx) {
  return ApplyRun{.window = window, .retained = retained, .st = st, .tx = tx, .scene = scene_of(window)};
}

// The prepared commit is taken over; the window settings the view step may
// have changed are written back.
void take_prepared(ApplyRun& run, Prepared prepared) {
  const ApplyWindow& window = run.window;
  run.flat = std::move(prepared.flat);
  run.left_rows = std::move(prepared.left_rows);
  run.chrome = prepared.chrome;
  if (runtime::timing::thread_timing().frame_timing_on) {
    window.reused_ranges.clear();
    for (const SpliceRun& r : run.flat.runs) window.reused_ranges.push_back({.first = r.new_start, .count = r.count});
  }
  run.scratch = std::exchange(run.st.scratch, {});
  note_holdings(run.flat.list, run.scratch.holdings);
  window.caret_sync = prepared.caret;
  run.reduced_before = window.reduced_motion;
  if (prepared.reduced_motion != window.reduced_motion) {
    window.reduced_motion = prepared.reduced_motion;
    if (window.scene) window.scene->store.set_reduced_motion(prepared.reduced_motion);
  }
  window.time_scale = prepared.time_scale;
}

void count_commit(ApplyRun& run) {
  run.first = run.st.applies == 0;
  run.st.applies += 1;
  run.window.commit_generation = run.st.applies;
}

void decide_motion(ApplyRun& run) {
  run.secret_hidden = secret_hiding_marks(run.retained.list, run.flat.list, run.flat.runs, run.scratch.secret_marks);
  run.mode = motion_mode(run.first, run.tx.instant_flag, run.tx.reset, run.secret_hidden);
  if (run.mode.instant_cause) run.st.cause_word |= kInstantCause;
  run.st.instant_commit = run.mode.instant_commit;
}

// The transaction's own spring for the motions it starts, when it gives one.
std::optional<ResizeSpring> tx_spring(const runtime::Tx& tx) {
  if (!tx.motion || !tx.motion->spring) return std::nullopt;
  return ResizeSpring{tx.motion->spring->duration, tx.motion->spring->bounce};
}

void fit_window_to_content(ApplyRun& run) {
  const ApplyWindow& window = run.window;
  fit_to_content(run.st.fit, run.flat.list,
                 {.scale = window.scale,
                  .window_width = window.viewport[0],
                  .window_height = window.viewport[1],
                  .first_apply = run.first,
                  .tx_instant = run.tx.instant_flag,
                  .tx_no_layout_motion = run.tx.no_layout_motion,
                  .tx_spring = tx_spring(run.tx),
                  .reduced_motion = window.reduced_motion});
}

void prepare_landing_hold(ApplyRun& run) {
  // No set-up step before this one changes a node's paint properties: the holdings
  // noted as the apply took the list still tell which nodes are decorated.
  const LastPaint& paint = run.st.last_paint;
  const std::span<const std::uint8_t> visible =
      paint.valid ? std::span<const std::uint8_t>(paint.visible) : std::span<const std::uint8_t>();
  run.hold = landing_hold(run.flat.list, run.retained.list, visible, run.scene,
                          {.instant = run.mode.instant,
                           .tx_no_layout_motion = run.tx.no_layout_motion,
                           .tx_no_hold = run.tx.no_hold,
                           .reduced_motion = run.window.reduced_motion},
                          std::move(run.scratch.hold_marks), run.st.held_ids, run.scratch.holdings);
}

void drop_reset_motion(ApplyRun& run) {
  drop_motion_of(run.window, run.retained, run.scratch.left_rows, run.st.motion_reset_keys);
}

void find_unseen_old_nodes(ApplyRun& run) {
  run.old_count = run.retained.list.size();
  run.old_ids_in_place = old_ids_in_place(run.retained.list, run.flat.list, run.flat.runs);
  run.old_covered = run.old_ids_in_place || old_nodes_covered(run.retained.list, new_list_index(run));
  if (run.old_covered && !rows_replaced(run.window.virtual_stacks)) {
    run.unseen_old.clear();
    return;
  }
  run.unseen_old.clear();
  const std::vector<std::uint8_t> unseen = motion::MotionTracks::sync(run.st.last_paint, run.retained.list);
  for (std::size_t j = 0; j < unseen.size(); ++j) {
    if (unseen[j] != 0) run.unseen_old.insert(run.retained.list[j].id);
  }
}

void find_reused_spans(ApplyRun& run) {
  run.spans = std::move(run.st.spans);
  const kelp_motion::Scene& scene = run.scene;
  const ReuseGate gate{.reduced_motion_changed = run.reduced_before != run.window.reduced_motion,
                       .first_apply = run.first,
                       .secret_hidden = run.secret_hidden,
                       .tx_reset = run.tx.reset,
                       .log_sink = run.window.trace_attached};
  run.reuse_allowed = gate.allowed();
  reused_spans(gate, run.flat.runs,
               {.old_nodes = run.retained.list,
                .new_nodes = run.flat.list,
                .scene = scene,
                .rows_replaced_parent = {},
                .settle_pending = run.st.settle_pending},
               run.spans);
}

void mark_unseen_nodes(ApplyRun& run) {
  run.scratch.unseen.clear();
  // Without a paint of the old list there is nothing to compare: no index.
  const LastPaint& paint = run.st.last_paint;
  if (!paint.valid || paint.visible.size() != run.retained.list.size() || run.retained.list.empty()) return;
  unseen_marks({.old_nodes = run.retained.list,
                .new_nodes = run.flat.list,
                .paint = run.st.last_paint,
                .old_index = run.retained.id_map,
                .new_index = [&run]() -> const IdMap& { return new_list_index(run); },
                .spans = run.spans,
                .scroll_states = run.st.scroll_states,
                .window_width = run.window.viewport[0],
                .window_height = run.window.viewport[1]},
               run.scratch.unseen);
}

// The old list's nodes are released here, once; the emptied list is kept as
// spare storage for the next commit.
void release_old_list(ApplyRun& run) {
  FlatList released = release_nodes(std::move(run.retained.list));
  // The full view step fills the retained spare, the remount the apply's: the storage
  // goes to the one with less, so that neither takes a new list the next frame.
  FlatList& smaller = run.retained.spare.capacity() < run.st.spare.capacity() ? run.retained.spare : run.st.spare;
  if (released.capacity() > smaller.capacity()) smaller = std::move(released);
}

void give_back_scratch(ApplyRun& run) {
  run.scratch.hold_marks = std::move(run.hold.marks);
  run.spans.clear();
  run.st.spans = std::move(run.spans);
  run.st.scratch = std::move(run.scratch);
}

void install_new_list(ApplyRun& run) {
  run.st.live_nodes = run.live_count;
  // No node came or went and none was appended since: the ids are the old list's.
  const bool same_ids = run.old_ids_in_place && run.flat.list.size() == run.old_count;
  install(run.retained, std::move(run.flat), run.live_count, same_ids);
}

void trim_node_tables(ApplyRun& run) {
  const Retained& retained = run.retained;
  std::erase_if(run.st.scroll_states, [&](const auto& e) { return !retained.id_map.contains(e.first); });
  if (run.window.virtual_stacks.empty()) return;
  std::unordered_set<std::string_view> paths;
  paths.reserve(retained.list.size());
  for (const FlatNode& n : retained.list) paths.insert(n.key_path);
  std::erase_if(run.window.virtual_stacks, [&](const auto& e) { return !paths.contains(e.first); });
}

void trim_key_index(ApplyRun& run, const MotionSteps& motion) {
  Retained& r = run.retained;
  if (r.path_map.size() <= r.id_map.size()) return;
  std::erase_if(r.path_map, [&](const auto& e) {
    const NodeId id = e.second;
    return !r.id_map.contains(id) && !run.st.scroll_states.contains(id) && !motion.keeps_records(id);
  });
}

void summarize_list(ApplyRun& run) {
  // Images whose aspect ratio sizes them are watched for a changed ratio.
  // The holdings describe the new list as the apply took it, and the installed list
  // is that list with the exit ghosts after it (visited whole): no step in between
  // gives a node a visual record or a decoration (the paint tracks' carried
  // background makes at most a record without one).
  const ListFlags flags = list_flags(run.retained.list, run.st.pending_scroll, run.st.scratch.holdings);
  run.window.aspect_watch = flags.aspect_watch;
  run.st.summary = flags.summary;
}

void trim_cache_layers(ApplyRun& run) {
  if (run.window.trim_cache_layers) run.window.trim_cache_layers(run.st.summary.cache_layers);
}

void count_live_nodes(ApplyRun& run) { run.live_count = run.flat.list.size(); }

void link_paint_order(ApplyRun& run) {
  // The summary was just gathered over this very list: it tells whether a node is
  // marked. Without a mark, the reorder switch or ids to lift the order is the
  // document order, found without a look at the nodes.
  commit::index::tree_index(run.retained.list, run.window.tree, run.st.summary.top_layer);
}

void place_playground_content(ApplyRun& run) {
  if (run.window.playground_root) *run.window.playground_root = playground_content(run.retained.list);
}

void close_run(ApplyRun& run) {
  run.st.committed_scale = run.window.scale;
  if (run.window.text) text::end_frame(*run.window.text);
  run.window.frame_nodes.clear();
  run.st.chrome.host_update = false;
  take_chrome(run.st.chrome, run.chrome);
}

}  // namespace kelp::commit::apply
