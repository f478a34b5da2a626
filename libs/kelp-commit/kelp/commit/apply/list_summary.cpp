#include "kelp/commit/apply/list_summary.h"

#include <algorithm>

#include "kelp/commit/apply/node_holdings.h"
#include "kelp/commit/flat_node.h"
#include "kelp/commit/node_paint.h"
#include "kelp/el/visual.h"

namespace kelp::commit::apply {
namespace {

bool sticks(const FlatNode& n) { return n.visual && n.visual->sticky && n.visual->sticky->edge; }

// A pending request that keeps a stuck header where it was drawn makes the paint
// place sticky elements, whatever the tree declares.
bool kept_in_place_of(const runtime::scroll_requests::PendingScroll& pending) {
  return std::ranges::any_of(pending.requests,
                             [](const runtime::scroll_requests::ScrollRequest& r) { return r.sticky_key.has_value(); });
}

}  // namespace

ListFlags list_flags(std::span<const FlatNode> nodes, bool kept_in_place, std::span<const std::uint8_t> holdings) {
  ListFlags f{.summary = {.sticky = kept_in_place}};
  runtime::ListSummary& s = f.summary;
  // Most nodes have neither a decoration nor a visual record: only those are read further.
  visit_holding(holdings, nodes.size(), {Holding::decoration, Holding::visual}, [&](std::size_t i) {
    const FlatNode& n = nodes[i];
    if (const el::Decoration* d = paint_of(n).decoration.get()) {
      s.cache_layers = s.cache_layers || d->cache_root;
      s.top_layer = s.top_layer || d->top_layer;
    }
    if (n.visual) {
      s.sticky = s.sticky || sticks(n);
      s.loops = s.loops || n.visual->loop.has_value();
      f.aspect_watch = f.aspect_watch || n.visual->image_aspect.has_value();
    }
    return false;
  });
  return f;
}

ListFlags list_flags(std::span<const FlatNode> nodes, const runtime::scroll_requests::PendingScroll& pending,
                     std::span<const std::uint8_t> holdings) {
  return list_flags(nodes, kept_in_place_of(pending), holdings);
}

runtime::ListSummary summarize(std::span<const FlatNode> nodes, bool kept_in_place) {
  return list_flags(nodes, kept_in_place).summary;
}

runtime::ListSummary summarize(std::span<const FlatNode> nodes, const runtime::scroll_requests::PendingScroll& pending) {
  return summarize(nodes, kept_in_place_of(pending));
}

}  // namespace kelp::commit::apply
