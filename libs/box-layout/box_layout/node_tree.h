#pragma once
// A plain owned node tree over the engine, without caching: each node has a style,
// children, an optional leaf measure and its final layout.

#include <cstddef>
#include <vector>

#include "box_layout/tree.h"

namespace box_layout {

class NodeTree final : public Tree {
 public:
  NodeId add(Style style, std::vector<NodeId> children = {}, MeasureFn measure = {});
  Style& style_mut(NodeId node) { return nodes_.at(node).style; }
  const Layout& layout(NodeId node) const { return nodes_.at(node).layout; }
  std::size_t size() const { return nodes_.size(); }
  // How many times a node was laid out, in any run mode, since the last reset.
  std::size_t compute_calls() const { return compute_calls_; }
  void reset_counts() { compute_calls_ = 0; }

  std::size_t child_count(NodeId node) const override { return nodes_.at(node).children.size(); }
  NodeId child(NodeId node, std::size_t index) const override { return nodes_.at(node).children.at(index); }
  const Style& style(NodeId node) const override { return nodes_.at(node).style; }
  void set_layout(NodeId node, const Layout& layout) override { nodes_.at(node).layout = layout; }
  LayoutOutput compute_child_layout(NodeId node, const LayoutInput& input) override;

 private:
  struct Node {
    Style style;
    std::vector<NodeId> children;
    MeasureFn measure;
    Layout layout;
  };
  std::vector<Node> nodes_;
  std::size_t compute_calls_ = 0;
};

}  // namespace box_layout
