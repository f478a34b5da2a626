/*
 * Finds a viewport's scroll record by key path and derives a stack's offset from it, and packs row
 * ranges into event words.
 */
#include "kelp/runtime/virtual/row_window.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/flat_tree.h"

namespace kelp::runtime::virtual_window {
namespace {

using virtual_list::RowRange;

}  // namespace

// The pointer refers into `scrolls`, so it lasts only as long as that element.
const commit::scroll_requests::ContainerScroll* scroll_of(std::span<const commit::FlatNode> nodes, const Scrolls& scrolls,
                                                  std::string_view viewport) {
  const std::optional<std::uint32_t> vp = commit::index_of_path(nodes, viewport);
  if (!vp) return nullptr;
  const auto s = scrolls.find(nodes[*vp].id);
  return s == scrolls.end() ? nullptr : &s->second;
}

// With origin 200, a scroll offset of 350 gives 150, and 120 gives 0 instead of -80.
StackOffset offset_in(const commit::scroll_requests::ContainerScroll& s, const virtual_list::VirtualList& list) {
  return {.offset = std::max(static_cast<float>(s.y.offset) - list.origin, 0.0f), .pinned = s.pinned};
}

// Each end is capped at 32 bits first, so a large `first` can't spill into the upper half; rows 3
// to 8 give 3 + 8 * 2^32.
std::uint64_t rows_word(RowRange rows) {
  const auto half = [](std::uint64_t v) { return std::min<std::uint64_t>(v, 0xffffffffu); };
  return half(rows.first) | half(rows.last) << 32;
}

StackOffset stack_offset(std::span<const commit::FlatNode> nodes, const Scrolls& scrolls,
                         const virtual_list::VirtualStackState& state) {
  const commit::scroll_requests::ContainerScroll* s = scroll_of(nodes, scrolls, state.list.viewport_key);
  return s ? offset_in(*s, state.list) : StackOffset{};
}

}  // namespace kelp::runtime::virtual_window
