/*
 * Finds the rectangles of marks and anchored spans inside laid-out texts. mark_rects reports the
 * boxes of one node mark by mark, while anchor_rect runs node_anchor_rect over candidate nodes and
 * gathers the result in an AnchorSearch. Both leave the geometry to selection::place_range.
 */
#include "kelp/selection/marks.h"

#include <algorithm>
#include <cmath>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/rect_box.h"
#include "kelp/el/text_body.h"
#include "kelp/selection/key_scope.h"
#include "kelp/selection/rects.h"

namespace kelp::links {
namespace {

// A named place of a text: a named mark or a span with an anchor.
struct Place {
  // Borrowed from the text body, so a Place must not outlive the body or a change to its marks and
  // spans.
  std::string_view name;
  std::uint32_t start = 0, end = 0;
};

std::vector<Place> named_places(const el::TextBody& body) {
  std::vector<Place> out;
  for (const el::TextMark& m : body.marks) {
    if (m.name) out.push_back({*m.name, m.start, m.end});
  }
  for (const el::TextSpan& s : body.spans) {
    if (s.anchor) out.push_back({*s.anchor, s.start, s.end});
  }
  return out;
}

commit::Rect corners(const el::Rect& r) { return {r.x, r.y, r.x + r.width, r.y + r.height}; }

// The two boxes' bounds; a NaN side takes the other box's side.
commit::Rect merge(const commit::Rect& a, const commit::Rect& b) {
  return {std::fmin(a.x0, b.x0), std::fmin(a.y0, b.y0), std::fmax(a.x1, b.x1), std::fmax(a.y1, b.y1)};
}

// The floor keeps a text scale of zero from dividing by zero. A window scale of 1 with a text
// scale of 2 gives 0.5.
float layout_units_per_point(float window_scale, float scale) { return window_scale / std::max(scale, 0.0001f); }

}  // namespace

std::vector<MarkRect> mark_rects(std::span<const commit::FlatNode> nodes, std::uint32_t i, const commit::Rect& rect,
                                 float window_scale, float scale) {
  const commit::FlatNode& n = nodes[i];
  std::vector<MarkRect> out;
  if (!n.text || !n.text_layout || n.text->marks.empty()) return out;
  std::vector<el::Rect> boxes;
  for (std::size_t m = 0; m < n.text->marks.size(); ++m) {
    const el::TextMark& mark = n.text->marks[m];
    // Cleared for each mark so that a box is reported under its own mark only; node_anchor_rect
    // instead lets the boxes of all its places pile up.
    boxes.clear();
    selection::place_range(n, commit::box_of(rect), layout_units_per_point(window_scale, scale), mark.start, mark.end,
                           boxes);
    for (const el::Rect& b : boxes) out.push_back({.mark = m, .rect = corners(b)});
  }
  return out;
}

void node_anchor_rect(AnchorSearch& cx, std::uint32_t i) {
  const commit::FlatNode& n = cx.nodes[i];
  if (!n.text) return;
  // The scope is looked up in the parent's path, so a node without a parent is searched whatever
  // the scope is.
  if (n.parent && cx.scope && !selection::key_path::has_segment(cx.nodes[*n.parent].key_path, cx.scope)) return;
  std::vector<el::Rect> boxes;
  for (const Place& p : named_places(*n.text)) {
    if (!runtime::path_matches_anchor(cx.key, n.key_path, p.name)) continue;
    selection::place_range(n, commit::box_of(n.rect), layout_units_per_point(cx.window_scale, 1.0f), p.start, p.end,
                           boxes);
  }
  for (const el::Rect& b : boxes) {
    // Set only when a box exists, so a matching place that yields no rectangle does not claim the
    // hit. The first node visited with a box stays the answer while later ones only enlarge the
    // rectangle.
    if (!cx.found) cx.found = i;
    cx.rect = cx.rect ? merge(*cx.rect, corners(b)) : corners(b);
  }
}

std::optional<runtime::AnchorHit> anchor_rect(float window_scale, std::span<const commit::FlatNode> nodes,
                                              const runtime::KeyIndex* index, std::optional<std::string_view> scope,
                                              std::string_view key) {
  AnchorSearch cx{.nodes = nodes, .scope = scope, .key = key, .window_scale = window_scale};
  if (index) {
    // The index merely narrows the candidates: node_anchor_rect still checks scope and name. Their
    // order decides which node is reported.
    for (const std::uint32_t i : runtime::key_index::resolve(*index, key)) node_anchor_rect(cx, i);
  } else {
    for (std::uint32_t i = 0; i < nodes.size(); ++i) node_anchor_rect(cx, i);
  }
  if (!cx.found || !cx.rect) return std::nullopt;
  return runtime::AnchorHit{.node = *cx.found, .rect = *cx.rect};
}

}  // namespace kelp::links
