// Leaf, hidden and root layout, and the dispatch by display mode.

#include <algorithm>

#include "box_layout/detail/absolute.h"
#include "box_layout/detail/container.h"
#include "box_layout/detail/resolve.h"
#include "box_layout/tree.h"

namespace box_layout {

using namespace detail;

LayoutOutput compute_leaf_layout(const LayoutInput& in, const Style& style, const MeasureFn& measure) {
  // A leaf's box is a container's, its content measured instead of laid out.
  const ContainerBox box = container_box(style, in);
  const BoxModel& b = box.b;
  const Size<std::optional<float>>& k = box.known;
  const Size<float> pb = b.pb;
  if (in.run_mode == RunMode::ComputeSize && k.width && k.height) {
    return LayoutOutput::of_size({std::max(*k.width, pb.width), std::max(*k.height, pb.height)});
  }
  Size<float> content{};
  if (measure) {
    const Size<std::optional<float>>& inner = box.inner;
    Size<AvailableSpace> avail = box.avail;
    std::optional<float> fitted;
    if (!inner.width && avail.width.is_definite()) {
      // Shrink-to-fit: the max-content width when it fits, else the available width
      // but never below the min-content width.
      float max_c = measure(inner, {AvailableSpace::max_content(), avail.height}).width;
      float w = max_c;
      if (max_c > avail.width.value) {
        float min_c = measure(inner, {AvailableSpace::min_content(), avail.height}).width;
        w = std::max(min_c, avail.width.value);
      }
      if (finite(w)) {
        fitted = std::max(w, 0.0f);
        avail.width = AvailableSpace::definite(*fitted);
      }
    }
    if (in.sizing_mode == SizingMode::InherentSize && !inner.width && (b.min.width || b.max.width)) {
      // The content wraps at the width the min and max widths leave it.
      const float w = fitted ? *fitted : measure(inner, avail).width;
      const float limited = max0(clamp_size(w + pb.width, b.min.width, b.max.width) - pb.width);
      if (finite(w) && limited != w) {
        fitted = limited;
        avail.width = AvailableSpace::definite(limited);
      }
    }
    content = measure({fitted ? fitted : inner.width, inner.height}, avail);
    if (fitted) content.width = *fitted;
    content.width = finite(content.width) && content.width > 0 ? saturate(content.width) : 0;
    content.height = finite(content.height) && content.height > 0 ? saturate(content.height) : 0;
  }
  Size<float> size{k.width.value_or(content.width + pb.width), k.height.value_or(content.height + pb.height)};
  if (in.sizing_mode == SizingMode::InherentSize) {
    if (!k.width) size.width = clamp_size(size.width, b.min.width, b.max.width);
    if (!k.height) {
      if (b.aspect && k.width) size.height = *k.width / *b.aspect;
      size.height = clamp_size(size.height, b.min.height, b.max.height);
    }
  }
  size.width = std::max(size.width, pb.width);
  size.height = std::max(size.height, pb.height);
  LayoutOutput out = LayoutOutput::of_size(size);
  out.content_size = {content.width + pb.width, content.height + pb.height};
  // Margins are reported only where the parent may collapse them.
  if (in.top_margin_collapsible) out.top_margin = CollapsibleMargin::from(b.margin.top);
  if (in.bottom_margin_collapsible) out.bottom_margin = CollapsibleMargin::from(b.margin.bottom);
  // An empty block in a block parent lets its own margins collapse through it.
  if (style.display == Display::Block && in.top_margin_collapsible && in.bottom_margin_collapsible &&
      size.height == 0 && content.height == 0 && !is_scroll_container(style)) {
    // The top margin alone places the box; the bottom one carries everything on.
    out.margins_can_collapse_through = true;
    out.bottom_margin = out.top_margin.collapse(out.bottom_margin);
  }
  return out;
}

LayoutOutput compute_hidden_layout(Tree& tree, NodeId node) {
  tree.set_layout(node, Layout{});
  for (std::size_t i = 0, n = tree.child_count(node); i < n; ++i) hide_child(tree, tree.child(node, i));
  return LayoutOutput{};
}

LayoutOutput compute_layout_by_display(Tree& tree, NodeId node, const LayoutInput& input, const MeasureFn& measure) {
  const Style& s = tree.style(node);
  if (input.run_mode == RunMode::PerformHiddenLayout || s.display == Display::None) {
    return compute_hidden_layout(tree, node);
  }
  if (tree.child_count(node) == 0) return compute_leaf_layout(input, s, measure);
  switch (s.display) {
    case Display::Flex: return compute_flexbox_layout(tree, node, input);
    case Display::Grid: return compute_grid_layout(tree, node, input);
    default: return compute_block_layout(tree, node, input);
  }
}

void compute_root_layout(Tree& tree, NodeId root, Size<AvailableSpace> available) {
  const Style& s = tree.style(root);
  if (s.display == Display::None) {
    hide_child(tree, root);
    return;
  }
  // The available space is the root's containing block, and a containing block is never
  // smaller than nothing: a negative amount (a window narrower than its margins) would
  // turn percentages of it into negative paddings and sizes.
  const auto containing = [](AvailableSpace a) {
    return a.is_definite() ? std::optional<float>(max0(a.value)) : std::nullopt;
  };
  const Size<std::optional<float>> parent{containing(available.width), containing(available.height)};
  BoxModel b = box_model(s, parent);
  Size<std::optional<float>> known{};
  // The root is a block-level box: an auto width fills the available width.
  if (!b.size.width && !b.width_is_content && !b.aspect && available.width.is_definite()) {
    known.width = clamp_size(max0(available.width.value - b.margin.left - b.margin.right), b.min.width, b.max.width);
  }
  LayoutOutput out = perform_child(tree, root, known, parent, available, true, true);
  Point<float> at{b.margin.left, b.margin.top};
  if (available.width.is_definite() && (b.margin_auto.left || b.margin_auto.right)) {
    float free = available.width.value - out.size.width - b.margin.left - b.margin.right;
    if (b.margin_auto.left && b.margin_auto.right) at.x = free > 0 ? free / 2 : 0;
    else if (b.margin_auto.left) at.x = free;
  }
  if (s.display == Display::Block || (s.display == Display::FlowRoot && tree.child_count(root) == 0)) {
    at.y = out.top_margin.resolve();
  }
  Point<float> rel = relative_offset(s, parent);
  at.x += rel.x;
  at.y += rel.y;
  set_child_layout(tree, root, at, out, b);

  // What no positioned box held (fixed boxes, and absolute ones without a positioned
  // ancestor) is laid out in the initial containing block: the available space, whose
  // origin is the root's parent's.
  const ContainingBlock icb{{-at.x, -at.y}, {parent.width.value_or(out.size.width), parent.height.value_or(out.size.height)}};
  std::vector<EscapedBox> pending = std::move(out.escaped);
  while (!pending.empty()) {
    EscapedBox e = pending.back();
    pending.pop_back();
    layout_absolute_child(tree, e.node, icb, e.static_position, e.parent_origin, pending);
  }
}

}  // namespace box_layout
