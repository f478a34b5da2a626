// Flexbox layout: items sized along the main axis by their flex factors, wrapped into
// lines, and aligned on both axes. The steps are in detail/flex_*.cpp.

#include <algorithm>
#include <vector>

#include "box_layout/detail/absolute.h"
#include "box_layout/detail/flex.h"
#include "box_layout/detail/flex_lists.h"
#include "box_layout/tree.h"

namespace box_layout {

using namespace detail;
using namespace detail::flex;

LayoutOutput compute_flexbox_layout(Tree& tree, NodeId node, const LayoutInput& in) {
  const Style& s = tree.style(node);
  const Container c = container_of(s, in);
  if (auto size = size_only(c, in)) return *size;
  const ListsLease lease;
  Children& children = lease.lists();
  collect_children(tree, node, c, children);
  std::vector<Item>& items = children.items;

  flex_base_sizes(tree, c, items);
  const float main_size = container_main_size(tree, c, items);
  // Once a row's width is settled from its content, its items' percentage widths
  // resolve against it: lay the row out again with that width fixed.
  if (c.row && !c.inner_main &&
      std::ranges::any_of(items, [](const Item& it) { return has_percent_width(it, true); })) {
    LayoutInput fixed = in;
    fixed.known_dimensions.width = main_size + c.b.pb.width;
    return compute_flexbox_layout(tree, node, fixed);
  }
  std::vector<Line>& lines = children.lines;
  collect_lines(c, items, main_size, lines);
  for (const Line& line : lines) resolve_flexible_lengths(tree, c, items, line, main_size);

  hypothetical_cross_sizes(tree, c, items);
  if (c.row) baseline_alignment(tree, c, items, lines, main_size);
  const CrossSize cross = line_cross_sizes(c, items, lines);
  // Likewise a column whose width is settled from its content lays its items out again
  // with that width fixed, for their percentage widths.
  if (!c.row && !c.inner_cross &&
      std::ranges::any_of(items, [](const Item& it) { return has_percent_width(it, false); })) {
    LayoutInput fixed = in;
    fixed.known_dimensions.width = cross.size + c.b.pb.width;
    return compute_flexbox_layout(tree, node, fixed);
  }

  Size<float> final_size = physical<float>(c.row, main_size + main_of(c.b.pb, c.row), cross.size + cross_of(c.b.pb, c.row));
  if (c.known.width) final_size.width = *c.known.width;
  if (c.known.height) final_size.height = *c.known.height;
  if (in.run_mode == RunMode::ComputeSize) return LayoutOutput::of_size(final_size);

  stretch_items(c, items, lines);
  align_main_axis(c, items, lines, main_size);
  position_lines(c, lines, cross);
  align_cross_axis(c, items, lines);
  Placed placed = place_items(tree, c, items, lines, main_size, cross.size);
  for (NodeId child : children.absolutes()) {
    const Style& cs = tree.style(child);
    placed.escaped.push_back(
        {child, {}, absolute_static_position(c, cs, main_size, cross.size), cs.position == Position::Fixed});
  }

  return container_output(tree, s, c, final_size, placed);
}

}  // namespace box_layout
