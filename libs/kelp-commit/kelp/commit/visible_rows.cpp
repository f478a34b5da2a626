#include "kelp/commit/visible_rows.h"

#include <optional>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/path_lookup.h"

namespace kelp::commit {
namespace {

bool describes(const apply::LastPaint& paint, const FlatList& nodes) {
  return paint.valid && paint.rects.size() == nodes.size();
}

// The painted span [top, bottom) meets the viewport's; touching edges do not.
bool meets(const Frame& row, float top, float bottom) { return row.y < bottom && row.y + row.height > top; }

void fill_rows(runtime::virtual_list::VirtualStackState& state, std::size_t stack, std::size_t viewport,
               const FlatList& nodes, const apply::LastPaint& paint) {
  const float top = paint.rects[viewport].y;
  const float bottom = top + paint.rects[viewport].height;
  // The list is depth first: the stack's subtree is the run of nodes after it whose
  // parent lies at or after the stack.
  for (std::size_t i = stack + 1; i < nodes.size() && nodes[i].parent && *nodes[i].parent >= stack; ++i) {
    const FlatNode& row = nodes[i];
    if (*row.parent != stack || !row.key) continue;
    const Frame& r = paint.rects[i];
    if (r.height > 0.0f && meets(r, top, bottom)) state.list.pinned_keys.emplace_back(*row.key);
  }
}

}  // namespace

void visible_row_keys(runtime::virtual_list::VirtualStacks& stacks, const FlatList& nodes, const PathMap& paths,
                      const IdMap& ids, const apply::LastPaint& paint) {
  const bool painted = describes(paint, nodes);
  for (auto& [path, state] : stacks) {
    state.list.pinned_keys.clear();
    if (!painted) continue;
    const std::optional<std::size_t> stack = find_path(path, nodes, paths, ids);
    const std::optional<std::size_t> viewport = find_path(state.list.viewport_key, nodes, paths, ids);
    if (stack && viewport) fill_rows(state, *stack, *viewport, nodes, paint);
  }
}

}  // namespace kelp::commit
