#pragma once
// The read-back after a layout of virtual stacks: each stack records its rows' laid-out
// extents, its viewport's extent and its own offset inside the viewport's content, and
// answers whether its window of rows still covers what the viewport shows.

#include <span>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/remount/scroll_state.h"
#include "kelp/runtime/virtual/stack_state.h"

namespace kelp::commit::measure {

// True when some stack's window no longer covers its viewport. `pin`: the commit asks
// stick-to-end viewports to follow their end.
bool windows_stale(ScrollStates& scrolls, runtime::virtual_list::VirtualStacks& stacks,
                   std::span<const FlatNode> nodes, bool pin);

// Whether one window leaves part of its viewport uncovered: rows n, window
// [start, end), content extent x, position p (stack coordinates).
bool window_stale(const runtime::virtual_list::VirtualList& list, bool at_end, float p);

}  // namespace kelp::commit::measure
