/*
 * Runs the layout engine from the first node of the list, then copies each node's box into its
 * frame and insets and derives its absolute rectangle.
 */
#include "kelp/commit/testing/box_phase.h"

#include "kelp/commit/flat_node.h"
#include "kelp_layout/tree.h"

namespace kelp::commit::testing {

void layout_boxes(kelp_layout::store::LayoutStore& store, FlatList& list, float width, float height) {
  if (list.empty()) return;
  kelp_layout::tree::LayoutTree tree(store, nullptr);
  tree.compute_root(list[0].layout_slot, {box_layout::AvailableSpace::definite(width),
                                          box_layout::AvailableSpace::definite(height)});
  for (FlatNode& n : list) {
    const kelp_layout::store::NodeLayout& l = store.node(n.layout_slot).layout;
    n.frame = {l.x, l.y, l.width, l.height};
    n.insets = {l.inset_left, l.inset_top, l.inset_right, l.inset_bottom};
    // Parents must precede their children in the list, since the parent's finished rect is the
    // origin: with a parent at x0 = 10 and l.x = 5, left is 15.
    const float left = (n.parent ? list[*n.parent].rect.x0 : 0.0f) + l.x;
    const float top = (n.parent ? list[*n.parent].rect.y0 : 0.0f) + l.y;
    n.rect = {left, top, left + l.width, top + l.height};
  }
}

}  // namespace kelp::commit::testing
