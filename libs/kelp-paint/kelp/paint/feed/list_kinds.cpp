#include "kelp/paint/feed/list_kinds.h"

#include <algorithm>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/node_paint.h"
#include "kelp/el/visual.h"
#include "kelp/window_state/window_state.h"

namespace kelp::paint::feed {

namespace {

bool sticks(const commit::FlatNode& n) { return n.visual && n.visual->sticky && n.visual->sticky->edge.has_value(); }

}  // namespace

bool has_handlers(const commit::FlatNode& node) { return static_cast<bool>(node.handlers); }

bool marks_paint(const commit::FlatNode& node) {
  if (sticks(node)) return true;
  const el::Decoration* d = paint_of(node).decoration.get();
  return d && (d->cache_root || d->group_fade);
}

void ListKinds::update(const window_state::WindowState& rt) {
  // The tree generation is raised by every apply and by every drop of finished exits:
  // another revision of the same storage has the nodes looked at again.
  const std::uint64_t revision = rt.key_state.tree_generation;
  watchers_ = watching_.of(rt.nodes, rt.commit_generation, &rt.node_succession, revision);
  marked_ = marking_.of(rt.nodes, rt.commit_generation, &rt.node_succession, revision);
}

bool ListKinds::sticky(std::span<const commit::FlatNode> nodes) const {
  return std::ranges::any_of(marked_, [&](std::uint32_t i) { return sticks(nodes[i]); });
}

}  // namespace kelp::paint::feed
