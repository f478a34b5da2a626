#pragma once
// What the engine asks of a node tree and what it hands back. The engine owns no nodes:
// the tree answers for children and styles, lays out a child when asked (so that it can
// cache results), and stores each node's final layout.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "box_layout/geometry.h"
#include "box_layout/style.h"

namespace box_layout {

using NodeId = std::uint32_t;

enum class RunMode : std::uint8_t { PerformLayout, ComputeSize, PerformHiddenLayout };
// Inherent size: the node's own size styles apply. Content size: only the content counts
// (the caller has applied the styles already).
enum class SizingMode : std::uint8_t { ContentSize, InherentSize };
enum class RequestedAxis : std::uint8_t { Horizontal, Vertical, Both };

// Margins that may still collapse with a neighbour: the largest positive and the most
// negative margin met so far.
struct CollapsibleMargin {
  float positive = 0;
  float negative = 0;
  static CollapsibleMargin from(float m) {
    return m >= 0 ? CollapsibleMargin{m, 0} : CollapsibleMargin{0, m};
  }
  CollapsibleMargin collapse(CollapsibleMargin o) const {
    return {positive > o.positive ? positive : o.positive,
            negative < o.negative ? negative : o.negative};
  }
  float resolve() const { return positive + negative; }
  bool is_zero() const { return positive == 0 && negative == 0; }
  bool operator==(const CollapsibleMargin&) const = default;
};

struct LayoutInput {
  RunMode run_mode = RunMode::PerformLayout;
  SizingMode sizing_mode = SizingMode::InherentSize;
  RequestedAxis axis = RequestedAxis::Both;
  Size<std::optional<float>> known_dimensions;  // border-box sizes the caller has fixed
  // Per axis: the known size is fixed for this node but is not a definite size for
  // its children's percentages (a flexed size in a content-sized container).
  Size<bool> known_indefinite{false, false};
  Size<std::optional<float>> parent_size;       // the containing block, for percentages
  Size<AvailableSpace> available_space;         // room for the margin box
  bool top_margin_collapsible = false;
  bool bottom_margin_collapsible = false;
};

// Where an absolutely positioned box would sit were it in flow: per axis, the edge of
// its margin box (start, center or end) that lies on the point.
struct StaticPosition {
  enum class Edge : std::uint8_t { Start, Center, End };
  Point<float> at;
  Edge x = Edge::Start;
  Edge y = Edge::Start;
};

// An absolutely positioned descendant whose containing block lies further up: static
// boxes hand it to their parent until a positioned box (or the root) lays it out.
// Points are relative to the border box of the node reporting it.
struct EscapedBox {
  NodeId node = 0;
  Point<float> parent_origin;  // where the box's own parent's border box is
  StaticPosition static_position;
  bool fixed = false;  // position: fixed: only the root's containing block holds it
};

struct LayoutOutput {
  Size<float> size;
  Size<float> content_size;  // the largest extent of the content, from the border box origin
  Size<float> content_min;   // the smallest extent (negative when content sticks out before 0)
  Point<std::optional<float>> first_baselines;
  CollapsibleMargin top_margin;
  CollapsibleMargin bottom_margin;
  bool margins_can_collapse_through = false;
  // Only from a final layout run; a tree that caches final results must give these
  // back with a cached answer, since the boxes are laid out by an ancestor.
  std::vector<EscapedBox> escaped;

  static LayoutOutput of_size(Size<float> s) {
    LayoutOutput o;
    o.size = s;
    return o;
  }
};

// A node's final layout, unrounded, in points. Location is the border box's top left
// corner relative to the parent's border box.
struct Layout {
  Point<float> location;
  Size<float> size;
  Size<float> content_size;
  Rect<float> border;
  Rect<float> padding;
  Size<float> scrollbar_size;
  bool operator==(const Layout&) const = default;
};

class Tree {
 public:
  virtual ~Tree() = default;
  virtual std::size_t child_count(NodeId node) const = 0;
  virtual NodeId child(NodeId node, std::size_t index) const = 0;
  virtual const Style& style(NodeId node) const = 0;
  virtual void set_layout(NodeId node, const Layout& layout) = 0;
  // Lays out one node for one input: the tree picks the algorithm and may answer from
  // its cache.
  virtual LayoutOutput compute_child_layout(NodeId node, const LayoutInput& input) = 0;
};

// A leaf's content size: the content box size for the known content dimensions and the
// content-box space available.
using MeasureFn = std::function<Size<float>(Size<std::optional<float>> known, Size<AvailableSpace> available)>;

LayoutOutput compute_flexbox_layout(Tree& tree, NodeId node, const LayoutInput& input);
LayoutOutput compute_grid_layout(Tree& tree, NodeId node, const LayoutInput& input);
// Block and flow-root containers; a flow root never collapses margins with its children.
LayoutOutput compute_block_layout(Tree& tree, NodeId node, const LayoutInput& input);
// A node without children; `measure` may be empty (no content).
LayoutOutput compute_leaf_layout(const LayoutInput& input, const Style& style, const MeasureFn& measure);
// A node inside display: none: zero layout for it, and hidden runs for its children.
LayoutOutput compute_hidden_layout(Tree& tree, NodeId node);
// Lays the root out in the available space as a block-level box and stores its layout.
void compute_root_layout(Tree& tree, NodeId root, Size<AvailableSpace> available);

// The algorithm the display mode picks, for trees without a cache of their own.
LayoutOutput compute_layout_by_display(Tree& tree, NodeId node, const LayoutInput& input,
                                       const MeasureFn& measure);

}  // namespace box_layout
