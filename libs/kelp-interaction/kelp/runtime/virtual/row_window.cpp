#include "kelp/runtime/virtual/row_window.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/flat_tree.h"
#include "kelp/runtime/leaving.h"
#include "kelp/window_state/window_state.h"

namespace kelp::runtime::virtual_window {
namespace {

using virtual_list::RowRange;

const commit::scroll_requests::ContainerScroll* scroll_of(std::span<const commit::FlatNode> nodes, const Scrolls& scrolls,
                                                  std::string_view viewport) {
  const std::optional<std::uint32_t> vp = commit::index_of_path(nodes, viewport);
  if (!vp) return nullptr;
  const auto s = scrolls.find(nodes[*vp].id);
  return s == scrolls.end() ? nullptr : &s->second;
}

StackOffset offset_in(const commit::scroll_requests::ContainerScroll& s, const virtual_list::VirtualList& list) {
  return {.offset = std::max(static_cast<float>(s.y.offset) - list.origin, 0.0f), .pinned = s.pinned};
}

// The stack's pending event gives way to the newer window.
void replace_event(EventQueue& queue, std::string_view path, RowRange rows) {
  std::vector<QueuedEvent> all = queue.take();
  std::erase_if(all, [&](const QueuedEvent& q) { return q.event.kind == EventKind::visible_rows && q.event.key == path; });
  queue.append(std::move(all));
  InputEvent e(EventKind::visible_rows, std::string(path));
  e.word = rows_word(rows);
  queue.push(std::move(e));
}

}  // namespace

std::uint64_t rows_word(RowRange rows) {
  const auto half = [](std::uint64_t v) { return std::min<std::uint64_t>(v, 0xffffffffu); };
  return half(rows.first) | half(rows.last) << 32;
}

StackOffset stack_offset(std::span<const commit::FlatNode> nodes, const Scrolls& scrolls,
                         const virtual_list::VirtualStackState& state) {
  const commit::scroll_requests::ContainerScroll* s = scroll_of(nodes, scrolls, state.list.viewport_key);
  return s ? offset_in(*s, state.list) : StackOffset{};
}

bool refresh(window_state::WindowState& rt, const Scrolls& scrolls, Requested& requested) {
  std::erase_if(requested, [&](const auto& e) { return !rt.virtual_stacks.contains(e.first); });
  if (rt.virtual_stacks.empty() || rt.nodes.empty()) return false;
  bool changed = false;
  for (std::uint32_t i = 0; i < rt.nodes.size(); ++i) {
    const commit::FlatNode& n = rt.nodes[i];
    if (!n.handlers || !n.handlers->on_visible_rows) continue;
    const auto state = rt.virtual_stacks.find(n.key_path);
    // A leaving stack keeps its last rows.
    if (state == rt.virtual_stacks.end() || in_leaving_subtree(rt, i)) continue;
    const StackOffset at = stack_offset(rt.nodes, scrolls, state->second);
    const RowRange rows = state->second.list.visible_rows(at.pinned, at.offset);
    const auto [entry, fresh] = requested.try_emplace(n.key_path, rows);
    if (!fresh && entry->second == rows) continue;
    entry->second = rows;
    replace_event(rt.events, n.key_path, rows);
    changed = true;
  }
  return changed;
}

bool virtual_row_for_key(const window_state::WindowState& rt, const Scrolls& scrolls, std::string_view path,
                   const virtual_list::VirtualStackState& state) {
  const std::optional<std::uint32_t> stack = commit::index_of_path(rt.nodes, path);
  if (!stack || in_leaving_subtree(rt, *stack)) return false;
  const commit::scroll_requests::ContainerScroll* s = scroll_of(rt.nodes, scrolls, state.list.viewport_key);
  if (!s) return false;
  const StackOffset at = offset_in(*s, state.list);
  return state.list.needs_rewindow(at.pinned, at.offset);
}

bool any_needs_rows(const window_state::WindowState& rt, const Scrolls& scrolls, bool builder_only) {
  for (const auto& [path, state] : rt.virtual_stacks) {
    if (builder_only && !state.builder) continue;
    if (virtual_row_for_key(rt, scrolls, path, state)) return true;
  }
  return false;
}

}  // namespace kelp::runtime::virtual_window
