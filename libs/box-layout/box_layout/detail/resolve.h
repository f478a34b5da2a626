#pragma once
// Resolving style lengths into points. Bad values (NaN, infinities, negative sizes or
// paddings) are read the way a browser reads an invalid declaration: as the initial value.

#include <algorithm>
#include <cmath>
#include <optional>

#include "box_layout/style.h"
#include "box_layout/tree.h"

namespace box_layout::detail {

inline bool finite(float v) { return std::isfinite(v); }

// A length against a basis; auto, content and unresolvable percentages give nothing.
inline std::optional<float> resolve(Length l, std::optional<float> basis) {
  float v;
  switch (l.unit) {
    case Unit::Points: v = l.value; break;
    case Unit::Percent:
      if (!basis) return std::nullopt;
      v = l.value * *basis;
      break;
    default: return std::nullopt;
  }
  if (!finite(v)) return std::nullopt;
  return v;
}

// Sizes: negative or invalid values are auto.
inline std::optional<float> resolve_size(Length l, std::optional<float> basis) {
  if (!finite(l.value) || l.value < 0) return std::nullopt;
  return resolve(l, basis);
}

// Paddings, borders and gaps: negative or invalid values are zero.
inline float resolve_spacing(Length l, std::optional<float> basis) {
  if (!finite(l.value) || l.value < 0) return 0;
  return resolve(l, basis).value_or(0);
}

inline float resolve_margin(Length l, std::optional<float> basis) { return resolve(l, basis).value_or(0); }

inline float sane_factor(float f, float fallback) { return finite(f) && f >= 0 ? f : fallback; }

inline std::optional<float> sane_ratio(std::optional<float> r) {
  if (r && finite(*r) && *r > 0) return r;
  return std::nullopt;
}

// The box model of a node inside a containing block of `parent` size.
struct BoxModel {
  Rect<float> margin;
  Rect<bool> margin_auto;
  Rect<float> padding;
  Rect<float> border;
  Size<float> pb;  // padding plus border, per axis
  Size<std::optional<float>> size;  // border-box sizes
  Size<std::optional<float>> min;
  Size<std::optional<float>> max;
  std::optional<float> aspect;
  bool width_is_content = false;  // width of the content kind: max-content, never stretched
  bool height_is_content = false;

  Rect<float> padding_border() const {
    return {padding.left + border.left, padding.right + border.right, padding.top + border.top,
            padding.bottom + border.bottom};
  }
  Size<float> margin_sum() const { return {margin.left + margin.right, margin.top + margin.bottom}; }
};

inline BoxModel box_model(const Style& s, Size<std::optional<float>> parent) {
  BoxModel b;
  auto pw = parent.width;
  b.margin = {resolve_margin(s.margin.left, pw), resolve_margin(s.margin.right, pw),
              resolve_margin(s.margin.top, pw), resolve_margin(s.margin.bottom, pw)};
  b.margin_auto = {s.margin.left.is_auto(), s.margin.right.is_auto(), s.margin.top.is_auto(),
                   s.margin.bottom.is_auto()};
  b.padding = {resolve_spacing(s.padding.left, pw), resolve_spacing(s.padding.right, pw),
               resolve_spacing(s.padding.top, pw), resolve_spacing(s.padding.bottom, pw)};
  b.border = {resolve_spacing(s.border.left, pw), resolve_spacing(s.border.right, pw),
              resolve_spacing(s.border.top, pw), resolve_spacing(s.border.bottom, pw)};
  b.pb = {b.padding.left + b.padding.right + b.border.left + b.border.right,
          b.padding.top + b.padding.bottom + b.border.top + b.border.bottom};
  float add_w = s.box_sizing == BoxSizing::ContentBox ? b.pb.width : 0;
  float add_h = s.box_sizing == BoxSizing::ContentBox ? b.pb.height : 0;
  b.size = {opt_add(resolve_size(s.size.width, parent.width), add_w),
            opt_add(resolve_size(s.size.height, parent.height), add_h)};
  b.min = {opt_add(resolve_size(s.min_size.width, parent.width), add_w),
           opt_add(resolve_size(s.min_size.height, parent.height), add_h)};
  b.max = {opt_add(resolve_size(s.max_size.width, parent.width), add_w),
           opt_add(resolve_size(s.max_size.height, parent.height), add_h)};
  b.aspect = sane_ratio(s.aspect_ratio);
  b.width_is_content = s.size.width.unit == Unit::Content;
  b.height_is_content = s.size.height.unit == Unit::Content;
  // A min size never lets the box get smaller than its padding and border.
  if (b.size.width) b.size.width = std::max(*b.size.width, b.pb.width);
  if (b.size.height) b.size.height = std::max(*b.size.height, b.pb.height);
  return b;
}

// Fills in the other dimension from the aspect ratio when only one is known.
inline Size<std::optional<float>> apply_aspect(Size<std::optional<float>> s, std::optional<float> ratio) {
  if (!ratio) return s;
  if (s.width && !s.height) s.height = *s.width / *ratio;
  else if (s.height && !s.width) s.width = *s.height * *ratio;
  return s;
}

inline Size<std::optional<float>> clamp_both(Size<std::optional<float>> s, const BoxModel& b) {
  return {clamp_opt(s.width, b.min.width, b.max.width), clamp_opt(s.height, b.min.height, b.max.height)};
}

// The node's own size from the input and, in inherent mode, its size styles.
inline Size<std::optional<float>> own_known_size(const LayoutInput& in, const BoxModel& b) {
  Size<std::optional<float>> k = in.known_dimensions;
  if (in.sizing_mode == SizingMode::InherentSize) {
    Size<std::optional<float>> styled = apply_aspect(clamp_both(b.size, b), b.aspect);
    if (!k.width) k.width = styled.width;
    if (!k.height) k.height = styled.height;
    k = apply_aspect(k, b.aspect);
    k = clamp_both(k, b);
  }
  return k;
}

inline float max0(float v) { return v > 0 ? v : 0; }

inline Size<float> measure_child(Tree& t, NodeId n, Size<std::optional<float>> known,
                                 Size<std::optional<float>> parent, Size<AvailableSpace> avail,
                                 RequestedAxis axis, SizingMode mode = SizingMode::InherentSize) {
  LayoutInput in;
  in.run_mode = RunMode::ComputeSize;
  in.sizing_mode = mode;
  in.axis = axis;
  in.known_dimensions = known;
  in.parent_size = parent;
  in.available_space = avail;
  return t.compute_child_layout(n, in).size;
}

inline LayoutOutput perform_child(Tree& t, NodeId n, Size<std::optional<float>> known,
                                  Size<std::optional<float>> parent, Size<AvailableSpace> avail,
                                  bool collapse_top = false, bool collapse_bottom = false) {
  LayoutInput in;
  in.run_mode = RunMode::PerformLayout;
  in.sizing_mode = SizingMode::InherentSize;
  in.axis = RequestedAxis::Both;
  in.known_dimensions = known;
  in.parent_size = parent;
  in.available_space = avail;
  in.top_margin_collapsible = collapse_top;
  in.bottom_margin_collapsible = collapse_bottom;
  return t.compute_child_layout(n, in);
}

inline void hide_child(Tree& t, NodeId n) {
  LayoutInput in;
  in.run_mode = RunMode::PerformHiddenLayout;
  t.compute_child_layout(n, in);
}

inline void set_child_layout(Tree& t, NodeId n, Point<float> at, const LayoutOutput& out, const BoxModel& b) {
  Layout l;
  l.location = at;
  l.size = out.size;
  l.content_size = out.content_size;
  l.border = b.border;
  l.padding = b.padding;
  t.set_layout(n, l);
}

// Relative offsets of an in-flow box: left wins over right, top over bottom.
inline Point<float> relative_offset(const Style& s, Size<std::optional<float>> cb) {
  if (s.position != Position::Relative) return {};
  Point<float> p;
  if (auto l = resolve(s.inset.left, cb.width)) p.x = *l;
  else if (auto r = resolve(s.inset.right, cb.width)) p.x = -*r;
  if (auto t = resolve(s.inset.top, cb.height)) p.y = *t;
  else if (auto b = resolve(s.inset.bottom, cb.height)) p.y = -*b;
  return p;
}

inline bool is_absolute(const Style& s) { return s.position == Position::Absolute || s.position == Position::Fixed; }

// Grows a content extent by a child's border box (and its own content when visible).
inline void extend_content(Size<float>& extent, Point<float> at, const LayoutOutput& out, const Style& cs) {
  extent.width = std::max(extent.width, at.x + out.size.width);
  extent.height = std::max(extent.height, at.y + out.size.height);
  if (cs.overflow_x == Overflow::Visible) extent.width = std::max(extent.width, at.x + out.content_size.width);
  if (cs.overflow_y == Overflow::Visible) extent.height = std::max(extent.height, at.y + out.content_size.height);
}

}  // namespace box_layout::detail
