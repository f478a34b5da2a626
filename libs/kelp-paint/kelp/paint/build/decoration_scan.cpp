#include "kelp/paint/build/decoration_scan.h"

#include "base/fatal.h"
#include "kelp/commit/node_paint.h"

namespace kelp::paint::build {

namespace {

// Reads the decorations of the nodes at the positions `at` gives for i below `count`,
// in order, until every answer asked for is known.
template <class At>
DecorationScan scan(std::span<const commit::FlatNode> nodes, std::size_t count, const At& at, bool cache_roots,
                    bool group_fades) {
  DecorationScan out{.first_cache_root = nodes.size()};
  bool root_open = cache_roots;  // the first root is still to be found
  bool fade_open = group_fades;
  if (!root_open && !fade_open) return out;
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t i = at(k);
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

}  // namespace

DecorationScan scan_decorations(std::span<const commit::FlatNode> nodes, bool cache_roots, bool group_fades) {
  return scan(
      nodes, nodes.size(), [](std::size_t k) { return k; }, cache_roots, group_fades);
}

DecorationScan scan_decorations(std::span<const commit::FlatNode> nodes, std::span<const std::uint32_t> marked,
                                bool cache_roots, bool group_fades) {
  return scan(
      nodes, marked.size(), [&](std::size_t k) { return std::size_t{marked[k]}; }, cache_roots, group_fades);
}

}  // namespace kelp::paint::build
