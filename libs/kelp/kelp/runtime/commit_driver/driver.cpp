#include "kelp/runtime/commit_driver/driver.h"

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "kelp/commit/commit_scope.h"
#include "kelp/commit/flat_node.h"
#include "kelp/commit/focused_rows.h"
#include "kelp/commit/layout/relayout.h"
#include "kelp/commit/layout/virtual_commit.h"
#include "kelp/commit/memo_reuse.h"
#include "kelp/commit/remount/remount.h"
#include "kelp/commit/reveal_follow.h"
#include "kelp/commit/caption_buttons.h"
#include "kelp/commit/view_step.h"
#include "kelp/commit/visible_rows.h"
#include "kelp/el/color.h"
#include "kelp/el/scroll_bar_context.h"
#include "kelp/el/visual.h"
#include "kelp/fields/caret.h"
#include "kelp/input/view.h"
#include "kelp/keys/upkeep.h"
#include "kelp/runtime/commit_driver/apply_window.h"
#include "kelp/runtime/commit_driver/reads.h"
#include "kelp/runtime/commit_driver/selection_rows.h"
#include "kelp/runtime/commit_reason.h"
#include "kelp/runtime/cx.h"
#include "kelp/runtime/focus_carry/focus.h"
#include "kelp/runtime/focus_carry/focus_carry.h"
#include "kelp/runtime/index/flat_keys.h"
#include "kelp/runtime/paint/paint_service.h"
#include "kelp/runtime/runtime.h"
#include "kelp/runtime/timing/budget_warning.h"
#include "kelp/runtime/timing/phase_timer.h"
#include "kelp/runtime/timing/settings.h"
#include "kelp/runtime/timing/text_phase.h"
#include "kelp/selection/keyed_ranges.h"
#include "kelp/selection/rects.h"
#include "kelp/selection/rows/store.h"
#include "kelp/services/selection_service.h"

namespace kelp::runtime::commit_driver {
namespace {

// The runtime's node list, layout store and memo table, lent to the driver's
// retained record for one commit and handed back whatever happens.
class Lend {
 public:
  Lend(runtime::Runtime& rt, commit::Retained& r) : rt_(rt), r_(r) { swap(); }
  ~Lend() { swap(); }
  Lend(const Lend&) = delete;
  Lend& operator=(const Lend&) = delete;

 private:
  void swap() {
    std::swap(rt_.nodes, r_.list);
    std::swap(rt_.layout_store, r_.store);
    std::swap(*rt_.memo, *r_.memo_table);
  }
  runtime::Runtime& rt_;
  commit::Retained& r_;
};

// The reasons a commit ran, as the budget warning names them.
std::vector<std::string> reason_list(std::uint16_t reasons) {
  const std::string joined = runtime::reason_names(reasons);
  std::vector<std::string> names;
  for (std::string_view rest = joined; !rest.empty();) {
    const std::size_t comma = rest.find(',');
    names.emplace_back(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
  return names;
}

void warn_over_budget(runtime::timing::CommitBudgetGuard& budget, std::uint16_t reasons) {
  // The reasons are named only for a budget that can be overrun.
  if (!budget.watched()) {
    budget.finish({});
    return;
  }
  const std::vector<std::string> names = reason_list(reasons);
  const std::vector<std::string_view> views(names.begin(), names.end());
  if (const std::optional<std::string> line = budget.finish(views)) runtime::timing::print_budget_warning(*line);
}

std::vector<runtime::SelectedRange> selected_keyed(const runtime::Runtime& rt) {
  if (!rt.selection.state.anchor_key) return {};
  const input::HitView v = input::hit_view(rt);
  return selection::keyed_ranges(v, selection::selected_ranges({v, rt.selection.state}));
}

// What a commit leaves for the frame driver, whatever the road.
void close_frame_flags(runtime::Runtime& rt, runtime::Tx& tx) {
  tx.dirty_keys.clear();
  ++rt.commit_count;
  rt.needs_commit = false;
  rt.needs_relayout = false;
  rt.settle_pending = false;
}

// The context a view run, or the row builders of a remount, read layout through:
// the answers of the last read pass, and the reads they make.
runtime::Cx view_context(const runtime::Runtime& rt, std::unique_ptr<runtime::ReadList> reads = nullptr) {
  runtime::Cx cx(std::move(reads));
  cx.answers = rt.layout_reads.answers;
  cx.selection_rects = rt.layout_reads.selection_rects;
  return cx;
}

// What the scroll bars built by the view, or by a remount's row builders, are
// told of their window: its identity keeps their states apart from another
// window's bars of the same key.
el::ScrollBarContext scroll_bars_of(const runtime::Runtime& rt) {
  return {.window = rt.serial,
          .mode = rt.scroll_bar_mode,
          .automatic_hides = rt.scroll_bars_hide_when_automatic,
          .track_click_jumps = rt.track_click_jumps};
}

// How the window blends colours, which its view's builders read: as its renderer
// does; encoded values without one.
bool window_blend(const runtime::Runtime& rt) {
  const auto* road = dynamic_cast<const runtime::paint::PaintRoad*>(rt.services.paint.get());
  return road == nullptr || road->srgb_blend();
}

// What the builders of the window's view read from the window, which memoised
// subtrees are kept under: a subtree built under other values is flattened again.
commit::ViewEnv view_env(const runtime::Runtime& rt) {
  return {.appearance = static_cast<std::uint8_t>(rt.dark ? 1 : 0),
          .scale = rt.scale,
          .third_flag = static_cast<std::uint8_t>(window_blend(rt) ? 1 : 0),
          .scroll_bars = scroll_bars_of(rt)};
}

// The rows the window's selection keeps outside their stacks' windows; none
// when its selection service keeps none.
selection::rows::KeptStore* kept_selection_rows(runtime::Runtime& rt) {
  selection::rows::RowsState* rows = selection::rows::rows_of(rt);
  return rows != nullptr ? &rows->kept : nullptr;
}

}  // namespace

Driver::Driver(std::unique_ptr<commit::apply::MotionSteps> motion)
    : motion_(std::move(motion)), scene_(read_scene(state.scroll_states, scene_scale_)) {}

void Driver::commit(runtime::Runtime& rt, runtime::Tx& tx) {
  // Timing: the commit phase, and the budget when one is set.
  const auto timer = runtime::timing::PhaseTimer::start(runtime::timing::Phase::Commit);
  runtime::timing::CommitBudgetGuard budget;
  if (rt.text_cx) runtime::timing::time_text_phase(*rt.text_cx);
  // The selection by key path, read off the tree it was made on.
  selected_ = selected_keyed(rt);
  {
    const Lend lend(rt, retained);
    // Open the commit: view state kept for this commit alone lives in its scope.
    const commit::CommitScopeGuard scope;
    const std::uint64_t replaced_generation = std::exchange(rt.commit_generation, state.applies + 1);
    const std::uint64_t memo_runs_before = memo_runs.run;
    // The memos handlers asked to have built again are forgotten before the view
    // runs; only the whole view builds them again.
    const bool memos_forgotten = !tx.dirty_keys.empty();
    if (memos_forgotten) retained.memo_table->invalidate_paths(tx.dirty_keys);
    // A reveal pending at the end of its container keeps that container at its end.
    commit::reveal::mark_following(state.pending_scroll.reveals, retained.path_map, state.scroll_states);
    // Windows stretch over the rows the last paint showed and the rows that hold an
    // end of the selection.
    commit::visible_row_keys(rt.virtual_stacks, retained.list, retained.path_map, retained.id_map, state.last_paint);
    pin_selection_rows(rt.virtual_stacks, kept_selection_rows(rt));
    // What the focus carry looks at in the installed list, before the view moves nodes out of it.
    focus_lists_.find_installed(rt, retained.list, replaced_generation);
    // Choose the road and run it.
    // Both marks are spent by this commit, whichever of them holds.
    const bool view_unchanged = std::exchange(rt.view_unchanged, false);
    const bool partial = std::exchange(partial_ok, false);
    const bool unchanged = view_unchanged || partial;
    last_road = commit::choose_road(facts(rt, tx, unchanged && !memos_forgotten));
    ViewRun run = prepare(rt, tx, last_road);
    // The focus as the view saw it, for the focus upkeep after the apply.
    state.focus_at_last_commit = rt.focused_key;
    // Layout reads settle against the new tree.
    run = settle(rt, tx, std::move(run));
    // Focus carried to the new tree; a moved focus runs the view again, and its reads
    // settle again.
    focus_lists_.find(retained.list, run.prepared.flat.runs, run.prepared.flat.list);
    if (focus_carry::carry_focus(rt, retained.list, run.prepared.flat.list, run.prepared.parked, state.focus_carry,
                                 &focus_lists_)) {
      adopt(run.prepared);
      run = settle(rt, tx, full_view(rt, tx));
    }
    // A caret the view asked to have placed, when it moved, runs the view again
    // (which may place it where the view reads it).
    if (run.prepared.caret && caret::sync_caret(rt, run.prepared.flat.list)) {
      adopt(run.prepared);
      run = settle(rt, tx, full_view(rt, tx));
    }
    // Apply; the runs it carries over let the kept node lists follow the new list.
    rt.node_succession.open(runtime::stamp_of(replaced_generation, retained.list), rt.key_state.tree_generation,
                            run.prepared.flat.runs);
    commit::apply::apply(apply_window(rt), retained, state, std::move(run.prepared), tx, *motion_);
    // After the apply: the store's instant-commit switch is off again, and what the
    // apply noted of the commit joins the frame's activity.
    state.instant_commit = false;
    rt.frame_reasons |= std::exchange(state.cause_word, std::uint16_t{0});
    // When a view or row builders ran, the memos the last run neither recorded nor
    // kept belong to elements that are gone.
    if (memo_runs.run > memo_runs_before) memo_runs.drop_older_than(*retained.memo_table, memo_runs.run);
  }
  rt.node_succession.close(runtime::stamp_of(rt.commit_generation, rt.nodes));
  // The runtime holds the new list again: what the keyboard code derives from
  // it, the focus kept where the user expects it, and the rows that hold the focus.
  keys::after_apply(rt);
  focus_carry::focus_upkeep(rt, state);
  commit::focused_row_keys(rt.virtual_stacks, rt.nodes, rt.focused_key);
  // The selection follows its texts into the new tree, or ends.
  services::check_commit(rt);
  close_frame_flags(rt, tx);
  rt.rebind_nodes();
  // Budget.
  warn_over_budget(budget, rt.commit_reasons);
}

commit::RoadFacts Driver::facts(const runtime::Runtime& rt, const runtime::Tx& tx, bool partial) const {
  commit::RoadFacts f = window_facts(rt, tx, partial);
  // The node tests look at every node: asked only when a partial road is still open.
  if (commit::node_facts_matter(f)) {
    f.nodes_relayout_ok = commit::nodes_allow_relayout(retained.list);
    f.nodes_remount_ok = commit::nodes_allow_remount(retained.list);
  }
  return f;
}

commit::RoadFacts Driver::window_facts(const runtime::Runtime& rt, const runtime::Tx& tx, bool partial) const {
  const commit::FlatList& nodes = retained.list;
  return {.relayout_asked = rt.needs_relayout,
          .answers_changed = answers_changed || rt.read_changed,
          .tx_reset = tx.reset,
          .partial_ok = partial,
          .scale_unchanged = rt.scale == state.committed_scale,
          .environment_unchanged = state.applies != 0 && built_env_ == commit::environment_key(view_env(rt)),
          .playground = rt.playground_live != nullptr,
          .store_matches = retained.store.assigned() == nodes.size(),
          .nodes_relayout_ok = false,
          .nodes_remount_ok = false,
          .list_empty = nodes.empty(),
          .has_stacks = !rt.virtual_stacks.empty(),
          .stacks_qualify = commit::stacks_qualify(rt.virtual_stacks, nodes, retained.path_map, retained.id_map),
          .stacks_nested = commit::stacks_nested(rt.virtual_stacks)};
}

Driver::ViewRun Driver::prepare(runtime::Runtime& rt, const runtime::Tx& tx, commit::Road road) {
  bool stale = false;
  // No view runs on the partial roads: the registered reads stand for its reads, and
  // the row builders that run read layout as the view does; theirs join them.
  if (road != commit::Road::Full) {
    runtime::Cx rows_cx = view_context(rt);
    std::optional<commit::apply::Prepared> p = [&] {
      const runtime::Cx::Publish published(rows_cx);
      const el::color::BlendFlagScope blend(window_blend(rt));
      const el::ScrollBarContextScope bars(scroll_bars_of(rt));
      return remount_rows(rt, road == commit::Road::Relayout, stale);
    }();
    if (p) {
      runtime::ReadList reads;
      reads.merge(rt.layout_reads.reads);
      reads.merge(rows_cx.reads->copy());
      return {.prepared = std::move(*p), .reads = reads.copy()};
    }
  }
  // The view sees the layout of the previous commit. After a remount whose windows
  // turned out stale the view runs with the sizes that remount measured.
  refresh_answers(rt);
  return full_view(rt, tx, stale ? 1 : 0);
}

Driver::ViewRun Driver::settle(runtime::Runtime& rt, const runtime::Tx& tx, ViewRun run) {
  runtime::ReadState reads = read_state(rt);
  const auto rerun = [&] {
    adopt(run.prepared);
    run = full_view(rt, tx);
  };
  // Each step holds one reference, which the function keeps without a heap block.
  const runtime::layout_read::SettleSteps steps{
      .take_reads = [&run] { return std::exchange(run.reads, {}); },
      .nodes = [&run, this] { return runtime::NodeSet{.nodes = run.prepared.flat.list, .ranges = selected_}; },
      .install_and_rerun = [&rerun] { rerun(); }};
  runtime::layout_read::settle_reads(reads, steps);
  return run;
}

void Driver::refresh_answers(runtime::Runtime& rt) {
  runtime::ReadState reads = read_state(rt);
  runtime::layout_read::refresh_answers(reads);
}

runtime::ReadState Driver::read_state(runtime::Runtime& rt) {
  scene_.window_width = rt.viewport[0];
  scene_.window_height = rt.viewport[1];
  scene_scale_ = rt.scale;
  // The selection over the tree the commit holds.
  scene_.selection_rects = [this, &rt] {
    return selection::selection_rects({.nodes = retained.list, .scale = rt.scale}, rt.selection.state);
  };
  return {.reads = rt.layout_reads,
          .index = rt.key_index,
          .installed_stamp = runtime::stamp_of(rt.commit_generation, retained.list),
          .installed = retained.list,
          .scene = scene_};
}

void Driver::adopt(commit::apply::Prepared& prepared) {
  commit::memo_reuse::carry_over(retained.list, prepared.flat.list, prepared.flat.runs, prepared.flat.pairs);
}

Driver::ViewRun Driver::full_view(runtime::Runtime& rt, const runtime::Tx& tx, std::uint32_t start_pass) {
  const el::HandlerStates states = rt.handler_states();
  // The view's context: the answers of the last read pass, and the reads it makes.
  runtime::Cx view_cx = view_context(rt, std::move(spare_reads_));
  SelectionRows selection_rows(kept_selection_rows(rt));
  commit::ViewCx cx{.retained = retained,
            .stacks = rt.virtual_stacks,
            .scroll_states = state.scroll_states,
            .states = &states,
            .window_width = rt.viewport[0],
            .window_height = rt.viewport[1],
            .scale = rt.scale,
            .height_from_content = state.fit.fit_to_content,
            .generation = rt.commit_generation,
            .focused_path = rt.focused_key,
            .selection_rows = &selection_rows};
  // A window that draws its own decorations gets its caption buttons.
  const std::optional<commit::CaptionBuilder> caption =
      rt.caption ? std::optional(commit::caption_bar(*rt.caption, rt.dark, rt.scale)) : std::nullopt;
  const commit::ViewEnv env = view_env(rt);
  const commit::ViewStep step{.view = [&] { return rt.root_view(rt.state_ref()); },
                      .layout =
                          [&](kelp_layout::store::LayoutStore& store, commit::FlatList& list) {
                            if (list.empty()) return;
                            commit::relayout::Inputs in{.window = {.scale = rt.scale,
                                                           .width = rt.viewport[0],
                                                           .height = rt.viewport[1],
                                                           .height_from_content = state.fit.fit_to_content},
                                                .text = *rt.text_cx,
                                                .ids = {retained.path_map, retained.next_id},
                                                .scroll_states = &state.scroll_states};
                            const std::uint32_t root = list.front().layout_slot;
                            commit::relayout::Laid laid =
                                commit::relayout::run(in, std::move(store), root, std::move(list));
                            store = std::move(laid.store);
                            list = std::move(laid.nodes);
                          },
                      .env = env,
                      .caption = caption ? &*caption : nullptr,
                      // The transaction's end request pins the viewports that stick
                      // to their ends; a list its handlers reordered keeps its top row.
                      .pin = tx.end_request,
                      .handlers_ran = tx.handlers_ran,
                      .context = &view_cx,
                      .memo_runs = &memo_runs,
                      .text = rt.text_cx.get(),
                      .time_scale = rt.motion_time.time_scale,
                      .reduced_motion = rt.reduced_motion};
  // Published over the whole step: the row builders of the measure pass read too.
  commit::PreparedCommit prepared = [&] {
    const runtime::Cx::Publish published(view_cx);
    const el::color::BlendFlagScope blend_flag(env.third_flag != 0);
    const el::ScrollBarContextScope bars(*env.scroll_bars);
    return commit::rebuild_view(cx, step, start_pass);
  }();
  built_env_ = commit::environment_key(env);
  ViewRun run{.prepared = {.flat = std::move(prepared.flat),
                           .time_scale = prepared.outputs.time_scale,
                           .reduced_motion = prepared.outputs.reduced_motion != 0,
                           .caret = prepared.outputs.rerun,
                           .left_rows = std::move(cx.left_rows),
                           .parked = std::move(cx.kept_edits),
                           .chrome = state.chrome.settings},
              .reads = view_cx.reads->copy()};
  spare_reads_ = std::move(view_cx.reads);
  return run;
}

std::optional<commit::apply::Prepared> Driver::remount_rows(runtime::Runtime& rt, bool relayout_only, bool& stale) {
  std::set<std::string> left;
  commit::EditStates parked;
  SelectionRows selection_rows(kept_selection_rows(rt));
  commit::remount::Context cx{.previous = retained.list,
                      .path_map = retained.path_map,
                      .id_map = retained.id_map,
                      .id_counter = retained.next_id,
                      .spare = state.spare,
                      .store = retained.store,
                      .scroll_states = state.scroll_states,
                      .stacks = rt.virtual_stacks,
                      .left_rows = left,
                      .states = rt.handler_states(),
                      .generation = rt.commit_generation,
                      .window = {.scale = rt.scale, .width = rt.viewport[0], .height = rt.viewport[1]},
                      .text = *rt.text_cx,
                      .focused_key = rt.focused_key,
                      .kept_edit_states = &parked,
                      .selection_rows = &selection_rows,
                      .memo = retained.memo_table.get(),
                      .env = view_env(rt),
                      .memo_runs = &memo_runs,
                      .image_sizes = retained.image_sizes};
  std::optional<commit::remount::Outcome> outcome;
  if (relayout_only) {
    outcome = commit::virtual_list::commit(cx);
  } else if (auto r = commit::remount::remount(cx); auto* done = std::get_if<commit::remount::Done>(&r)) {
    outcome = std::move(done->outcome);
  } else {
    stale = std::holds_alternative<commit::remount::Stale>(r);
  }
  if (!outcome) return std::nullopt;
  retained.store = std::move(outcome->store);
  return commit::apply::Prepared{.flat = {.list = std::move(outcome->nodes), .runs = std::move(outcome->runs)},
                         .time_scale = rt.motion_time.time_scale,
                         .reduced_motion = rt.reduced_motion,
                         .caret = relayout_only ? rt.caret_sync : outcome->rerun != 0,
                         .left_rows = std::move(left),
                         .parked = std::move(parked),
                         .chrome = state.chrome.settings};
}

void Driver::layout_label(runtime::Runtime&, commit::FlatNode& node) { node.text_layout = {}; }

}  // namespace kelp::runtime::commit_driver
