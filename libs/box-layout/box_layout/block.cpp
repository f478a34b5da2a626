// Block layout: children stacked vertically, auto widths filling the container, vertical
// margins collapsing between siblings and through parents without padding or border.

#include <algorithm>
#include <vector>

#include "box_layout/detail/absolute.h"
#include "box_layout/detail/resolve.h"
#include "box_layout/tree.h"

namespace box_layout {

using namespace detail;

namespace {

bool is_block_box(const Style& s) { return s.display == Display::Block || s.display == Display::FlowRoot; }

bool starts_formatting_context(const Style& s) {
  return s.display == Display::FlowRoot || is_scroll_container(s) || is_absolute(s);
}

// The widest margin box among the in-flow children under a sizing constraint.
float intrinsic_content_width(Tree& tree, NodeId node, AvailableSpace constraint, std::optional<float> parent_height) {
  float widest = 0;
  for (std::size_t i = 0, n = tree.child_count(node); i < n; ++i) {
    NodeId c = tree.child(node, i);
    const Style& cs = tree.style(c);
    if (cs.display == Display::None || is_absolute(cs)) continue;
    BoxModel cb = box_model(cs, {std::nullopt, parent_height});
    Size<float> sz = measure_child(tree, c, {}, {std::nullopt, parent_height}, {constraint, AvailableSpace::max_content()},
                                   RequestedAxis::Horizontal);
    widest = std::max(widest, sz.width + cb.margin.left + cb.margin.right);
  }
  return widest;
}

}  // namespace

LayoutOutput compute_block_layout(Tree& tree, NodeId node, const LayoutInput& in) {
  const Style& s = tree.style(node);
  BoxModel b = box_model(s, in.parent_size);
  Rect<float> pb = b.padding_border();
  Size<std::optional<float>> k = own_known_size(in, b);

  // Width: fixed, or shrink-to-fit (a block parent passes the filled width as known).
  float width;
  if (k.width) {
    width = *k.width;
  } else {
    AvailableSpace aw = in.available_space.width;
    if (in.sizing_mode == SizingMode::InherentSize && b.width_is_content) aw = AvailableSpace::max_content();
    float content;
    if (aw.kind == AvailableSpace::Kind::MinContent) {
      content = intrinsic_content_width(tree, node, AvailableSpace::min_content(), k.height);
    } else {
      float max_c = intrinsic_content_width(tree, node, AvailableSpace::max_content(), k.height);
      content = max_c;
      if (aw.is_definite()) {
        float room = aw.value - b.margin.left - b.margin.right - b.pb.width;
        if (room < max_c) {
          float min_c = intrinsic_content_width(tree, node, AvailableSpace::min_content(), k.height);
          content = std::max(min_c, room);
        }
      }
    }
    width = content + b.pb.width;
    if (in.sizing_mode == SizingMode::InherentSize) width = clamp_size(width, b.min.width, b.max.width);
    width = std::max(width, b.pb.width);
  }
  if (in.run_mode == RunMode::ComputeSize && in.axis == RequestedAxis::Horizontal) {
    return LayoutOutput::of_size({width, k.height.value_or(0)});
  }
  if (in.run_mode == RunMode::ComputeSize && k.height) {
    return LayoutOutput::of_size({width, *k.height});
  }

  const float content_width = max0(width - b.pb.width);
  std::optional<float> inner_height = k.height ? std::optional<float>(max0(*k.height - b.pb.height)) : std::nullopt;
  Size<std::optional<float>> child_parent = percent_basis(in, {content_width, inner_height});
  const bool own_context = starts_formatting_context(s);
  const bool perform = in.run_mode == RunMode::PerformLayout;
  const bool collapse_top = in.top_margin_collapsible && !own_context && pb.top == 0;
  const bool height_auto = !k.height;
  // A min height does not stop the last child's bottom margin from adjoining ours
  // (it only stops margins collapsing through an empty box).
  const bool collapse_bottom = in.bottom_margin_collapsible && !own_context && pb.bottom == 0 && height_auto;

  CollapsibleMargin own_top = CollapsibleMargin::from(b.margin.top);
  CollapsibleMargin own_bottom = CollapsibleMargin::from(b.margin.bottom);
  CollapsibleMargin top_out = own_top;
  CollapsibleMargin pending{};
  bool at_top = true;  // nothing in flow placed yet
  float y = pb.top;
  Size<float> extent{};
  std::vector<EscapedBox> absolutes;  // our own, with their static positions, and our children's
  std::optional<float> first_baseline;              // the first child's that has one

  for (std::size_t i = 0, n = tree.child_count(node); i < n; ++i) {
    NodeId c = tree.child(node, i);
    const Style& cs = tree.style(c);
    if (cs.display == Display::None) {
      if (perform) hide_child(tree, c);
      continue;
    }
    if (is_absolute(cs)) {
      if (perform) {
        const float static_y = y + (at_top && collapse_top ? 0 : pending.resolve());
        absolutes.push_back({c, {}, {{pb.left, static_y}}, cs.position == Position::Fixed});
      }
      continue;
    }
    BoxModel cb = box_model(cs, child_parent);
    Size<std::optional<float>> known{};
    bool fills = !cb.size.width && !cb.width_is_content && !(cb.aspect && cb.size.height);
    if (fills) {
      float auto_l = cb.margin_auto.left ? 0 : cb.margin.left;
      float auto_r = cb.margin_auto.right ? 0 : cb.margin.right;
      known.width = clamp_size(max0(content_width - auto_l - auto_r), cb.min.width, cb.max.width);
    }
    bool child_block = is_block_box(cs);
    LayoutOutput out = perform_child(tree, c, known, child_parent,
                                     {AvailableSpace::definite(content_width), in.available_space.height},
                                     child_block, child_block);
    CollapsibleMargin ctop = child_block ? out.top_margin : CollapsibleMargin::from(cb.margin.top);
    CollapsibleMargin cbottom = child_block ? out.bottom_margin : CollapsibleMargin::from(cb.margin.bottom);
    bool through = child_block && out.margins_can_collapse_through;

    // Horizontal place: auto margins share the room left.
    float ml = cb.margin_auto.left ? 0 : cb.margin.left;
    float mr = cb.margin_auto.right ? 0 : cb.margin.right;
    float free = content_width - out.size.width - ml - mr;
    if (cb.margin_auto.left && cb.margin_auto.right) ml += max0(free) / 2;
    else if (cb.margin_auto.left) ml += max0(free);
    float x = pb.left + ml;

    float child_y;
    if (through) {
      // An empty box sits where its top margins (its own and those inside it, not its
      // own bottom one), collapsed with the margins before it, put it; all of its
      // margins then carry on to the next box.
      if (at_top && collapse_top) {
        top_out = top_out.collapse(ctop).collapse(cbottom);
        child_y = y;
      } else {
        child_y = y + pending.collapse(ctop).resolve();
      }
      pending = pending.collapse(ctop).collapse(cbottom);
    } else {
      if (at_top && collapse_top) {
        top_out = top_out.collapse(pending).collapse(ctop);
        child_y = y;
      } else {
        child_y = y + pending.collapse(ctop).resolve();
      }
      y = child_y + out.size.height;
      pending = cbottom;
      at_top = false;
    }
    if (perform) {
      Point<float> rel = relative_offset(cs, child_parent);
      Point<float> at{x + rel.x, child_y + rel.y};
      set_child_layout(tree, c, at, out, cb);
      adopt_escaped(absolutes, out.escaped, at);
      extend_content(extent, at, out, cs);
      if (!first_baseline && out.first_baselines.y) first_baseline = at.y + *out.first_baselines.y;
      extent.width = std::max(extent.width, at.x + out.size.width + mr);
    }
  }

  LayoutOutput result;
  float content_end;
  bool through_self = false;
  // A zero height, like an auto one, lets the margins of an empty box collapse through.
  const bool zero_height = k.height && *k.height == 0;
  const bool through_bottom =
      collapse_bottom || (zero_height && in.bottom_margin_collapsible && !own_context && pb.bottom == 0);
  if (at_top && collapse_top && through_bottom && !b.min.height.value_or(0) && b.pb.height == 0) {
    // Nothing in flow: the box is empty and its margins collapse through it.
    through_self = true;
    content_end = y;
    top_out = top_out.collapse(pending);
  } else if (collapse_bottom) {
    content_end = y;
    own_bottom = own_bottom.collapse(pending);
  } else {
    content_end = y + (at_top && collapse_top ? 0 : pending.resolve());
  }
  const float content_height = std::max(content_end + pb.bottom, b.pb.height);
  float height = k.height.value_or(content_end + pb.bottom);
  if (!k.height && in.sizing_mode == SizingMode::InherentSize) height = clamp_size(height, b.min.height, b.max.height);
  height = std::max(height, b.pb.height);
  if (collapse_bottom && !through_self && height != content_height) {
    // A min or max height moved the bottom edge away from the content: the last
    // child's bottom margin no longer adjoins ours, and browsers drop it.
    own_bottom = CollapsibleMargin::from(b.margin.bottom);
  }

  result.size = {width, height};
  result.first_baselines.y = first_baseline;
  result.content_size = {std::max(extent.width + pb.right, width), std::max(content_end + pb.bottom, height)};
  result.top_margin = top_out;
  result.bottom_margin = through_self ? top_out.collapse(own_bottom) : own_bottom;
  result.margins_can_collapse_through = through_self && height == 0;
  if (perform) finish_absolutes(tree, s, padding_box(b, result.size), absolutes, result);
  if (!result.margins_can_collapse_through && through_self) {
    // A min height or fixed height stops the collapse: margins stay apart.
    result.top_margin = own_top;
    result.bottom_margin = own_bottom;
  }
  // Margins are reported only where the parent may collapse them.
  if (!in.top_margin_collapsible) result.top_margin = {};
  if (!in.bottom_margin_collapsible) result.bottom_margin = {};
  return result;
}

}  // namespace box_layout
