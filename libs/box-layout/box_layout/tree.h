#pragma once
// What the engine asks of a node tree and what it hands back. The engine owns no nodes:
// the tree answers for children and styles, lays out a child when asked (so that it can
// cache results), and stores each node's final layout.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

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
  Size<std::optional<float>> parent_size;       // the containing block, for percentages
  Size<AvailableSpace> available_space;         // room for the margin box
  bool top_margin_collapsible = false;
  bool bottom_margin_collapsible = false;
};

struct LayoutOutput {
  Size<float> size;
  Size<float> content_size;  // the largest extent of the content, from the border box origin
  Size<float> content_min;   // the smallest extent (negative when content sticks out before 0)
  Point<std::optional<float>> first_baselines;
  CollapsibleMargin top_margin;
  CollapsibleMargin bottom_margin;
  bool margins_can_collapse_through = false;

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
