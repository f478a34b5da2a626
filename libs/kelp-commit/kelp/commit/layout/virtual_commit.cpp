/*
 * Lays out the previous commit's flat list again, reusing its nodes instead of building new ones.
 * The commit first records an anchor row per stack, then takes the store and nodes out of the
 * context, marks settled rows, resizes the root and runs the layout. The new measurements update
 * the stacks, and only then is the row window judged. On success the outcome owns the store and
 * nodes; otherwise both go back into the context for the next step.
 */
#include "kelp/commit/layout/virtual_commit.h"

#include <algorithm>

#include "base/fatal.h"
#include "kelp/commit/carry_ranges.h"
#include "kelp/commit/flat_node.h"
#include "kelp/commit/flat_tree.h"
#include "kelp/commit/remount/moves.h"
#include "kelp/commit/measure.h"

namespace kelp::commit::virtual_list {
namespace {

const ScrollState* scroll_of(const remount::Context& cx, const std::string& viewport_key) {
  const auto id = cx.path_map.find(viewport_key);
  if (id == cx.path_map.end()) return nullptr;
  const auto rec = cx.scroll_states.find(id->second);
  return rec == cx.scroll_states.end() ? nullptr : &rec->second;
}

// A flat node's parent is a list index, so it is turned back into a store slot here; kNoIndex
// stands for the root's missing parent.
std::uint32_t parent_slot(const kelp_layout::store::LayoutStore& store, std::span<const FlatNode> nodes,
                          std::uint32_t slot) {
  const std::optional<std::uint32_t> parent = nodes[store.flat_index(slot)].parent;
  return parent ? nodes[*parent].layout_slot : kelp_layout::store::kNoIndex;
}

}  // namespace

void capture_anchors(remount::Context& cx) {
  for (auto& [path, state] : cx.stacks) {
    runtime::virtual_list::VirtualList& list = state.list;
    float offset = 0;
    if (const ScrollState* rec = scroll_of(cx, list.viewport_key)) {
      if (rec->pinned) {
        list.anchor.reset();
        continue;
      }
      offset = static_cast<float>(rec->y.offset);
    } else if (const auto vp = commit::index_of_path(cx.previous, list.viewport_key);
               vp && cx.previous[*vp].visual && cx.previous[*vp].visual->scroll_kind == el::ScrollKind::StickToEnd) {
      // With no scroll record, the viewport's previous visual decides: one that sticks to its end
      // gets no anchor, as if pinned, and any other is read at offset 0.
      list.anchor.reset();
      continue;
    }
    // The scroll offset is made relative to the list's origin: offset 100 with origin 40 gives y
    // 60, while offset 30 clamps to 0.
    const float y = std::max(0.0f, offset - list.origin);
    list.anchor = list.row_at_offset(std::min(y, list.max_offset()));
  }
}

bool windows_cover(const remount::Context& cx) {
  for (const auto& [path, state] : cx.stacks) {
    const runtime::virtual_list::VirtualList& list = state.list;
    const ScrollState* rec = scroll_of(cx, list.viewport_key);
    if (!rec) continue;
    const float y = std::max(0.0f, static_cast<float>(rec->y.offset) - list.origin);
    if (list.needs_rewindow(rec->pinned, y) || list.surplus_extent(rec->pinned, y).total > list.viewport_extent) {
      return false;
    }
  }
  return true;
}

std::optional<remount::Outcome> commit(remount::Context& cx) {
  capture_anchors(cx);
  kelp_layout::store::LayoutStore store = std::move(cx.store);
  cx.store = kelp_layout::store::LayoutStore::with_capacity(0);
  FlatList out = std::move(cx.spare);
  out.clear();
  out.reserve(cx.previous.size());

  // Every node moves over in order along the carry-over ranges; a node no range holds
  // (one with live editing state or secret text) is copied.
  std::vector<std::uint8_t> marks;
  std::vector<SpliceRun> ranges;
  relayout::carry_ranges(cx.previous, cx.previous, cx.stacks, cx.path_map, cx.id_map, marks, ranges);
  NodeMoves moves(cx.previous, out);
  auto range = ranges.begin();
  // Ranges are consumed in ascending old_start and both branches keep the order, so a node's index
  // in out equals its index in cx.previous. The id_map lookups and parent indices used below rely
  // on that.
  for (std::uint32_t i = 0; i < cx.previous.size();) {
    if (range != ranges.end() && range->old_start == i) {
      moves.move_nodes(i, i + range->count, std::nullopt, nullptr);
      i += range->count;
      ++range;
    } else {
      moves.copy_node(i++);
    }
  }

  // Row marks: a row present before this commit settles.
  for (auto& [path, state] : cx.stacks) {
    const auto id = cx.path_map.find(path);
    if (id == cx.path_map.end()) continue;
    const auto index = cx.id_map.find(id->second);
    if (index == cx.id_map.end()) continue;
    const std::uint32_t s = index->second;
    // Descendants of s follow it directly, so the scan ends at the first node whose parent lies
    // before s. Deeper nodes and keyless children are passed over.
    for (std::uint32_t j = s + 1; j < out.size() && out[j].parent && *out[j].parent >= s; ++j) {
      if (*out[j].parent != s || !out[j].key) continue;
      const std::optional<std::uint64_t> row = state.list.row_index_for_key(*out[j].key);
      out[j].quiet_entry = row && state.list.row_settled(*row, cx.generation);
    }
  }

  if (out.empty()) base::fatal("a relayout of an empty flat list");
  const std::uint32_t root = out.front().layout_slot;
  kelp_layout::style::Style root_style = store.node(root).style.clone();
  root_style.set_width(box_layout::Length::points(cx.window.width));
  root_style.set_height(cx.window.height_from_content ? box_layout::Length::auto_()
                                                      : box_layout::Length::points(cx.window.height));
  store.set_style(root, std::move(root_style));
  // A secure text is measured afresh: nothing measured from it stays cached.
  for (const FlatNode& n : out) {
    if (n.text && n.text->secure) {
      store.clear_cache_upwards(n.layout_slot, [&](std::uint32_t slot) { return parent_slot(store, out, slot); });
    }
  }

  IdMap node_index;
  relayout::Inputs layout{.window = cx.window,
                          .text = cx.text,
                          .ids = {cx.path_map, cx.id_counter, &node_index},
                          .scroll_states = &cx.scroll_states};
  relayout::Laid laid = relayout::run(layout, std::move(store), root, std::move(out));
  const bool stale = measure::update_virtual_stacks(cx.scroll_states, cx.stacks, laid.nodes, false);
  // windows_cover has to come after the update, since it reads the stacks that the new
  // measurements went into.
  if (stale || !windows_cover(cx)) {
    // Restore precedes the clear because the moved nodes' contents are held in laid.nodes by now.
    // The anchors captured at the start stay set.
    moves.restore(laid.nodes);
    laid.nodes.clear();
    cx.spare = std::move(laid.nodes);
    cx.store = std::move(laid.store);
    return std::nullopt;
  }
  cx.left_rows.clear();
  return remount::Outcome{std::move(laid.store), std::move(laid.nodes), std::move(moves.runs()),
                          std::move(node_index), 0};
}

}  // namespace kelp::commit::virtual_list
