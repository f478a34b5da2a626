/*
 * Answers the layout engine's queries from the store and picks the engine algorithm that lays out
 * a node. compute_root starts the pass, and the engine comes back through compute_child_layout,
 * which returns a cached result or runs one algorithm and stores what it gives. Finished boxes
 * arrive through set_layout, while subtrees that are not displayed are zeroed by hide instead.
 */
#include "kelp_layout/tree.h"

#include <memory>

namespace kelp_layout::tree {

using box_layout::NodeId;

std::size_t LayoutTree::child_count(NodeId node) const { return store_.node(node).child_count(); }

NodeId LayoutTree::child(NodeId node, std::size_t index) const {
  return store_.child(node, static_cast<std::uint32_t>(index));
}

const box_layout::Style& LayoutTree::style(NodeId node) const {
  store::LayoutNode& n = store_.node(node);
  // A compact style is expanded once and kept on the node, because the caller gets a reference
  // that must outlive this call.
  if (n.style.full) return *n.style.full;
  if (!n.extra) n.extra = std::make_unique<box_layout::Style>(n.style.expand());
  return *n.extra;
}

void LayoutTree::set_layout(NodeId node, const box_layout::Layout& l) {
  store::NodeLayout& out = store_.node(node).layout;
  // Padding and border add up per side: padding 4 with a left border of 1 gives an inset of 5.
  out.inset_left = l.padding.left + l.border.left;
  out.inset_top = l.padding.top + l.border.top;
  out.inset_right = l.padding.right + l.border.right;
  out.inset_bottom = l.padding.bottom + l.border.bottom;
  out.x = l.location.x;
  out.y = l.location.y;
  out.width = l.size.width;
  out.height = l.size.height;
}

void LayoutTree::hide(std::uint32_t slot) {
  store::LayoutNode& n = store_.node(slot);
  // The cache goes together with the box: a later hit would answer without running the algorithm
  // that places the children again.
  n.cache.clear();
  n.layout = store::NodeLayout{};
  for (std::uint32_t i = 0, c = n.child_count(); i < c; ++i) hide(store_.child(slot, i));
}

namespace {

// A measured leaf as its measure function reads it.
struct MeasuredLeaf {
  TextMeasure* text = nullptr;
  std::uint32_t slot = 0;
  std::uint64_t link = 0;
};

}  // namespace

LayoutOutput LayoutTree::compute_child_layout(NodeId node, const LayoutInput& input) {
  if (input.run_mode == box_layout::RunMode::PerformHiddenLayout) {
    hide(node);
    return LayoutOutput{};
  }
  store::LayoutNode& n = store_.node(node);
  if (auto hit = n.cache.get(input)) return *hit;
  const std::uint8_t code = n.style.display_code();
  // This return skips the store at the end, so a hidden node is left with an empty cache.
  if (code & 4) {
    hide(node);
    return LayoutOutput{};
  }
  ++runs_;
  LayoutOutput out;
  // A node without children is a leaf whatever its code, so an empty grid with padding 5 comes out
  // 10 wide.
  if (n.child_count() == 0) {
    box_layout::MeasureFn measure;
    // The callable holds one reference to the leaf: small enough to be kept inside the
    // function object, which takes no heap block for it.
    const MeasuredLeaf leaf{.text = text_, .slot = static_cast<std::uint32_t>(node), .link = n.measure_link};
    if (n.has_measure() && text_) {
      measure = [&leaf](Size<std::optional<float>> known, Size<AvailableSpace> avail) {
        return leaf.text->measure(leaf.slot, leaf.link, known, avail);
      };
    }
    out = box_layout::compute_leaf_layout(input, style(node), measure);
  } else if (code == 0) {
    out = box_layout::compute_flexbox_layout(*this, node, input);
  } else if (code == 2) {
    out = box_layout::compute_grid_layout(*this, node, input);
  } else {
    out = box_layout::compute_block_layout(*this, node, input);
  }
  store_.node(node).cache.store(input, out);
  return out;
}

void LayoutTree::compute_root(std::uint32_t root, Size<AvailableSpace> available) {
  box_layout::compute_root_layout(*this, root, available);
}

}  // namespace kelp_layout::tree
