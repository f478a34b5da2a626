#include "kelp/paint/feed/painted_input.h"

#include <algorithm>
#include <cmath>

#include "kelp/commit/flat_node.h"

namespace kelp::paint::feed {

namespace {

// The build's rectangles hold (x0, y0, x1, y1) in their four lanes.
commit::Rect rect_of(const draw::Vec4& v) { return {.x0 = v.x, .y0 = v.y, .x1 = v.z, .y1 = v.w}; }

// The nodes the walk painted: their states were stored this build. Sizes are read once
// per paint, not once per node.
class Walked {
 public:
  explicit Walked(const paint::build::PaintTables& tables)
      : stored_(tables.stored.data()), count_(std::min(tables.stored.size(), tables.drawn_rect.size())) {}
  bool operator()(std::size_t i) const { return i < count_ && stored_[i] != 0; }

 private:
  const std::uint8_t* stored_;
  std::size_t count_;
};

// The nearest ancestor of a node the walk skipped that it did paint.
std::optional<std::uint32_t> walked_ancestor(const Walked& walked, std::span<const commit::FlatNode> nodes,
                                             std::size_t i) {
  for (std::optional<std::uint32_t> a = nodes[i].parent; a; a = nodes[*a].parent)
    if (walked(*a)) return a;
  return std::nullopt;
}

// Where a node the walk skipped (inside a subtree replayed whole or left out) was drawn:
// it moves with its nearest painted ancestor `a`.
el::Rect carried(const paint::build::PaintTables& tables, std::span<const commit::FlatNode> nodes, std::size_t i,
                 std::optional<std::uint32_t> a) {
  const commit::Rect& r = nodes[i].rect;
  float dx = 0, dy = 0;
  if (a) {
    dx = tables.drawn_rect[*a].x - nodes[*a].rect.x0;
    dy = tables.drawn_rect[*a].y - nodes[*a].rect.y0;
  }
  return {.x = r.x0 + dx, .y = r.y0 + dy, .width = r.x1 - r.x0, .height = r.y1 - r.y0};
}

el::Rect drawn_at(const paint::build::PaintTables& tables, std::size_t i) {
  const paint::build::DrawnRect& d = tables.drawn_rect[i];
  return {.x = d.x, .y = d.y, .width = d.w, .height = d.h};
}

// Where node i was drawn: its place after scrolling, sticky placement and motion, its
// scale, the clip its children lie in and its turned layer. A node the walk did not
// paint has no clip of its own.
void publish_drawn_entry(const paint::build::PaintTables& tables, std::span<const commit::FlatNode> nodes,
                         const Walked& walked, std::size_t i, window_state::PaintedInput& out) {
  if (!walked(i)) {
    out.visual[i] = carried(tables, nodes, i, walked_ancestor(walked, nodes, i));
    out.drawn[i] = runtime::PaintEntry{};
    return;
  }
  out.visual[i] = drawn_at(tables, i);
  const paint::build::PaintState& st = tables.states[i];
  out.drawn[i] = {.opacity = st.opacity,
                  .scale = i < tables.drawn_scale.size() ? tables.drawn_scale[i] : 1.0f,
                  .clip = st.child_clip.rect,
                  .layer = st.turn_layer};
}

// Every node's drawn entry (those `fates` leave out are as they were), and the turned
// layers and the sticky shifts.
void publish_drawn(const paint::build::PaintTables& tables, std::span<const commit::FlatNode> nodes,
                   std::span<const std::uint8_t> fates, window_state::PaintedInput& out) {
  const std::size_t count = nodes.size();
  const Walked walked(tables);
  out.drawn.resize(count);
  out.visual.resize(count);
  each_changed(fates, count, [&](std::size_t i) { publish_drawn_entry(tables, nodes, walked, i, out); });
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

// fmax and fmin, inline: a NaN takes the other side's value.
float larger(float a, float b) { return a >= b || std::isnan(b) ? a : b; }
float smaller(float a, float b) { return a <= b || std::isnan(b) ? a : b; }

// Larger minimum, smaller maximum; a NaN bound takes the other side's.
commit::Rect meet(const commit::Rect& a, const commit::Rect& b) {
  return {.x0 = larger(a.x0, b.x0), .y0 = larger(a.y0, b.y0), .x1 = smaller(a.x1, b.x1), .y1 = smaller(a.y1, b.y1)};
}

// How many entries the record holds; none of use when its tables differ in length, as
// they never do once written.
std::size_t held_entries(const commit::apply::LastPaint& out) {
  const std::size_t n = out.ids.size();
  const bool same = out.visible.size() == n && out.rects.size() == n && out.opacity.size() == n &&
                    out.scales.size() == n && out.child_clips.size() == n && out.clipped.size() == n;
  return same ? n : ~std::size_t{0};
}

// Entry i of the record; its parent's entry, when it has one, is this frame's already.
void record_entry(const paint::build::PaintTables& tables, std::span<const commit::FlatNode> nodes,
                  const Walked& walked, float s, std::size_t i, commit::apply::LastPaint& out) {
  const commit::Rect unbounded{-kUnbounded, -kUnbounded, kUnbounded, kUnbounded};
  const commit::FlatNode& node = nodes[i];
  out.ids[i] = node.id;
  if (!walked(i)) {
    // A subtree replayed whole was seen as its painted root was; one left out was not.
    const std::optional<std::uint32_t> a = walked_ancestor(walked, nodes, i);
    const el::Rect d = carried(tables, nodes, i, a);
    out.rects[i] = {.x = d.x, .y = d.y, .width = d.width, .height = d.height};
    out.scales[i] = 1.0f;
    out.child_clips[i] = unbounded;
    const bool seen = a && *a < tables.on_screen.size() && tables.on_screen[*a] != 0;
    out.visible[i] = seen ? 1 : 0;
    out.opacity[i] = seen ? tables.states[*a].opacity : 0.0f;
    out.clipped[i] = seen ? std::max(d.height, 0.0f) : 0.0f;
    return;
  }
  const el::Rect d = drawn_at(tables, i);
  out.rects[i] = {.x = d.x, .y = d.y, .width = d.width, .height = d.height};
  out.opacity[i] = tables.states[i].opacity;
  out.scales[i] = i < tables.drawn_scale.size() ? tables.drawn_scale[i] : 1.0f;
  out.child_clips[i] = points_of(tables.states[i].child_clip.rect, s);
  // The parent's clip is this frame's once its entry was written (a parent comes first).
  const bool parent_clips = node.parent && *node.parent < i && walked(*node.parent);
  const commit::Rect clip = parent_clips ? out.child_clips[*node.parent] : unbounded;
  const commit::Rect shown = meet({.x0 = d.x, .y0 = d.y, .x1 = d.x + d.width, .y1 = d.y + d.height}, clip);
  out.visible[i] = shown.x0 < shown.x1 && shown.y0 < shown.y1 ? 1 : 0;
  out.clipped[i] = std::max(shown.y1 - shown.y0, 0.0f);
}

}  // namespace

void record_last_paint(const paint::build::PaintTables& tables, std::span<const commit::FlatNode> nodes, float scale,
                       commit::apply::LastPaint& out, SinceBuild* since) {
  const std::size_t n = nodes.size();
  const float s = std::max(scale, 1e-4f);
  const Walked walked(tables);
  const std::span<const std::uint8_t> fates =
      since ? since->fates(tables, &out, held_entries(out), n, scale) : std::span<const std::uint8_t>();
  out.valid = true;
  // Every entry of every table is written below or was written so; resizing keeps the storage.
  out.visible.resize(n);
  out.rects.resize(n);
  out.opacity.resize(n);
  out.scales.resize(n);
  out.child_clips.resize(n);
  out.ids.resize(n);
  out.clipped.resize(n);
  each_changed(fates, n, [&](std::size_t i) { record_entry(tables, nodes, walked, s, i, out); });
  if (since) since->wrote(tables, &out, scale);
}

void publish_input(const paint::build::PaintTables& tables, std::span<const commit::FlatNode> nodes,
                   const commit::IdIndex& index, window_state::PaintedInput& out, SinceBuild* since,
                   std::uint64_t index_fill) {
  if (!since || !since->holds_index(&out, index_fill)) out.index = index;
  if (since) since->copied_index(index_fill);
  // Both tables are resized together: another length means another record. Their
  // entries are in points, whatever the device scale.
  const std::size_t held = out.drawn.size() == out.visual.size() ? out.drawn.size() : ~std::size_t{0};
  const std::span<const std::uint8_t> fates =
      since ? since->fates(tables, &out, held, nodes.size(), 1.0f) : std::span<const std::uint8_t>();
  publish_drawn(tables, nodes, fates, out);
  if (since) since->wrote(tables, &out, 1.0f);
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
