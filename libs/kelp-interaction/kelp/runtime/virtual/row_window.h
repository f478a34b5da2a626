#pragma once
// The rows a virtual stack's viewport shows, kept in step with scrolling: each
// frame the visible rows of every stack are worked out from its viewport's
// offset, and a change is told to the stack's `on_visible_rows` handler
// through one pending event per stack. And whether a stack's built rows
// still cover its viewport.

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "kelp/commit/flat_list.h"
#include "kelp/commit/scroll_requests.h"
#include "kelp/runtime/virtual/stack_state.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::runtime::virtual_window {

// The scroll record of each viewport, by node id.
using Scrolls = std::unordered_map<commit::NodeId, commit::scroll_requests::ContainerScroll>;
// The visible rows last told to each stack, by the stack's key path.
using Requested = std::map<std::string, virtual_list::RowRange, std::less<>>;

// Where a stack stands in its viewport: the viewport's offset less the
// stack's origin (at least 0), and whether the viewport keeps to its end.
struct StackOffset {
  float offset = 0.0f;
  bool pinned = false;
};

// Offset 0, not pinned, when the viewport or its scroll record is missing.
StackOffset stack_offset(std::span<const commit::FlatNode> nodes, const Scrolls& scrolls,
                         const virtual_list::VirtualStackState& state);

// Works out the visible rows of every live stack with an `on_visible_rows`
// handler; a change is stored and queued as a `visible_rows` event that
// replaces the stack's event still pending. True when some stack changed.
// Entries of stacks that are gone are dropped.
bool refresh(window_state::WindowState& rt, const Scrolls& scrolls, Requested& requested);

// Whether the stack at `path` is live and its built rows no longer cover its
// viewport; false when the stack, its viewport or the scroll record is missing.
bool virtual_row_for_key(const window_state::WindowState& rt, const Scrolls& scrolls, std::string_view path,
                   const virtual_list::VirtualStackState& state);

// Whether some stack's built rows no longer cover its viewport (the test above,
// stack by stack); `builder_only` asks only the stacks whose rows come from a
// row builder.
bool any_needs_rows(const window_state::WindowState& rt, const Scrolls& scrolls, bool builder_only);

// The event's rows: first in the low half of its word, end in the high half.
std::uint64_t rows_word(virtual_list::RowRange rows);

}  // namespace kelp::runtime::virtual_window
