#include "kelp/commit/apply/list_summary.h"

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

bool needs_paint_order(const runtime::ListSummary& summary, bool ghosts, bool flights) {
  return ghosts || flights || summary.sticky || summary.top_layer;
}

}  // namespace kelp::commit::apply
