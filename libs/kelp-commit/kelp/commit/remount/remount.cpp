/*
 * Re-windows each virtual stack, builds the rows that entered a window, then splices those rows
 * and the nodes of the previous list into a new list and lays it out. A plan per stack carries the
 * data between the phases: ranges of old rows, the new window, the built elements and the
 * quiet-entry flags. Building comes before any node is moved, so giving up there leaves the
 * previous list alone. After the splice, giving up means swapping the moved nodes back.
 */
#include "kelp/commit/remount/remount.h"

#include <algorithm>

#include "base/fatal.h"
#include "kelp/commit/flat_node.h"
#include "kelp/commit/flat_tree.h"
#include "kelp/commit/remount/moves.h"
#include "kelp/commit/measure.h"
#include "kelp/runtime/timing/phase_timer.h"

namespace kelp::commit::remount {
namespace {

constexpr const char* kNoEntry = "no entry found for key";
constexpr const char* kUnwrapNone = "called `Option::unwrap()` on a `None` value";

template <class Map, class Key>
const auto& at(const Map& map, const Key& key) {
  const auto it = map.find(key);
  if (it == map.end()) base::fatal(kNoEntry);
  return it->second;
}

// Goes from key path to stable id to index. A missing entry at either step, or an index past the
// end of the previous list, is fatal.
std::uint32_t resolve(const Context& cx, const std::string& key_path) {
  const std::uint32_t i = at(cx.id_map, at(cx.path_map, key_path));
  if (i >= cx.previous.size()) base::fatal(kNoEntry);
  return i;
}

// The splice of one remount: the new list, the store and what was moved.
class Splice {
 public:
  Splice(Context& cx, kelp_layout::store::LayoutStore& store, FlatList& out)
      : cx_(cx), store_(store), out_(out), moves_(cx.previous, out) {}

  // With `claim` false the store is not told of the move, and the caller has to bring the layout
  // record up to date itself.
  void move_nodes(std::uint32_t first, std::uint32_t end, std::optional<bool> row_flag, bool claim) {
    moves_.move_nodes(first, end, row_flag, claim ? &store_ : nullptr);
  }

  void splice_stack(RemountPlan& plan, const VirtualStackState& state, FlattenContext& fcx) {
    // The stack's own node: moved alone, its layout record brought up to date below.
    move_nodes(plan.stack_index, plan.stack_index + 1, std::nullopt, false);
    const auto stack_new = static_cast<std::uint32_t>(out_.size() - 1);
    const FlatNode& stack = out_.back();
    kelp_layout::style::Style style = store_.node(stack.layout_slot).style.clone();
    style.set_padding_top(plan.padding_top);
    style.set_padding_bottom(plan.padding_bottom);
    std::string path = plan.stack_key_path;
    path.reserve(path.size() + 128);
    // Taken before any child slot is pushed, so that the upsert below knows where this stack's
    // children begin.
    const std::uint32_t scratch_start = store_.scratch_height();
    bool changed = false;
    auto next_new = plan.new_rows.begin();
    const FlattenArgs base{.parent = stack_new,
                           .presence_mode = stack.presence_mode,
                           .spring_duration = stack.spring_duration,
                           .spring_bounce = stack.spring_bounce,
                           .scale = cx_.window.scale,
                           .parent_row = false};
    for (std::uint64_t p = 0; p < plan.window_end - plan.window_start; ++p) {
      // Merges two sources in window order, which works because new_rows ascends by position. For
      // a window 10 to 14 with new rows at positions 2 and 3, positions 0 and 1 are moved from the
      // previous list and 2 and 3 are flattened. A position with neither a new row nor an old
      // range is fatal.
      if (next_new != plan.new_rows.end() && next_new->first == p) {
        FlattenArgs args = base;
        args.sibling_index = p;
        const FlattenResult r = flatten(std::move(next_new->second), args, path, store_, out_, fcx);
        store_.push_child(r.slot);
        changed = changed || r.changed;
        ++next_new;
        continue;
      }
      const std::string& key = state.list.row_keys.at(plan.window_start + p);
      const auto& range = at(plan.old_rows, key);
      // Read before the move: the row's root lands at this index, with its descendants after it.
      const auto root = static_cast<std::uint32_t>(out_.size());
      move_nodes(range.first, range.second, plan.row_flags.at(p) != 0, true);
      store_.push_child(out_[root].layout_slot);
    }
    // Looked up again by index, because the appends in the loop can reallocate the list and
    // invalidate `stack`.
    const FlatNode& stack_node = out_[stack_new];
    const bool restyled = store_.upsert(stack_node.id, stack_new, std::move(style), scratch_start, changed);
    if (restyled || changed) {
      // The walk to the root reads parents from the new list. It can do so because the stack's
      // ancestors were moved before the stack, with their parent indexes already remapped.
      store_.clear_cache_upwards(stack_node.layout_slot, [&](std::uint32_t slot) {
        const std::optional<std::uint32_t> parent = out_[store_.flat_index(slot)].parent;
        return parent ? out_[*parent].layout_slot : kelp_layout::store::kNoIndex;
      });
    }
  }

  void restore(FlatList& laid) { moves_.restore(laid); }

  std::vector<SpliceRun>& runs() { return moves_.runs(); }

 private:
  Context& cx_;
  kelp_layout::store::LayoutStore& store_;
  FlatList& out_;
  NodeMoves moves_;
};

// Marks every planned stack and its ancestors.
std::vector<bool> covered(std::span<const FlatNode> nodes, std::span<const RemountPlan> plans) {
  std::vector<bool> marks(nodes.size(), false);
  for (const RemountPlan& p : plans) {
    std::optional<std::uint32_t> i = p.stack_index;
    // Stops at the first marked node, as everything above it was marked by an earlier walk.
    while (i && !marks[*i]) {
      marks[*i] = true;
      i = nodes[*i].parent;
    }
  }
  return marks;
}

// Rows outside the new window are built all the same when one holds the focus (its live
// edit states are kept while it is not mounted) or the selection keeps it (its texts
// are recorded afresh, so that the selection reads what the row holds now); each is
// built once, through the row build of the window's rows, and dropped.
void build_rows_outside(Context& cx, const RemountPlan& plan, const VirtualStackState& state) {
  std::vector<std::uint64_t> rows = plan.selection_rows;
  // A focus row that the selection also keeps is already in the list; adding it again would build
  // it twice.
  if (plan.focus_row && cx.kept_edit_states && std::ranges::find(rows, *plan.focus_row) == rows.end()) {
    rows.insert(rows.begin(), *plan.focus_row);
  }
  for (const std::uint64_t r : rows) {
    const std::string& key = state.list.row_keys.at(r);
    const el::El row = build_row(*plan.row_builder, cx.states, plan.stack_key_path, key, r, cx.duplicates);
    if (r == plan.focus_row && cx.kept_edit_states) {
      collect_edit_states(row, plan.stack_key_path, r, plan.hidden, *cx.kept_edit_states);
    }
    if (cx.selection_rows && std::ranges::find(plan.selection_rows, r) != plan.selection_rows.end()) {
      const std::optional<std::string_view> scope =
          plan.selection_scope ? std::optional<std::string_view>(*plan.selection_scope) : std::nullopt;
      cx.selection_rows->record(row, KeptRowPlace{.stack_path = plan.stack_key_path,
                                                  .row_key = key,
                                                  .row = r,
                                                  .scope = scope,
                                                  .hidden = plan.hidden});
    }
  }
}

}  // namespace

// Makes one stack's plan and changes the stack's state on the way: its window, anchor and window
// keys, and possibly the viewport's scroll offset. The old row ranges come from the previous list,
// so that list must still be whole here.
RemountPlan plan_stack(Context& cx, VirtualStackState& state) {
  runtime::virtual_list::VirtualList& list = state.list;
  RemountPlan plan;
  plan.stack_key_path = state.key_path;
  plan.stack_index = resolve(cx, state.key_path);
  const std::uint32_t viewport = resolve(cx, list.viewport_key);
  plan.subtree_end = subtree_end(cx.previous, plan.stack_index);
  // Steps over direct children only. With the stack at 4 and a first child whose subtree ends at
  // 8, that child gets the range 5 to 8 (end excluded) and the next child starts at 8.
  for (std::uint32_t c = plan.stack_index + 1; c < plan.subtree_end;) {
    const std::uint32_t end = subtree_end(cx.previous, c);
    if (cx.previous[c].key) plan.old_rows.emplace(*cx.previous[c].key, std::pair{c, end});
    c = end;
  }
  const FlatNode& vp = cx.previous[viewport];
  if (!vp.visual || !vp.visual->scrolls()) base::fatal(kUnwrapNone);
  // The scroll kind decides only while the viewport has no scroll record; a record's own pinned
  // flag replaces it.
  bool pinned = vp.visual->scroll_kind == el::ScrollKind::StickToEnd;
  const auto rec = cx.scroll_states.find(vp.id);
  float offset = 0;
  if (rec != cx.scroll_states.end()) {
    pinned = rec->second.pinned;
    offset = static_cast<float>(rec->second.y.offset);
  }
  list.viewport_extent = vp.height();
  // An offset of 300 with an origin of 40 gives 260. An offset of 20 gives 0, so a viewport still
  // above the list counts as being at its start.
  const float relative = std::max(offset - list.origin, 0.0f);
  list.anchor = pinned ? std::nullopt : list.row_at_offset(relative);
  const float shift = list.anchor ? list.anchor_shift() : 0.0f;
  // The stored offset takes the same shift as the window below, so the two agree. A pinned
  // viewport has no anchor and is not shifted.
  if (rec != cx.scroll_states.end() && !pinned) {
    rec->second.y.offset = std::max(rec->second.y.offset + static_cast<double>(shift), 0.0);
  }
  runtime::virtual_list::KeySet built = std::move(state.window_keys);
  state.window_keys = {};
  list.window(pinned, &built, std::max(relative + shift, 0.0f));
  for (const std::string& key : built) {
    // A key that no longer has a row index is skipped. If the window goes from rows 0 to 10 to
    // rows 4 to 14, ends excluded, rows 0 to 3 are reported as having left.
    const std::optional<std::uint64_t> r = list.row_index_for_key(key);
    if (r && (*r < list.start || *r >= list.end)) cx.left_rows.insert(state.key_path + "/" + key);
  }
  state.window_keys = std::move(built);
  if (!state.builder) base::fatal(kUnwrapNone);
  plan.row_builder = state.builder;
  plan.window_start = list.start;
  plan.window_end = list.end;
  plan.hidden = state.hidden;
  // The character after the stack path must be a slash, or a sibling sharing the prefix would
  // match: for the stack "app/list", the key "app/list2/x" has '2' there and is rejected.
  if (state.focused_row_key && cx.focused_key && cx.focused_key->size() > state.key_path.size() + 1 &&
      cx.focused_key->starts_with(state.key_path) && (*cx.focused_key)[state.key_path.size()] == '/') {
    const std::optional<std::uint64_t> r = list.row_index_for_key(*state.focused_row_key);
    if (r && (*r < list.start || *r >= list.end)) plan.focus_row = r;
  }
  plan.selection_scope = state.selection_scope;
  if (const std::vector<std::string>* kept = cx.selection_rows ? cx.selection_rows->keys(state.key_path) : nullptr) {
    for (const std::string& key : *kept) {
      const std::optional<std::uint64_t> r = list.row_index_for_key(key);
      // Rows inside the window are left out, since they are moved or built with it anyway.
      if (r && (*r < list.start || *r >= list.end)) plan.selection_rows.push_back(*r);
    }
  }
  // The spacers go into the stack's padding, on top of the list's own, and take the place of the
  // rows that are not mounted.
  plan.padding_top = list.top_spacer + list.padding_start;
  plan.padding_bottom = list.bottom_spacer + list.padding_end;
  return plan;
}

std::unordered_set<std::uint64_t> kept_row_scopes(const VirtualStacks& stacks, const std::vector<RemountPlan>& plans) {
  std::unordered_set<std::uint64_t> keep;
  for (const RemountPlan& plan : plans) {
    const VirtualStackState& state = at(stacks, plan.stack_key_path);
    for (std::uint64_t r = plan.window_start; r < plan.window_end; ++r) {
      const std::string& key = state.list.row_keys.at(r);
      // A row with an old range is moved, not built, so its builder does not run and cannot renew
      // its memos. Its scope has to be named here for them to outlive the run.
      if (plan.old_rows.contains(key)) keep.insert(row_scope_id(plan.stack_key_path, key));
    }
  }
  return keep;
}

RemountResult remount(Context& cx) {
  // Phase 1: re-window every stack.
  cx.left_rows.clear();
  if (cx.kept_edit_states) cx.kept_edit_states->clear();
  std::vector<RemountPlan> plans;
  plans.reserve(cx.stacks.size());
  for (auto& [path, state] : cx.stacks) plans.push_back(plan_stack(cx, state));
  // The splice walks the previous list once with a single plan cursor, so plans must be in index
  // order, whatever order the stack map yields.
  std::stable_sort(plans.begin(), plans.end(),
                   [](const RemountPlan& a, const RemountPlan& b) { return a.stack_index < b.stack_index; });

  // Phase 2: build the rows that enter a window, inside a view scope over the window's
  // memo table when there is one.
  std::optional<MemoScopeGuard> guard;
  if (cx.memo) {
    if (cx.memo_runs) cx.memo_runs->mark_kept(kept_row_scopes(cx.stacks, plans));
    // The memo table is moved into the scope here and has to be put back after the scope closes,
    // on the abandoned path too.
    guard.emplace(open_view_scope(std::move(*cx.memo), cx.env, cx.memo_runs));
  }
  std::optional<runtime::timing::PhaseTimer> view_time = runtime::timing::PhaseTimer::start(runtime::timing::Phase::View);
  std::uint64_t built = 0;
  bool nested = false;
  for (RemountPlan& plan : plans) {
    const VirtualStackState& state = at(cx.stacks, plan.stack_key_path);
    build_rows_outside(cx, plan, state);
    for (std::uint64_t r = plan.window_start; r < plan.window_end && !nested; ++r) {
      const std::string& key = state.list.row_keys.at(r);
      // Rows with a range in the previous list are moved over in phase 3.
      if (plan.old_rows.contains(key)) continue;
      el::El row = build_row(*plan.row_builder, cx.states, plan.stack_key_path, key, r, cx.duplicates);
      ++built;
      // A nested virtual stack needs the measure pass of the full view step.
      nested = row.expand();
      if (!nested) plan.new_rows.emplace_back(r - plan.window_start, std::move(row));
    }
  }
  view_time.reset();
  std::uint8_t rerun = 0;
  if (guard) {
    MemoScope scope = close_scope(*guard);
    if (scope.table) *cx.memo = std::move(*scope.table);
    rerun = scope.rerun;
    // An abandoned run is not merged, although its table has been handed back above.
    if (!nested) merge_run(scope, *cx.memo, cx.memo_runs);
  }
  // The last exit before the previous list and the store are touched. The windows and scroll
  // offsets set in phase 1 stay as they are.
  if (nested) return Abandoned{};
  for (RemountPlan& plan : plans) {
    VirtualStackState& state = cx.stacks.find(plan.stack_key_path)->second;
    plan.row_flags.resize(plan.window_end - plan.window_start);
    for (std::uint64_t r = plan.window_start; r < plan.window_end; ++r) {
      plan.row_flags[r - plan.window_start] = state.list.row_settled(r, cx.generation) ? 1 : 0;
    }
    // New rows get their flag on the element before it is flattened; rows that stay get theirs
    // when they are moved.
    for (auto& [p, row] : plan.new_rows) row.flags_mut().quiet_entry = plan.row_flags[p] != 0;
  }

  // Phase 3: splice the new flat list.
  const std::vector<bool> marks = covered(cx.previous, plans);
  kelp_layout::store::LayoutStore store = std::move(cx.store);
  cx.store = kelp_layout::store::LayoutStore::with_capacity(0);
  store.begin_commit();
  FlatList out = std::move(cx.spare);
  out.clear();
  out.reserve(std::max<std::size_t>(32, cx.previous.size()));
  FlattenContext fcx{.previous = cx.previous, .id_map = cx.id_map, .path_map = cx.path_map, .id_counter = cx.id_counter};
  fcx.reuse = false;
  fcx.image_sizes = cx.image_sizes;
  Splice splice(cx, store, out);
  auto next_plan = plans.begin();
  // Suppose node 0 is the root, 1 a header, 2 a viewport and 3 a stack whose subtree ends at 9.
  // Nodes 0 and 2 are marked and move alone, since moving their whole subtrees would take the
  // stack along. The header moves with its subtree, the stack is spliced, and the walk goes on at
  // 9.
  for (std::uint32_t i = 0; i < cx.previous.size();) {
    if (next_plan != plans.end() && next_plan->stack_index == i) {
      splice.splice_stack(*next_plan, at(cx.stacks, next_plan->stack_key_path), fcx);
      i = next_plan->subtree_end;
      ++next_plan;
    } else if (marks[i]) {
      splice.move_nodes(i, i + 1, std::nullopt, true);
      ++i;
    } else {
      const std::uint32_t end = subtree_end(cx.previous, i);
      splice.move_nodes(i, end, std::nullopt, true);
      i = end;
    }
  }
  // Records that nothing claimed, such as those of rows that left their window, are released
  // before layout.
  if (store.held() != store.assigned()) store.release_unclaimed();
  if (out.empty()) base::fatal("a remount made an empty flat list");

  // Layout, then the check that the windows now cover their viewports.
  IdMap node_index;
  relayout::Inputs layout{.window = cx.window,
                          .text = cx.text,
                          .ids = {cx.path_map, cx.id_counter, &node_index},
                          .scroll_states = &cx.scroll_states};
  // Read before the list is moved into the layout run.
  const std::uint32_t root = out.front().layout_slot;
  relayout::Laid laid = relayout::run(layout, std::move(store), root, std::move(out));
  if (measure::update_virtual_stacks(cx.scroll_states, cx.stacks, laid.nodes, false)) {
    // `out` has been moved away, so the nodes are swapped back from the laid-out list. Clearing
    // must come after that, as it would destroy the moved nodes; the emptied list then becomes the
    // spare and keeps its allocation.
    splice.restore(laid.nodes);
    laid.nodes.clear();
    cx.spare = std::move(laid.nodes);
    cx.store = std::move(laid.store);
    return Stale{};
  }
  return Done{Outcome{std::move(laid.store), std::move(laid.nodes), std::move(splice.runs()), std::move(node_index),
                      built, rerun}};
}

}  // namespace kelp::commit::remount
