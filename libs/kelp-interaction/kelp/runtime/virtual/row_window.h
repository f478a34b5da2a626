#pragma once
// Where a virtual stack stands in its viewport: the scroll record of the
// viewport, the stack's offset in it, and the event word of a row window.

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "kelp/commit/flat_list.h"
#include "kelp/commit/scroll_requests.h"
#include "kelp/runtime/virtual/stack_state.h"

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

// The scroll record of the viewport at key path `viewport`; null when the
// viewport or its record is missing.
const commit::scroll_requests::ContainerScroll* scroll_of(std::span<const commit::FlatNode> nodes, const Scrolls& scrolls,
                                                  std::string_view viewport);
// Where a stack stands against its viewport's scroll record.
StackOffset offset_in(const commit::scroll_requests::ContainerScroll& s, const virtual_list::VirtualList& list);

// Offset 0, not pinned, when the viewport or its scroll record is missing.
StackOffset stack_offset(std::span<const commit::FlatNode> nodes, const Scrolls& scrolls,
                         const virtual_list::VirtualStackState& state);

// The event's rows: first in the low half of its word, end in the high half.
std::uint64_t rows_word(virtual_list::RowRange rows);

}  // namespace kelp::runtime::virtual_window
