#include "kelp_layout/anchor/place.h"

#include <algorithm>
#include <cmath>

#include "base/fatal.h"

namespace kelp_layout::anchor {

Point place(const AnchorSpec& spec, const Rect& a, float w, float h, float bw, float bh) {
  const bool vertical = spec.side == kTop || spec.side == kBottom;
  const float g = spec.gap;
  const float near = vertical ? a.x0 : a.y0;
  const float far = vertical ? a.x1 : a.y1;
  const float size = vertical ? w : h;
  const float bound = vertical ? bw : bh;

  float cross;
  switch (spec.align) {
    case kCenter: cross = (near + far - size) * 0.5f; break;
    case kEnd: cross = far - size; break;
    default: cross = near; break;
  }
  float main;
  switch (spec.side) {
    case kTop:
      main = a.y0 - h - g;
      if (main < kInset && a.y1 + g + h <= bh - kInset) main = a.y1 + g;
      break;
    case kLeft:
      main = a.x0 - w - g;
      if (main < kInset && a.x1 + g + w <= bw - kInset) main = a.x1 + g;
      break;
    case kRight:
      main = a.x1 + g;
      if (main + w > bw - kInset && a.x0 - w - g >= kInset) main = a.x0 - w - g;
      break;
    default:
      main = a.y1 + g;
      if (main + h > bh - kInset && a.y0 - h - g >= kInset) main = a.y0 - h - g;
      break;
  }
  if (spec.align == kEnd && cross < kInset && near + size <= bound - kInset) cross = near;
  else if (spec.align == kStart && cross + size > bound - kInset && far - size >= kInset) cross = far - size;

  float upper = bound - size - kInset;
  if (!(upper >= kInset)) upper = kInset;  // a NaN limit counts as the inset
  cross = std::clamp(cross, kInset, upper);
  if (main < kInset) main = kInset;
  if (spec.snap) {
    cross = std::floor(cross + 0.5f);
    main = std::floor(main + 0.5f);
  }
  return vertical ? Point{cross, main} : Point{main, cross};
}

std::optional<std::uint32_t> find_anchor(const std::vector<ScaleNode>& nodes, std::uint32_t index) {
  if (index >= nodes.size()) base::fatal("anchor: node index outside the list");
  const ScaleNode& n = nodes[index];
  if (index == 0 || !n.anchor || !n.anchor->key) return std::nullopt;
  for (std::uint32_t j = 0; j < index; ++j)
    if (nodes[j].own_key && *nodes[j].own_key == *n.anchor->key) return j;
  return std::nullopt;
}

float effective_scale(const std::vector<ScaleNode>& nodes, std::uint32_t index) {
  const ScaleNode& n = nodes.at(index);
  if (!n.anchor || !n.anchor->key || n.anchor->keep_own_scale || n.scale_animated || n.scale != 1.0f) return 1.0f;
  auto anchor = find_anchor(nodes, index);
  if (!anchor) return 1.0f;
  float s = 1.0f;
  for (auto p = nodes[*anchor].parent; p; p = nodes.at(*p).parent) {
    s *= nodes.at(*p).scale;
    if (find_anchor(nodes, *p)) {
      s *= effective_scale(nodes, *p);
      break;
    }
  }
  return s;
}

std::vector<std::uint32_t> ancestor_chain(const std::vector<ScaleNode>& nodes, std::uint32_t index) {
  std::vector<std::uint32_t> chain;
  chain.reserve(4);
  for (std::optional<std::uint32_t> i = index; i; i = nodes.at(*i).parent) {
    if (*i >= nodes.size()) base::fatal("anchor: parent link outside the list");
    chain.push_back(*i);
    if (chain.size() > nodes.size()) base::fatal("anchor: parent links form a cycle");
  }
  return chain;
}

Rect resolve(const std::vector<ScaleNode>& nodes, std::uint32_t index, const Rect& rect,
             const std::function<Rect(std::uint32_t)>& visual_rect) {
  std::vector<std::uint32_t> chain = ancestor_chain(nodes, index);
  float s = 1;
  Point pivot, offset;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const std::uint32_t n = *it;
    const bool anchored = find_anchor(nodes, n).has_value();
    if (anchored) {
      // Placed in window space: the ancestors' transforms do not reach it.
      s = 1;
      pivot = {};
      offset = {};
    }
    const float e = nodes[n].scale * effective_scale(nodes, n);
    if (std::fabs(e - 1.0f) <= 0.00001f) continue;
    Rect v = visual_rect(n);
    Point origin = anchored ? Point{0, 0} : nodes[n].transform_origin.value_or(Point{0.5f, 0.5f});
    Point p{v.x0 + (v.x1 - v.x0) * origin.x, v.y0 + (v.y1 - v.y0) * origin.y};
    offset = {offset.x + s * (p.x - pivot.x), offset.y + s * (p.y - pivot.y)};
    s *= e;
    pivot = p;
  }
  return {s * (rect.x0 - pivot.x) + offset.x, s * (rect.y0 - pivot.y) + offset.y, s * (rect.x1 - pivot.x) + offset.x,
          s * (rect.y1 - pivot.y) + offset.y};
}

std::optional<float> fit_limit(const AnchorSpec& spec, const Rect& a, float w, float h, float scale, float bw,
                               float bh) {
  scale = std::max(scale, 0.001f);
  const float g = scale != 1.0f ? spec.gap * scale : spec.gap;
  const bool vertical = spec.side == kTop || spec.side == kBottom;
  const float extent = vertical ? bh : bw;
  const float start = vertical ? a.y0 : a.x0;
  const float end = vertical ? a.y1 : a.x1;
  const float size = (vertical ? h : w) * scale;
  const float after = extent - kInset - (end + g);
  const float before = start - g - kInset;
  if (size <= after || size <= before) return std::nullopt;
  return std::max(std::floor(std::max(after, before) - 0.5f), 0.0f) / scale;
}

}  // namespace kelp_layout::anchor
