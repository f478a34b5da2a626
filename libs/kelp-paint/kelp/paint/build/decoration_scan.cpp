#include "kelp/paint/build/decoration_scan.h"

#include "base/fatal.h"
#include "kelp/commit/node_paint.h"

namespace kelp::paint::build {

DecorationScan scan_decorations(std::span<const commit::FlatNode> nodes, bool cache_roots, bool group_fades) {
  const std::size_t n = nodes.size();
  DecorationScan out{.first_cache_root = n};
  if (!cache_roots && !group_fades) return out;
  bool root_open = cache_roots;  // the first root is still to be found
  bool fade_open = group_fades;
  for (std::size_t i = 0; i < n; ++i) {
    const commit::FlatNode& node = nodes[i];
    if (const auto& p = node.parent; p && *p >= i) base::fatal("parent index not before its child");
    const el::Decoration* d = paint_of(node).decoration.get();
    if (!d) continue;
    if (root_open && d->cache_root) {
      out.first_cache_root = i;
      root_open = false;
    }
    if (fade_open && d->group_fade) {
      out.group_fade = true;
      fade_open = false;
    }
    if (!root_open && !fade_open) break;
  }
  return out;
}

}  // namespace kelp::paint::build
