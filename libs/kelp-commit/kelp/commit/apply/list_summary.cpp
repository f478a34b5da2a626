#include "kelp/commit/apply/list_summary.h"

#include <algorithm>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/node_paint.h"
#include "kelp/el/visual.h"

namespace kelp::commit::apply {
namespace {

bool sticks(const FlatNode& n) { return n.visual && n.visual->sticky && n.visual->sticky->edge; }

}  // namespace

runtime::ListSummary summarize(std::span<const FlatNode> nodes, bool kept_in_place) {
  runtime::ListSummary s{.sticky = kept_in_place};
  for (const FlatNode& n : nodes) {
    const el::Decoration* d = paint_of(n).decoration.get();
    s.cache_layers = s.cache_layers || (d && d->cache_root);
    s.top_layer = s.top_layer || (d && d->top_layer);
    s.sticky = s.sticky || sticks(n);
    s.loops = s.loops || (n.visual && n.visual->loop.has_value());
  }
  return s;
}

runtime::ListSummary summarize(std::span<const FlatNode> nodes, const runtime::scroll_requests::PendingScroll& pending) {
  const bool kept_in_place = std::ranges::any_of(
      pending.requests, [](const runtime::scroll_requests::ScrollRequest& r) { return r.inner.has_value(); });
  return summarize(nodes, kept_in_place);
}

bool needs_paint_order(const runtime::ListSummary& summary, bool ghosts, bool flights) {
  return ghosts || flights || summary.sticky || summary.top_layer;
}

}  // namespace kelp::commit::apply
