#pragma once
// The scale an anchored box inherits from its anchor's ancestors, and the
// mapping of a rectangle through the scalings of a node's ancestors, over any
// node list whose record specialises `NodeAccess` (place.h).

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "base/fatal.h"
#include "kelp_layout/anchor/place.h"

namespace kelp_layout::anchor {

// The first node before `index` whose own key is the anchor key, if any.
template <class Nodes>
std::optional<std::uint32_t> find_anchor(const Nodes& nodes, std::uint32_t index) {
  using A = NodeAccess<std::remove_cvref_t<decltype(nodes[0])>>;
  if (index >= nodes.size()) base::fatal("anchor: node index outside the list");
  const AnchorSpec* spec = A::anchor(nodes[index]);
  if (index == 0 || spec == nullptr || !spec->key) return std::nullopt;
  for (std::uint32_t j = 0; j < index; ++j) {
    const auto& k = A::own_key(nodes[j]);  // an optional string or one that reads as one
    if (k && *k == *spec->key) return j;
  }
  return std::nullopt;
}

namespace detail {

template <class Nodes>
float inherited_scale(const Nodes& nodes, std::uint32_t index,
                      const std::function<std::optional<float>(std::uint32_t)>* animated) {
  using A = NodeAccess<std::remove_cvref_t<decltype(nodes[0])>>;
  if (index >= nodes.size()) base::fatal("anchor: node index outside the list");
  const auto& n = nodes[index];
  const AnchorSpec* spec = A::anchor(n);
  if (spec == nullptr || !spec->key || spec->keep_own_scale || A::scale_animated(n) || A::scale(n) != 1.0f) {
    return 1.0f;
  }
  const std::optional<std::uint32_t> anchor = find_anchor(nodes, index);
  if (!anchor) return 1.0f;
  float s = 1.0f;
  for (std::optional<std::uint32_t> p = A::parent(nodes[*anchor]); p; p = A::parent(nodes[*p])) {
    if (*p >= nodes.size()) base::fatal("anchor: parent link outside the list");
    const auto& a = nodes[*p];
    float scale = A::scale(a);
    if (animated != nullptr && A::scale_animated(a)) scale = (*animated)(*p).value_or(scale);
    s *= scale;
    if (find_anchor(nodes, *p)) {
      s *= inherited_scale(nodes, *p, animated);
      break;
    }
  }
  return s;
}

}  // namespace detail

template <class Nodes>
float effective_scale(const Nodes& nodes, std::uint32_t index) {
  return detail::inherited_scale(nodes, index, nullptr);
}

// The same for paint: an ancestor whose scale is animated contributes the motion
// store's current value (`animated_scale(i)`, nothing when it holds none) instead.
template <class Nodes>
float effective_scale_animated(const Nodes& nodes, std::uint32_t index,
                               const std::function<std::optional<float>(std::uint32_t)>& animated_scale) {
  return detail::inherited_scale(nodes, index, &animated_scale);
}

template <class Nodes>
std::vector<std::uint32_t> ancestor_chain(const Nodes& nodes, std::uint32_t index) {
  using A = NodeAccess<std::remove_cvref_t<decltype(nodes[0])>>;
  std::vector<std::uint32_t> chain;
  chain.reserve(4);
  for (std::optional<std::uint32_t> i = index; i; i = A::parent(nodes[*i])) {
    if (*i >= nodes.size()) base::fatal("anchor: parent link outside the list");
    chain.push_back(*i);
    if (chain.size() > nodes.size()) base::fatal("anchor: parent links form a cycle");
  }
  return chain;
}

// `rect` of node `index` mapped through the scalings of the node and its ancestors;
// `visual_rect(i)` is node i's rectangle as shown.
template <class Nodes>
Rect resolve(const Nodes& nodes, std::uint32_t index, const Rect& rect,
             const std::function<Rect(std::uint32_t)>& visual_rect) {
  using A = NodeAccess<std::remove_cvref_t<decltype(nodes[0])>>;
  const std::vector<std::uint32_t> chain = ancestor_chain(nodes, index);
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
    const float e = A::scale(nodes[n]) * effective_scale(nodes, n);
    if (std::fabs(e - 1.0f) <= 0.00001f) continue;
    const Rect v = visual_rect(n);
    const Point origin = anchored ? Point{0, 0} : A::transform_origin(nodes[n]).value_or(Point{0.5f, 0.5f});
    const Point p{v.x0 + (v.x1 - v.x0) * origin.x, v.y0 + (v.y1 - v.y0) * origin.y};
    offset = {offset.x + s * (p.x - pivot.x), offset.y + s * (p.y - pivot.y)};
    s *= e;
    pivot = p;
  }
  return {s * (rect.x0 - pivot.x) + offset.x, s * (rect.y0 - pivot.y) + offset.y, s * (rect.x1 - pivot.x) + offset.x,
          s * (rect.y1 - pivot.y) + offset.y};
}

}  // namespace kelp_layout::anchor
