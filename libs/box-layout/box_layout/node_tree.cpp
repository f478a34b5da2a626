/*
 * Appends nodes to a vector whose indices serve as their ids, and counts each layout request
 * before handing it to the dispatch by display.
 */
#include "box_layout/node_tree.h"

#include <utility>

namespace box_layout {

NodeId NodeTree::add(Style style, std::vector<NodeId> children, MeasureFn measure) {
  nodes_.push_back(Node{std::move(style), std::move(children), std::move(measure), {}});
  return static_cast<NodeId>(nodes_.size() - 1);
}

LayoutOutput NodeTree::compute_child_layout(NodeId node, const LayoutInput& input) {
  ++compute_calls_;
  return compute_layout_by_display(*this, node, input, nodes_.at(node).measure);
}

}  // namespace box_layout
