#pragma once
// What flex and grid containers share: their own box and the room they give their
// content (a leaf's box is the same), their children sorted into in-flow items and absolutely positioned boxes, and
// their output once the items are placed.

#include <optional>
#include <vector>

#include "box_layout/detail/resolve.h"
#include "box_layout/tree.h"

namespace box_layout::detail {

// The container's box, own size, and the room and percentage basis of its content.
struct ContainerBox {
  BoxModel b;
  Rect<float> pbr;                   // padding, border and scroll bar gutter
  Size<std::optional<float>> known;  // the container's own border box, where known
  bool inherent = true;
  bool perform = true;
  Size<std::optional<float>> inner;  // the content box, where known
  Size<AvailableSpace> avail;        // room for the content box
  Size<std::optional<float>> basis;  // what the items' percentages resolve against
  float column_gap = 0, row_gap = 0;
};

// The box of a node laid out with `in`: its own size from the input and its size styles,
// and the content box's room set to that size where it is known.
ContainerBox container_box(const Style& s, const LayoutInput& in);

// The output of a run that asks only for the size of a container whose size is known:
// nothing needs laying out for it.
std::optional<LayoutOutput> size_only(const ContainerBox& c, const LayoutInput& in);

// A container's children in order: the in-flow ones, and the absolutely positioned ones
// set aside. display: none children are in neither (and hidden in a final run).
struct ChildPartition {
  std::vector<NodeId> in_flow;
  std::vector<NodeId> absolutes;
};

// Fills `out`, emptied first.
void partition_children(Tree& tree, NodeId node, bool perform, ChildPartition& out);

// What laying the items out in their final places leaves for the container.
struct Placed {
  Size<float> extent;               // of the items and their visible content
  std::vector<EscapedBox> escaped;  // absolutely positioned boxes for us or our ancestors
  std::optional<float> first_baseline;
};

// The container's output at `final_size` once its items are placed: the content's
// extent with the end padding, the first baseline, and the absolutely positioned boxes
// whose containing block it is laid out.
LayoutOutput container_output(Tree& tree, const Style& s, const ContainerBox& c, Size<float> final_size,
                              Placed& placed);

}  // namespace box_layout::detail
