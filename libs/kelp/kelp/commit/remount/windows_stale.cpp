/*
 * After a layout, feeds measured geometry back into the virtual stacks and tells whether a window
 * of rows no longer covers its viewport. For each stack, row extents are recorded first, then
 * viewport extent and origin, and the scroll position is resolved last, since the coverage test
 * reads all of them.
 */
#include "kelp/commit/remount/windows_stale.h"

#include <algorithm>
#include <optional>

#include "base/fatal.h"

namespace kelp::commit::measure {
namespace {

std::optional<std::uint32_t> node_by_path(std::span<const FlatNode> nodes, std::string_view path) {
  for (std::uint32_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i].key_path == path) return i;
  }
  return std::nullopt;
}

}  // namespace

bool window_stale(const runtime::virtual_list::VirtualList& list, bool at_end, float position) {
  const std::uint64_t n = list.row_count();
  const auto o = list.offsets();
  const float g = list.gap;
  // Offsets count a gap after every row, so the last one is taken off.
  const float total = n > 0 ? o[n] - g : 0.0f;
  const float bottom = list.end > 0 ? o[list.end] - g : 0.0f;
  const float x = list.viewport_extent, s = list.top_spacer, pt = list.padding_start, pb = list.padding_end;
  // At the end only the built height counts: with no gap, rows of 20 and window [10, 14), 280 -
  // 200 = 80 leaves a viewport of 100 uncovered.
  if (at_end) return list.start > 0 && x > std::max(bottom - s, 0.0f);
  // The position is held within the scrollable range first, so an offset past the end is not
  // mistaken for a gap.
  const float p = std::min(std::max(pt + total + pb - x, 0.0f), std::max(position, 0.0f));
  // An edge counts only while rows remain beyond it. For that same window without padding,
  // position 190 fails at the top (200 > 190) and 210 at the bottom (310 > 280).
  return (list.start > 0 && s + pt > p) || (list.end < n && p + x > bottom + pt);
}

bool windows_stale(ScrollStates& scrolls, runtime::virtual_list::VirtualStacks& stacks,
                   std::span<const FlatNode> nodes, bool pin) {
  bool stale = false;
  for (auto& [path, state] : stacks) {
    runtime::virtual_list::VirtualList& list = state.list;
    const std::optional<std::uint32_t> stack = node_by_path(nodes, path);
    if (!stack) continue;
    for (std::uint32_t i = *stack + 1; i < nodes.size() && nodes[i].parent && *nodes[i].parent >= *stack; ++i) {
      // Only direct children are rows; deeper nodes of the subtree are passed over.
      if (*nodes[i].parent != *stack) continue;
      if (!nodes[i].key) base::fatal("virtual rows require stable keys");
      list.record_row_extent(*nodes[i].key, nodes[i].height());
    }
    const std::optional<std::uint32_t> viewport = node_by_path(nodes, list.viewport_key);
    if (!viewport) continue;
    const FlatNode& vp = nodes[*viewport];
    list.viewport_extent = vp.height();
    list.origin = std::max(nodes[*stack].rect.y0 - vp.rect.y0, 0.0f);
    if (!vp.visual || !vp.visual->scrolls()) base::fatal("virtual stack must be the direct child of a scroll viewport");
    const bool stick = vp.visual->scroll_kind == el::ScrollKind::StickToEnd;
    const auto rec = scrolls.find(vp.id);
    bool at_end = false;
    float offset = 0;
    if (pin && stick) {
      at_end = true;
      offset = rec != scrolls.end() ? static_cast<float>(rec->second.offset) : 0.0f;
    } else if (rec == scrolls.end()) {
      at_end = stick;
    } else if (rec->second.pinned) {
      at_end = true;
      offset = static_cast<float>(rec->second.offset);
    } else {
      // Only an unpinned offset takes the anchor shift, and it is written back to the retained
      // record, never below zero.
      rec->second.offset = std::max(rec->second.offset + static_cast<double>(list.anchor_shift()), 0.0);
      offset = static_cast<float>(rec->second.offset);
    }
    // The call stands before the || and the loop has no early exit, so later stacks are still
    // measured once one is stale. Subtracting the origin gives stack coordinates: offset 300 under
    // a header of 30 is position 270.
    stale = window_stale(list, at_end, offset - list.origin) || stale;
  }
  return stale;
}

}  // namespace kelp::commit::measure
