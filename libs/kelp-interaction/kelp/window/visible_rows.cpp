/*
 * Compares the rows each virtual stack shows with those last recorded in `requested`, and queues
 * an event where they differ. A separate pair of read-only checks asks whether built rows still
 * suffice. Both paths turn the viewport's scroll record into a pinned state and an offset, which
 * the stack's list then judges, and both pass over stacks that are leaving.
 */
#include "kelp/window/visible_rows.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/flat_tree.h"
#include "kelp/runtime/leaving.h"
#include "kelp/window_state/window_state.h"

namespace kelp::window {
namespace {

using runtime::virtual_list::RowRange;
using runtime::virtual_window::Requested;
using runtime::virtual_window::Scrolls;
using runtime::virtual_window::StackOffset;

// The stack's pending event gives way to the newer window.
void replace_event(runtime::EventQueue& queue, std::string_view path, RowRange rows) {
  // The queue is emptied, filtered and refilled, and the new event goes last. If a stack moves to
  // rows 10 to 20 and then to 12 to 22 before the queue is drained, only the second event remains.
  std::vector<runtime::QueuedEvent> all = queue.take();
  std::erase_if(all, [&](const runtime::QueuedEvent& q) { return q.event.kind == runtime::EventKind::visible_rows && q.event.key == path; });
  queue.append(std::move(all));
  runtime::InputEvent e(runtime::EventKind::visible_rows, std::string(path));
  e.word = runtime::virtual_window::rows_word(rows);
  queue.push(std::move(e));
}

}  // namespace

bool refresh_visible_rows(window_state::WindowState& rt, const Scrolls& scrolls, Requested& requested) {
  // Done before the early return, so that entries go even when the last stack has gone. A stack
  // that later returns under the same path counts as new and is told its rows again.
  std::erase_if(requested, [&](const auto& e) { return !rt.virtual_stacks.contains(e.first); });
  if (rt.virtual_stacks.empty() || rt.nodes.empty()) return false;
  bool changed = false;
  for (std::uint32_t i = 0; i < rt.nodes.size(); ++i) {
    const commit::FlatNode& n = rt.nodes[i];
    if (!n.handlers || !n.handlers->on_visible_rows) continue;
    const auto state = rt.virtual_stacks.find(n.key_path);
    // A leaving stack keeps its last rows.
    if (state == rt.virtual_stacks.end() || runtime::in_leaving_subtree(rt.nodes, rt.motion.get(), i)) continue;
    const StackOffset at = runtime::virtual_window::stack_offset(rt.nodes, scrolls, state->second);
    const RowRange rows = state->second.list.visible_rows(at.pinned, at.offset);
    // A new entry already holds `rows`, so `fresh` is what makes the first sighting count as a
    // change. A stack first seen at rows 0 to 9 queues an event, the same rows next frame queue
    // nothing, and 1 to 10 queues again.
    const auto [entry, fresh] = requested.try_emplace(n.key_path, rows);
    if (!fresh && entry->second == rows) continue;
    entry->second = rows;
    replace_event(rt.events, n.key_path, rows);
    changed = true;
  }
  return changed;
}

bool virtual_row_for_key(const window_state::WindowState& rt, const Scrolls& scrolls, std::string_view path,
                   const runtime::virtual_list::VirtualStackState& state) {
  const std::optional<std::uint32_t> stack = commit::index_of_path(rt.nodes, path);
  if (!stack || runtime::in_leaving_subtree(rt.nodes, rt.motion.get(), *stack)) return false;
  const commit::scroll_requests::ContainerScroll* s = runtime::virtual_window::scroll_of(rt.nodes, scrolls, state.list.viewport_key);
  if (!s) return false;
  const StackOffset at = runtime::virtual_window::offset_in(*s, state.list);
  return state.list.needs_rewindow(at.pinned, at.offset);
}

bool any_needs_rows(const window_state::WindowState& rt, const Scrolls& scrolls, bool builder_only) {
  for (const auto& [path, state] : rt.virtual_stacks) {
    if (builder_only && !state.builder) continue;
    // Stops at the first stack that needs rows, so the result does not tell which one it was.
    if (virtual_row_for_key(rt, scrolls, path, state)) return true;
  }
  return false;
}

}  // namespace kelp::window
