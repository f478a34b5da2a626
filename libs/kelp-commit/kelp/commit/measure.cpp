/*
 * Turns each virtual stack into a plain stack that holds the rows of its window, then checks after
 * layout whether that window was large enough. On the way down, expand hands scroll kind, extent
 * and selection scope to the children; at a stack it settles the row keys, shifts the scroll
 * offset to hold the anchor row, chooses the window, pads for the rows left out and builds or
 * parks rows. After layout, update_virtual_stacks feeds real heights and viewport geometry back.
 * Both halves share the VirtualStackState stored under the stack's key path, so what one pass
 * measures steers the next.
 */
#include "kelp/commit/measure.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "base/fatal.h"
#include "kelp/commit/key_path.h"
#include "kelp/commit/node_paint.h"
#include "kelp/commit/remount/build_row.h"
#include "kelp/commit/retained.h"
#include "kelp/el/composites.h"
#include "kelp/el/visual.h"

namespace kelp::commit {

// Goes from path to id to index through the retained maps, and falls back to a scan of the list
// when they give no usable answer. Gives nullopt when no node has the path.
std::optional<std::uint32_t> node_index_for_path(const Retained& r, std::string_view path) {
  if (!r.path_map.empty()) {
    if (auto id = r.path_map.find(path); id != r.path_map.end()) {
      if (auto at = r.id_map.find(id->second); at != r.id_map.end()) {
        // The mapped index counts only if it is in range and the node there still carries the id;
        // otherwise the scan below decides.
        if (at->second < r.list.size() && r.list[at->second].id == id->second) return at->second;
      }
    }
  }
  for (std::uint32_t i = 0; i < r.list.size(); ++i) {
    if (r.list[i].key_path == path) return i;
  }
  return std::nullopt;
}

namespace measure {
namespace {

using box_layout::Length;
using box_layout::Unit;
using runtime::virtual_list::VirtualList;

// The state pointer refers to an entry of cx.scroll_states and is null when the viewport has none;
// follows_end and offset then hold fallback values.
struct Viewport {
  bool follows_end = false;
  double offset = 0;
  ScrollState* state = nullptr;
};

// Finds the scroll state through the retained path map, so a viewport that no earlier commit holds
// has none and follows its end by its kind alone. With a state, its pinned flag decides, except
// that a pin request makes a StickToEnd viewport follow even when unpinned.
Viewport viewport_of(ViewCx& cx, std::string_view viewport_path, el::ScrollKind kind, bool pin) {
  Viewport v;
  if (auto id = cx.retained.path_map.find(viewport_path); id != cx.retained.path_map.end()) {
    if (auto s = cx.scroll_states.find(id->second); s != cx.scroll_states.end()) v.state = &s->second;
  }
  const bool stick = kind == el::ScrollKind::StickToEnd;
  v.follows_end = (pin && stick) || (v.state != nullptr ? v.state->pinned : stick);
  v.offset = v.state != nullptr ? v.state->y.offset : 0.0;
  return v;
}

// The padding is later added to spacers measured in points, so a length in another unit cannot be
// used and stops the program.
float points_or_stop(const Length& l) {
  if (l.unit != Unit::Points) base::fatal(kPaddingNotPoints);
  return l.value;
}

// The row gap of a flex column, in points; 0 for anything else.
float column_gap(const kelp_layout::style::FullStyle& f) {
  const bool column = f.flex_direction == box_layout::FlexDirection::Column ||
                      f.flex_direction == box_layout::FlexDirection::ColumnReverse;
  if (f.display != box_layout::Display::Flex || f.flex_wrap != box_layout::FlexWrap::NoWrap || !column) return 0;
  return f.gap.height.unit == Unit::Points ? f.gap.height.value : 0.0f;
}

// The extent an element hands its children: its own height when in points.
float child_extent(const el::El& e, float available) {
  const kelp_layout::style::Style& s = e.style();
  // Without a full style, bits 2 and 3 of kinds hold the unit code of the height. The shift binds
  // tighter than the mask: kinds of binary 0110 gives 01.
  if (!s.has_full() && (s.kinds >> 2 & 3) == kelp_layout::style::kPointsCode) return s.height;
  if (s.has_full() && s.full->size.height.unit == Unit::Points) return s.full->size.height.value;
  return available;
}

// Tells whether the stored row keys can stand. They are the keys after renaming, so rows a, a
// stored as a, a#dup1 differ when compared key by key and take the full key path again.
bool keys_unchanged(ViewCx& cx, const VirtualStackState& state, const el::El& stack, const el::VirtualRows* builder) {
  const std::vector<std::string>& stored = state.list.row_keys;
  if (builder != nullptr) {
    // A partial pass takes the stored keys as they are, without asking the builder for its count
    // or keys.
    if (cx.partial) return true;
    // A set version equal to the stored revision saves a key call per row; the row count must
    // still agree.
    if (stack.rows_version() && state.revision == stack.rows_version()) return builder->row_count == stored.size();
    if (builder->row_count != stored.size()) return false;
    for (std::uint64_t i = 0; i < stored.size(); ++i) {
      if (builder->row_key_fn(*cx.states, i) != stored[i]) return false;
    }
    return true;
  }
  const std::vector<el::El>& rows = stack.children();
  if (rows.size() != stored.size()) return false;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // A child without a key counts as a change, which leads to virtual_row_keys, where the missing
    // key stops the program.
    if (!rows[i].key() || *rows[i].key() != stored[i]) return false;
  }
  return true;
}

// Asks for each key in row order, so position i in the result is row i. It dereferences cx.states,
// which expand_stack has checked for a builder.
std::vector<std::string> builder_keys(ViewCx& cx, const el::VirtualRows& builder) {
  std::vector<std::string> keys;
  keys.reserve(builder.row_count);
  for (std::uint64_t i = 0; i < builder.row_count; ++i) keys.push_back(builder.row_key_fn(*cx.states, i));
  return keys;
}

// Adds the room of the rows left out to the stack's own padding: a padding_start of 8 and a
// top_spacer of 200 give a top padding of 208. The sums start from the padding saved in the list,
// not from the style, so spacers do not pile up.
void set_spacers(el::El& stack, const VirtualList& list) {
  kelp_layout::style::Style style = stack.take_style();
  style.set_padding_top(list.padding_start + list.top_spacer);
  style.set_padding_bottom(list.padding_end + list.bottom_spacer);
  stack.set_style(std::move(style));
}

// Moves the records to the collector when the context has one; otherwise they go to dedupe_keys at
// once.
void report(ViewCx& cx, std::vector<DuplicateKey> records) {
  if (records.empty()) return;
  if (cx.duplicates != nullptr) {
    for (DuplicateKey& r : records) cx.duplicates->push_back(std::move(r));
  } else {
    dedupe_keys(records);
  }
}

// The row holding the focus when it lies outside the window; the focused
// row key is remembered whenever the focus lies inside the stack.
std::optional<std::uint64_t> focused_row_outside(const ViewCx& cx, std::string_view path, VirtualStackState& state) {
  // A focus on the stack itself names no row. It must leave here, as the substr below would start
  // past the end of the path and throw.
  if (!cx.focused_path || !key_path::is_self_or_below(*cx.focused_path, path) || *cx.focused_path == path) {
    return std::nullopt;
  }
  const std::string_view rest = std::string_view(*cx.focused_path).substr(path.size() + 1);
  // With a stack at a/list and the focus at a/list/r7/input, the key is r7. It is stored before
  // the lookup, so it is remembered even if the row is in the window or no longer exists.
  state.focused_row_key = std::string(rest.substr(0, rest.find('/')));
  const auto row = state.list.row_index_for_key(*state.focused_row_key);
  if (!row || (*row >= state.list.start && *row < state.list.end)) return std::nullopt;
  return row;
}

// The keys of the rows the selection keeps of the stack at `path`; none
// when the window keeps none or nothing of that stack.
const std::vector<std::string>* kept_keys(const ViewCx& cx, std::string_view path) {
  return cx.selection_rows != nullptr ? cx.selection_rows->keys(path) : nullptr;
}

bool keeps_row(const std::vector<std::string>& kept, std::string_view row_key) {
  return std::ranges::find(kept, row_key) != kept.end();
}

// Indexes row_keys without a check, so row must be below the row count. It also reads
// state.hidden, which materialise_rows sets first.
KeptRowPlace row_place(std::string_view path, const VirtualStackState& state, std::uint64_t row,
                       std::optional<std::string_view> scope) {
  return KeptRowPlace{
      .stack_path = path, .row_key = state.list.row_keys[row], .row = row, .scope = scope, .hidden = state.hidden};
}

// Rows outside the window are built all the same when one holds the focus
// (its live edit states are kept while it is not shown) or the selection
// keeps it (its texts are recorded afresh, so that the selection reads what
// the row holds now); each is built once, through the same row build as the
// window's rows, and dropped.
void build_rows_outside(ViewCx& cx, std::string_view path, VirtualStackState& state,
                        std::optional<std::string_view> scope) {
  const VirtualList& list = state.list;
  const std::optional<std::uint64_t> focus = focused_row_outside(cx, path, state);
  const std::vector<std::string>* kept = kept_keys(cx, path);
  std::vector<std::uint64_t> rows;
  if (focus) rows.push_back(*focus);
  if (kept != nullptr) {
    for (const std::string& key : *kept) {
      const auto row = list.row_index_for_key(key);
      // The focused row is already listed, and the last test keeps it from being built twice. An
      // empty focus compares unequal to a found row, so it excludes nothing.
      if (row && (*row < list.start || *row >= list.end) && row != focus) rows.push_back(*row);
    }
  }
  for (const std::uint64_t row : rows) {
    const std::string& key = list.row_keys[row];
    const el::El built = remount::build_row(*state.builder, *cx.states, path, key, row, cx.duplicates);
    // Edit states are collected for the focused row alone. A row that is both focused and kept by
    // the selection passes through both steps from one build.
    if (row == focus) collect_edit_states(built, path, row, state.hidden, cx.kept_edits);
    if (kept != nullptr && keeps_row(*kept, key)) cx.selection_rows->record(built, row_place(path, state, row, scope));
  }
}

// The rows of the window, built by the row builder, each under a memo scope
// of its own and checked for repeated keys inside.
void build_rows(ViewCx& cx, el::El& stack, std::string_view path, VirtualStackState& state) {
  VirtualList& list = state.list;
  std::vector<el::El> rows;
  rows.reserve(list.end - list.start);
  for (std::uint64_t i = list.start; i < list.end; ++i) {
    const std::string& key = list.row_keys[i];
    el::El row = remount::build_row(*state.builder, *cx.states, path, key, i, cx.duplicates);
    row.flags_mut().quiet_entry = list.row_settled(i, cx.generation);
    rows.push_back(std::move(row));
  }
  stack.take_children();
  stack = std::move(stack).children(std::move(rows));
}

// On the first pass, the key of the child holding the focus when the focus
// lies inside the stack (none when no child holds it).
void focused_row_from_children(const ViewCx& cx, const el::El& stack, std::string_view path,
                               VirtualStackState& state) {
  // A repeated pass leaves the key that the first pass found untouched.
  if (cx.repeated_pass || !cx.focused_path) return;
  const std::string_view focused = *cx.focused_path;
  // The slash test keeps siblings apart: a/list2 starts with a/list, yet lies outside that stack.
  if (!(focused.size() > path.size() && focused.starts_with(path) && focused[path.size()] == '/')) return;
  const std::string_view rest = focused.substr(path.size() + 1);
  const std::string_view row = rest.substr(0, rest.find('/'));
  // Cleared before the search, so the key of a row that has gone does not linger.
  state.focused_row_key.reset();
  for (const el::El& c : stack.children()) {
    if (c.key() && *c.key() == row) {
      state.focused_row_key = std::string(row);
      return;
    }
  }
}

// Children inside the window stay; the others are parked in the state, their
// live edit states kept and, for the rows the selection keeps, their texts
// recorded afresh.
void partition_rows(ViewCx& cx, el::El& stack, std::string_view path, VirtualStackState& state,
                    std::optional<std::string_view> scope) {
  VirtualList& list = state.list;
  const std::vector<std::string>* selected = kept_keys(cx, path);
  std::vector<el::El> all = stack.take_children();
  std::vector<el::El> kept;
  kept.reserve(list.end - list.start);
  // Child i is row i of the list, because row_keys was either compared with these children or made
  // from them just before.
  for (std::uint64_t i = 0; i < all.size(); ++i) {
    if (i >= list.start && i < list.end) {
      all[i].flags_mut().quiet_entry = list.row_settled(i, cx.generation);
      kept.push_back(std::move(all[i]));
    } else {
      // Edit states and texts are read before the row is moved into parked; afterwards the element
      // here is moved-from.
      collect_edit_states(all[i], path, i, state.hidden, cx.kept_edits);
      if (selected != nullptr && keeps_row(*selected, list.row_keys[i])) {
        cx.selection_rows->record(all[i], row_place(path, state, i, scope));
      }
      state.parked.insert_or_assign(i, std::move(all[i]));
    }
  }
  stack = std::move(stack).children(std::move(kept));
}

// Hidden and scope go into the state before any row is handled, since row_place reads them there.
// The scope is copied because the view may point at a path local to expand. Parked rows are keyed
// by index and are cleared so that none from an earlier order remain.
void materialise_rows(ViewCx& cx, el::El& stack, std::string_view path, VirtualStackState& state, bool hidden,
                      std::optional<std::string_view> scope) {
  state.hidden = hidden;
  state.selection_scope = scope ? std::optional<std::string>(*scope) : std::nullopt;
  state.parked.clear();
  if (state.builder) {
    build_rows_outside(cx, path, state, scope);
    build_rows(cx, stack, path, state);
  } else {
    focused_row_from_children(cx, stack, path, state);
    partition_rows(cx, stack, path, state, scope);
  }
}

// The order of steps matters: keys settle the anchor, the anchor gives the shift, the shifted
// position picks the window, and the window sets spacers and rows. The direct parent must be a
// scroll viewport.
void expand_stack(ViewCx& cx, el::El& e, const std::string& path, const MeasureParent& parent,
                  const MeasureArgs& args, bool hidden, std::optional<std::string_view> scope) {
  if (!e.growth()) base::fatal("`.virtualize(..)` at " + path + " needs `.growth(GrowthSpec)` on the same element");
  if (parent.scroll == el::ScrollKind::None) base::fatal(kNotInViewport);
  const Viewport viewport = viewport_of(cx, parent.path, parent.scroll, args.pin);
  // An unbounded parent falls back to the window height, and a height from the retained list beats
  // both: infinite extent in a window of 900 gives 900, or 640 if the viewport was laid out at 640
  // before.
  float viewport_extent = std::isfinite(parent.extent) ? parent.extent : cx.window_height;
  if (auto previous = node_index_for_path(cx.retained, parent.path)) {
    viewport_extent = cx.retained.list[*previous].height();
  }

  VirtualStackState& state = cx.stacks[path];
  state.key_path = path;
  VirtualList& list = state.list;
  // Keeps the estimate at 1 or more: no estimate gives 1, and 0.25 is raised to 1.
  list.set_estimated_row_extent(std::max(e.estimated_row_extent().value_or(1.0f), 1.0f));
  list.viewport_key = std::string(parent.path);
  // A repeated pass keeps the extent update_virtual_stacks read from the new layout; the value
  // computed above is older or a guess.
  if (!cx.repeated_pass) list.viewport_extent = viewport_extent;

  // The stack's own padding must be read before set_spacers overwrites it, or the spacers would be
  // taken for padding.
  const kelp_layout::style::FullStyle full = e.style().expand();
  list.padding_start = points_or_stop(full.padding.top);
  list.padding_end = points_or_stop(full.padding.bottom);
  // The scroll offset counts from the viewport's content, the position from the stack's start: an
  // offset of 500 and an origin of 120 give 380. An offset of 50 gives -70, which is raised to 0
  // below.
  float position = static_cast<float>(viewport.offset) - list.origin;
  const float gap = column_gap(full);
  // Row offsets include the gap, so a changed gap means they must be computed again.
  if (!(gap == list.gap)) {
    list.gap = gap;
    list.offsets_dirty = true;
  }

  const el::Rc<el::VirtualRows> builder = e.virtual_rows();
  if (builder && !e.children().empty()) {
    base::fatal("`.virtual_rows(..)` at " + path + " builds its own rows; it takes no children");
  }
  if (builder && cx.states == nullptr) base::fatal("virtual rows need the window's state");
  position = std::max(position, 0.0f);

  if (keys_unchanged(cx, state, e, builder.get())) {
    list.refresh_anchor(viewport.follows_end, position);
  } else {
    std::vector<std::string> keys = builder ? builder_keys(cx, *builder) : virtual_row_keys(e);
    dedupe_row_keys(cx, keys, path);
    if (!builder) {
      // Renamed keys are written back to the children, so that the key paths and the heights
      // recorded after layout match the keys in the list.
      for (std::size_t i = 0; i < keys.size(); ++i) e.children_mut()[i].set_key(keys[i]);
    }
    // Must run before set_row_keys, because it compares the new keys with those still in the list.
    const bool keep_visible = keeps_visible_row(cx, state, keys, path, args, viewport.follows_end);
    list.anchor = list.set_row_keys(std::move(keys), cx.generation, keep_visible, position);
    if (!keep_visible) list.anchor.reset();
  }
  // Stored only after keys_unchanged has compared the old revision with the new one.
  state.revision = e.rows_version();
  state.builder = builder;

  const float shift = list.anchor_shift();
  position += shift;
  // Position and scroll offset move by the same shift, which holds the anchor row still on screen:
  // if it now lies 60 lower, an offset of 300 becomes 360. A viewport that follows its end is left
  // alone.
  if (!viewport.follows_end && viewport.state != nullptr) {
    viewport.state->y.offset = std::max(0.0, viewport.state->y.offset + shift);
  }
  position = std::max(position, 0.0f);

  // The keys of the last window are offered to the choice only for builder rows, on a first pass
  // without a pin.
  const bool prefer_built = builder && !cx.repeated_pass && !args.pin;
  list.window(viewport.follows_end, prefer_built ? &state.window_keys : nullptr, position);
  // Comes after window() so that the full range replaces the chosen one.
  if (args.all_rows) list.set_window(0, list.row_count());

  // Notes the rows that were in the last window and are outside the new one; keys no longer in the
  // list are passed over. This needs the new window and the old keys, so the clearing waits until
  // after it.
  for (const std::string& key : state.window_keys) {
    const auto row = list.row_index_for_key(key);
    if (row && (*row < list.start || *row >= list.end)) cx.left_rows.insert(path + "/" + key);
  }
  state.window_keys.clear();

  set_spacers(e, list);
  materialise_rows(cx, e, path, state, hidden, scope);
}

}  // namespace

namespace {

// Whether a row of the stack's node in the previous list was drawn away from
// its laid-out place.
bool previous_row_shifted(const ViewCx& cx, std::string_view path) {
  const std::optional<std::uint32_t> stack = node_index_for_path(cx.retained, path);
  if (!stack) return false;
  const FlatList& list = cx.retained.list;
  // Parents come before their children, so the subtree ends at the first node whose parent index
  // is below the stack's. With the stack at 4 and a row at 5, a node with parent 5 is skipped as
  // lying inside that row, and one with parent 2 ends the loop.
  for (std::uint32_t i = *stack + 1; i < list.size() && list[i].parent && *list[i].parent >= *stack; ++i) {
    if (*list[i].parent != *stack) continue;
    if (paint_of(list[i]).offset[0] != 0.0f || paint_of(list[i]).offset[1] != 0.0f) return true;
  }
  return false;
}

}  // namespace

bool keeps_visible_row(const ViewCx& cx, const VirtualStackState& state, const std::vector<std::string>& keys,
                       std::string_view path, const MeasureArgs& args, bool follows_end) {
  const VirtualList& list = state.list;
  // The new keys are already unique, so an equal count with every key known means a pure reorder:
  // a, b, c to c, a, b qualifies, a, b, c to a, b, d does not.
  const bool same_rows = keys.size() == list.row_keys.size() &&
                         std::ranges::all_of(keys, [&](const std::string& k) { return list.rows.contains(k); });
  if (!same_rows) return !follows_end;
  if (!args.handlers_ran && !args.pin) return false;
  if (previous_row_shifted(cx, path)) return false;
  return !follows_end;
}

// Returns the keys in child order with repeats left in; dedupe_row_keys deals with those. A child
// without a key stops the program.
std::vector<std::string> virtual_row_keys(const el::El& stack) {
  std::vector<std::string> keys;
  keys.reserve(stack.children().size());
  for (const el::El& c : stack.children()) {
    if (!c.key()) base::fatal(kRowsNeedKeys);
    keys.push_back(*c.key());
  }
  return keys;
}

// The first holder of a key keeps it and later ones take the lowest free number. For a, a, a#dup1,
// a the second becomes a#dup2, as a#dup1 is in use further on, and the last becomes a#dup3.
void dedupe_row_keys(ViewCx& cx, std::vector<std::string>& keys, std::string_view stack_path) {
  std::unordered_set<std::string> all(keys.begin(), keys.end());
  if (all.size() == keys.size()) return;
  std::vector<DuplicateKey> records;
  // The messages are made from the keys before renaming, while the repeats can still be seen.
  for (auto& [message, key] : el::duplicate_row_key_messages(keys, stack_path)) {
    records.push_back({std::move(key), std::move(message)});
  }
  std::unordered_set<std::string> seen;
  for (std::string& key : keys) {
    if (seen.insert(key).second) continue;
    std::string renamed;
    for (std::uint64_t n = 1;; ++n) {
      renamed = key + "#dup" + std::to_string(n);
      // Checking the full set as well as the seen one avoids a name that a later row already has.
      if (!all.contains(renamed) && !seen.contains(renamed)) break;
    }
    all.insert(renamed);
    seen.insert(renamed);
    key = std::move(renamed);
  }
  report(cx, std::move(records));
}

// Visits an element before its children, and passes over a subtree whose root is not marked for
// expansion.
void expand(ViewCx& cx, el::El& e, std::string_view parent_path, std::uint64_t index, const MeasureParent& parent,
            float available, const MeasureArgs& args, bool hidden) {
  if (!e.expand()) return;
  // Pending children must be merged before the stack reads its rows and the loop below walks them.
  merge_pending_children(e);
  const std::string path = key_path::join(parent_path, e.key(), index);
  const float extent = child_extent(e, available);
  const bool hide = hidden || e.flags().hidden;
  // The scope may view the local path, which outlives the recursion below; whatever must last
  // longer needs a copy.
  const std::optional<std::string_view> scope =
      e.flags().selection_scope ? std::optional<std::string_view>(path) : parent.scope;
  // Runs before the loop over the children, so the walk goes on only into the rows of the window,
  // and stacks nested in parked rows are not expanded.
  if (e.flags().virtualize) expand_stack(cx, e, path, parent, args, hide, scope);
  const el::ScrollKind scroll = e.visual() ? e.visual()->scroll_kind : el::ScrollKind::None;
  std::uint64_t i = 0;
  for (el::El& child : e.children_mut()) {
    expand(cx, child, path, i++, MeasureParent{.path = path, .scroll = scroll, .extent = extent, .scope = scope},
           extent, args, hide);
  }
}

// Expects a list whose sizes are final. A stack or viewport missing from it is skipped, and a
// stale stack does not end the loop, so the others still get their measurements.
bool update_virtual_stacks(ScrollStates& scroll_states, VirtualStacks& stacks, const FlatList& list, bool pin) {
  const auto find = [&](std::string_view path) -> std::optional<std::uint32_t> {
    for (std::uint32_t i = 0; i < list.size(); ++i) {
      if (list[i].key_path == path) return i;
    }
    return std::nullopt;
  };
  bool stale = false;
  for (auto& [path, state] : stacks) {
    const std::optional<std::uint32_t> stack = find(path);
    if (!stack) continue;
    VirtualList& vl = state.list;
    // An empty parent compares less than any index, so a root node ends the subtree too.
    for (std::uint32_t i = *stack + 1; i < list.size() && list[i].parent >= *stack; ++i) {
      if (list[i].parent != *stack) continue;
      if (!list[i].key) base::fatal(kRowsNeedKeys);
      // Only the rows that were laid out get a recorded height here.
      vl.record_row_extent(*list[i].key, list[i].height());
    }
    const std::optional<std::uint32_t> viewport = find(vl.viewport_key);
    if (!viewport) continue;
    const FlatNode& vp = list[*viewport];
    vl.viewport_extent = vp.height();
    // The distance from the viewport's top to the stack's: tops at 150 and 30 give an origin of
    // 120.
    vl.origin = std::max(list[*stack].rect.y0 - vp.rect.y0, 0.0f);
    const el::ScrollKind kind = vp.visual ? vp.visual->scroll_kind : el::ScrollKind::None;
    if (kind == el::ScrollKind::None) base::fatal("a virtual stack's viewport is no scroll viewport");

    ScrollState* s = nullptr;
    if (auto it = scroll_states.find(vp.id); it != scroll_states.end()) s = &it->second;
    const bool stick = kind == el::ScrollKind::StickToEnd;
    bool follows = false;
    double offset = 0;
    if (pin && stick) {
      follows = true;
      offset = s != nullptr ? s->y.offset : 0.0;
    } else if (s == nullptr) {
      follows = stick;
    } else if (s->pinned) {
      follows = true;
      offset = s->y.offset;
    } else {
      // The heights just recorded can move the anchor row, so the offset is corrected before it is
      // used for the check below.
      s->y.offset = std::max(0.0, s->y.offset + vl.anchor_shift());
      offset = s->y.offset;
    }

    const auto o = vl.offsets();
    const std::uint64_t n = vl.row_count();
    const float g = vl.gap;
    // Offsets count a gap after the last row as well: three rows of 20 with a gap of 4 end at 72,
    // and the total is 68.
    const float total = n > 0 ? o[n] - g : 0.0f;
    const float window_bottom = vl.end > 0 ? o[vl.end] - g : 0.0f;
    const float x = vl.viewport_extent;
    const float s_before = vl.top_spacer;
    bool this_stale;
    if (follows) {
      // At the end, only rows missing above can leave a hole. With the window's bottom at 1000 and
      // a top spacer of 700, the rows fill 300, so a viewport of 400 is not covered unless the
      // window starts at row 0.
      this_stale = vl.start > 0 && x > std::max(window_bottom - s_before, 0.0f);
    } else {
      // Limits the position to what can be scrolled: content of 1016 in a viewport of 400 stops at
      // 616, even if the offset says 900.
      const float p = std::min(std::max(vl.padding_start + total + vl.padding_end - x, 0.0f),
                               std::max(static_cast<float>(offset) - vl.origin, 0.0f));
      // Stale when blank spacer shows above or below while rows remain on that side. Without
      // padding, a window from 200 to 600 covers a viewport of 300 at 250, but not at 350, where
      // it reaches 650.
      this_stale = (vl.start > 0 && s_before + vl.padding_start > p) ||
                   (vl.end < n && p + x > window_bottom + vl.padding_start);
    }
    stale |= this_stale;
  }
  return stale;
}

}  // namespace measure
}  // namespace kelp::commit
