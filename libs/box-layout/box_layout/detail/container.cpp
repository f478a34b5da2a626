// The box and the children of a flex or grid container.

#include "box_layout/detail/container.h"

#include <algorithm>

#include "box_layout/detail/absolute.h"

namespace box_layout::detail {

// Later steps read earlier ones here: the own size in known yields inner, inner yields basis, and
// the gaps resolve against basis, so the order of assignments matters.
ContainerBox container_box(const Style& s, const LayoutInput& in) {
  ContainerBox c;
  c.b = box_model(s, in.parent_size);
  const BoxModel& b = c.b;
  c.pbr = b.padding_border();
  c.known = own_known_size(in, b);
  c.inherent = in.sizing_mode == SizingMode::InherentSize;
  c.perform = in.run_mode == RunMode::PerformLayout;
  // Floored at zero, so a known width of 10 with a b.pb.width of 14 gives an inner width of 0, not
  // -4. An unknown axis stays nullopt rather than becoming 0.
  c.inner = {c.known.width ? std::optional<float>(max0(*c.known.width - b.pb.width)) : std::nullopt,
             c.known.height ? std::optional<float>(max0(*c.known.height - b.pb.height)) : std::nullopt};
  c.avail = {in.available_space.width.minus(b.margin_sum().width + b.pb.width),
             in.available_space.height.minus(b.margin_sum().height + b.pb.height)};
  // A known inner size is applied last and therefore wins over both the max-content request and
  // the room left by the parent.
  if (c.inherent && b.width_is_content) c.avail.width = AvailableSpace::max_content();
  if (c.inner.width) c.avail.width = AvailableSpace::definite(*c.inner.width);
  if (c.inner.height) c.avail.height = AvailableSpace::definite(*c.inner.height);
  c.basis = percent_basis(in, c.inner);
  c.column_gap = resolve_spacing(s.gap.width, c.basis.width);
  c.row_gap = resolve_spacing(s.gap.height, c.basis.height);
  return c;
}

// Both axes must be known; with one missing, the items still have to be measured and the caller
// goes on with the full run.
std::optional<LayoutOutput> size_only(const ContainerBox& c, const LayoutInput& in) {
  if (in.run_mode != RunMode::ComputeSize || !c.known.width || !c.known.height) return std::nullopt;
  return LayoutOutput::of_size({*c.known.width, *c.known.height});
}

void partition_children(Tree& tree, NodeId node, bool perform, ChildPartition& out) {
  out.in_flow.clear();
  out.absolutes.clear();
  const std::size_t child_count = tree.child_count(node);
  out.in_flow.reserve(child_count);
  for (std::size_t i = 0; i < child_count; ++i) {
    const NodeId child = tree.child(node, i);
    const Style& cs = tree.style(child);
    // Tested before is_absolute, so an absolutely positioned child with display: none lands in
    // neither list.
    if (cs.display == Display::None) {
      if (perform) hide_child(tree, child);
    } else if (is_absolute(cs)) {
      out.absolutes.push_back(child);
    } else {
      out.in_flow.push_back(child);
    }
  }
}

LayoutOutput container_output(Tree& tree, const Style& s, const ContainerBox& c, Size<float> final_size,
                              Placed& placed) {
  LayoutOutput out = LayoutOutput::of_size(final_size);
  out.content_size = {std::max(placed.extent.width + c.pbr.right, final_size.width),
                      std::max(placed.extent.height + c.pbr.bottom, final_size.height)};
  out.first_baselines.y = placed.first_baseline;
  // Needs the final size, because percentages and end insets of absolute boxes resolve against the
  // padding box. It drains placed.escaped, which is why placed is taken by mutable reference.
  finish_absolutes(tree, s, padding_box(c.b, final_size), placed.escaped, out);
  return out;
}

}  // namespace box_layout::detail
