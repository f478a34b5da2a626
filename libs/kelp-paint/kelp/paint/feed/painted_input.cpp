#include "kelp/paint/feed/painted_input.h"

#include <algorithm>
#include <cmath>

#include "kelp/commit/flat_node.h"

namespace kelp::paint::feed {

namespace {

// The build's rectangles hold (x0, y0, x1, y1) in their four lanes.
commit::Rect rect_of(const draw::Vec4& v) { return {.x0 = v.x, .y0 = v.y, .x1 = v.z, .y1 = v.w}; }

bool walked(const paint::build::PaintTables& tables, std::size_t i) {
  return i < tables.stored.size() && tables.stored[i] != 0 && i < tables.drawn_rect.size();
}

// The nearest ancestor of a node the walk skipped that it did paint.
std::optional<std::uint32_t> walked_ancestor(const paint::build::PaintTables& tables,
                                             std::span<const commit::FlatNode> nodes, std::size_t i) {
  for (std::optional<std::uint32_t> a = nodes[i].parent; a; a = nodes[*a].parent)
    if (walked(tables, *a)) return a;
  return std::nullopt;
}

// Where a node was drawn. One the walk skipped (inside a subtree replayed whole or
// left out) moves with its nearest painted ancestor.
el::Rect placed(const paint::build::PaintTables& tables, std::span<const commit::FlatNode> nodes, std::size_t i) {
  if (walked(tables, i)) {
    const paint::build::DrawnRect& d = tables.drawn_rect[i];
    return {.x = d.x, .y = d.y, .width = d.w, .height = d.h};
  }
  const commit::Rect& r = nodes[i].rect;
  float dx = 0, dy = 0;
  if (const std::optional<std::uint32_t> a = walked_ancestor(tables, nodes, i)) {
    dx = tables.drawn_rect[*a].x - nodes[*a].rect.x0;
    dy = tables.drawn_rect[*a].y - nodes[*a].rect.y0;
  }
  return {.x = r.x0 + dx, .y = r.y0 + dy, .width = r.x1 - r.x0, .height = r.y1 - r.y0};
}

// Where each node was drawn: its place after scrolling, sticky placement and motion,
// its scale, the clip its children lie in and its turned layer. A node the walk did
// not paint has no clip of its own.
void publish_drawn(const paint::build::PaintTables& tables, std::span<const commit::FlatNode> nodes,
                   window_state::PaintedInput& out) {
  const std::size_t count = nodes.size();
  out.drawn.assign(count, runtime::PaintEntry{});
  out.visual.assign(count, el::Rect{});
  for (std::size_t i = 0; i < count; ++i) {
    out.visual[i] = placed(tables, nodes, i);
    if (!walked(tables, i)) continue;
    const paint::build::PaintState& st = tables.states[i];
    out.drawn[i] = {.opacity = st.opacity,
                    .scale = i < tables.drawn_scale.size() ? tables.drawn_scale[i] : 1.0f,
                    .clip = st.child_clip.rect,
                    .layer = st.turn_layer};
  }
  out.sticky_shift = tables.effects.sticky_shift;
  out.layers = tables.turns.layers;
  out.turned.clear();
  for (const paint::build::TurnedHit& h : tables.turns.hits) {
    out.turned.push_back({.rect = rect_of(h.rect), .child_clip = h.clip});
  }
}

constexpr float kUnbounded = 1e6f;

commit::Rect points_of(const draw::Vec4& device, float scale) {
  return {.x0 = device.x / scale, .y0 = device.y / scale, .x1 = device.z / scale, .y1 = device.w / scale};
}

// Larger minimum, smaller maximum; a NaN bound takes the other side's.
commit::Rect meet(const commit::Rect& a, const commit::Rect& b) {
  return {.x0 = std::fmax(a.x0, b.x0), .y0 = std::fmax(a.y0, b.y0), .x1 = std::fmin(a.x1, b.x1), .y1 = std::fmin(a.y1, b.y1)};
}

}  // namespace

void record_last_paint(const paint::build::PaintTables& tables, std::span<const commit::FlatNode> nodes, float scale,
                       commit::apply::LastPaint& out) {
  const std::size_t n = nodes.size();
  const float s = std::max(scale, 1e-4f);
  const commit::Rect unbounded{-kUnbounded, -kUnbounded, kUnbounded, kUnbounded};
  out.valid = true;
  out.visible.assign(n, 0);
  out.rects.assign(n, commit::Frame{});
  out.opacity.assign(n, 0.0f);
  out.scales.assign(n, 1.0f);
  out.child_clips.assign(n, unbounded);
  out.ids.assign(n, 0);
  out.clipped.assign(n, 0.0f);
  for (std::size_t i = 0; i < n; ++i) {
    const commit::FlatNode& node = nodes[i];
    out.ids[i] = node.id;
    const el::Rect d = placed(tables, nodes, i);
    out.rects[i] = {.x = d.x, .y = d.y, .width = d.width, .height = d.height};
    if (!walked(tables, i)) {
      // A subtree replayed whole was seen as its painted root was; one left out was not.
      const std::optional<std::uint32_t> a = walked_ancestor(tables, nodes, i);
      if (a && *a < tables.on_screen.size() && tables.on_screen[*a] != 0) {
        out.visible[i] = 1;
        out.opacity[i] = tables.states[*a].opacity;
        out.clipped[i] = std::max(d.height, 0.0f);
      }
      continue;
    }
    out.opacity[i] = tables.states[i].opacity;
    out.scales[i] = i < tables.drawn_scale.size() ? tables.drawn_scale[i] : 1.0f;
    out.child_clips[i] = points_of(tables.states[i].child_clip.rect, s);
    const commit::Rect clip = node.parent && walked(tables, *node.parent) ? out.child_clips[*node.parent] : unbounded;
    const commit::Rect shown = meet({.x0 = d.x, .y0 = d.y, .x1 = d.x + d.width, .y1 = d.y + d.height}, clip);
    out.visible[i] = shown.x0 < shown.x1 && shown.y0 < shown.y1 ? 1 : 0;
    out.clipped[i] = std::max(shown.y1 - shown.y0, 0.0f);
  }
}

void publish_input(const paint::build::PaintTables& tables, std::span<const commit::FlatNode> nodes,
                   const commit::IdIndex& index, window_state::PaintedInput& out) {
  out.index = index;
  publish_drawn(tables, nodes, out);
  out.hit_regions.clear();
  for (const paint::build::HitRegion& h : tables.regions.hits) {
    out.hit_regions.push_back({.id = h.node, .rect = rect_of(h.rect)});
  }
  out.scroll_regions.clear();
  for (const paint::build::ScrollRegion& s : tables.regions.scrolls) {
    out.scroll_regions.push_back(
        {.rect = rect_of(s.rect), .id = s.node, .hit_count = static_cast<std::uint32_t>(s.hits_before)});
  }
  out.help_regions.clear();
  for (const paint::build::HelpRegion& h : tables.regions.help) {
    out.help_regions.push_back({.rect = rect_of(h.rect),
                                .id = h.node,
                                .hit_count = static_cast<std::uint32_t>(h.hits_before),
                                .payload = {static_cast<std::uint64_t>(h.kind), h.sub_index}});
  }
  out.drop_zones.clear();
  for (const paint::build::DropTarget& d : tables.regions.drops) {
    out.drop_zones.push_back(
        {.rect = rect_of(d.rect), .id = d.node, .hit_count = static_cast<std::uint32_t>(d.hits_before)});
  }
}

}  // namespace kelp::paint::feed
