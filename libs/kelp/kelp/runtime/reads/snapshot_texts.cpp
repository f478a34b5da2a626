// The frame's text snapshot requests and text-origin queries, answered against the
// committed nodes where the last paint placed them.

#include <algorithm>
#include <optional>
#include <utility>

#include "kelp/commit/flat_node.h"
#include "kelp/runtime/index/flat_keys.h"
#include "kelp/runtime/reads/effective_clip.h"
#include "kelp/runtime/runtime.h"
#include "kelp/paint/text_capture.h"

namespace kelp::runtime {
namespace {

// Where node i was drawn by the last paint when it painted this list; else where it
// was laid out.
el::Rect placed_rect(const Runtime& rt, std::uint32_t i) {
  const commit::FlatNode& n = rt.nodes[i];
  const window_state::PaintedInput& painted = rt.input.painted;
  const auto at = painted.index.find(n.id);
  if (at != painted.index.end() && at->second == i && i < painted.visual.size()) return painted.visual[i];
  return {.x = n.rect.x0, .y = n.rect.y0, .width = n.width(), .height = n.height()};
}

// The node's effective clip, met with its ancestors': a node the last paint passed
// over (off screen inside a clipping ancestor) lies inside that ancestor's clip.
draw::Vec4 clip_of(const Runtime& rt, std::uint32_t i) {
  const window_state::PaintedInput& painted = rt.input.painted;
  if (painted.drawn.size() != rt.nodes.size()) return draw::CLIP_UNBOUNDED;
  draw::Vec4 clip = draw::CLIP_UNBOUNDED;
  for (std::optional<std::uint32_t> a = i; a; a = rt.nodes[*a].parent) {
    const draw::Vec4 c = effective_clip_rect(*a, painted.drawn, painted.layers);
    clip = {std::max(clip.x, c.x), std::max(clip.y, c.y), std::min(clip.z, c.z), std::min(clip.w, c.w)};
  }
  return clip;
}

// The glyph instances of the node's text inside `visible` (points), in device
// pixels and clipped to it.
std::vector<draw::Instance> visible_glyphs(text::TextCx& cx, const commit::FlatNode& n, const TextRect& where,
                                           const el::Rect& visible, float scale) {
  const draw::Vec4 clip{visible.x * scale, visible.y * scale, (visible.x + visible.width) * scale,
                        (visible.y + visible.height) * scale};
  return kelp::paint::text_glyphs(cx, n, where, clip, scale);
}

bool shows_text(const commit::FlatNode& n) {
  return n.text && n.text_layout && !n.text->secure && !n.text->text.empty();
}

void take_snapshot(Runtime& rt, TextSnapshotRequest& request) {
  const std::optional<std::uint32_t> i = find_element(nullptr, rt.nodes, request.key);
  if (!i || !shows_text(rt.nodes[*i]) || !rt.text_cx) return;
  const commit::FlatNode& n = rt.nodes[*i];
  const el::Rect box = placed_rect(rt, *i);
  const std::optional<TextRect> where = text_rect(n, box, rt.scale);
  if (!where) return;
  const std::optional<el::Rect> visible =
      visible_text_part(where->rect, clip_of(rt, *i), rt.scale, rt.viewport[0], rt.viewport[1]);
  if (!visible) return;
  rt.text_snapshots.push_back({.key = std::move(request.key),
                               .text = std::move(request.text),
                               .node_rect = box,
                               .text_rect = *where,
                               .visible = *visible,
                               .scale = rt.scale,
                               .glyphs = visible_glyphs(*rt.text_cx, n, *where, *visible, rt.scale),
                               .taken_at = rt.clock});
}

// A flight of the source's text as it was painted, starting now on the source's own
// layout spring; a source without a shown text starts none.
void take_flight(Runtime& rt, TextFlightRequest& request) {
  const std::optional<std::uint32_t> i = find_element(nullptr, rt.nodes, request.source);
  if (!i || !shows_text(rt.nodes[*i]) || !rt.text_cx) return;
  const commit::FlatNode& n = rt.nodes[*i];
  const std::optional<TextRect> where = text_rect(n, placed_rect(rt, *i), rt.scale);
  if (!where) return;
  std::vector<draw::Instance> glyphs = kelp::paint::text_glyphs(*rt.text_cx, n, *where, clip_of(rt, *i), rt.scale);
  rt.new_text_flights.push_back(kelp::paint::feed::start_flight(std::move(request.source), std::move(request.target),
                                                          std::move(glyphs), where->rect, rt.motion_time.time,
                                                          n.spring_duration, n.spring_bounce));
}

void answer_origin(Runtime& rt, const TextOriginQuery& query) {
  const std::optional<std::uint32_t> i = find_element(nullptr, rt.nodes, query.key);
  if (!i) return;
  const std::optional<TextRect> where = text_rect(rt.nodes[*i], placed_rect(rt, *i), rt.scale);
  if (where) rt.text_origins.push_back({.reply = query.reply, .origin = where->origin});
}

}  // namespace

void Runtime::snapshot_texts(Tx& tx) {
  for (TextFlightRequest& request : tx.text_flights) take_flight(*this, request);
  tx.text_flights.clear();
  for (TextSnapshotRequest& request : tx.text_snapshots) take_snapshot(*this, request);
  tx.text_snapshots.clear();
  for (const TextOriginQuery& query : tx.text_origins) answer_origin(*this, query);
  tx.text_origins.clear();
}

}  // namespace kelp::runtime
