/*
 * Recognises top-layer nodes and rebuilds the ancestors' scopes around one. reopen_for_top_layer
 * first resets the inherited paint state, then measures the ancestor chain and hands each ancestor
 * to reopen_ancestor, root first. That opens the ancestor's turned layer and then its rounded
 * clip, each as one instance plus one stack entry, so later scopes nest inside earlier ones.
 */
#include "kelp/paint/build/top_layer.h"

#include <algorithm>
#include <cmath>

#include "base/fatal.h"
#include "kelp/commit/node_paint.h"
#include "kelp/paint/build/clip_scopes.h"
#include "kelp/paint/build/node_clip.h"

namespace kelp::paint::build {

bool is_top_layer(const commit::FlatNode& node, std::span<const commit::NodeId> named) {
  const el::Decoration* d = paint_of(node).decoration.get();
  return (d && d->top_layer) || std::ranges::find(named, node.id) != named.end();
}

namespace {

// The fill's alpha of 1 keeps the reopened layer from fading its content. A turned layer passes
// its angle and pivot in the border, a clip scope passes zeros.
draw::Instance layer_composite(const Vec4& rect, const Vec4& clip, const Radii4& radii, const Vec4& border) {
  draw::Instance c{};
  c.rect = rect;
  c.fill = {0, 0, 0, 1};
  c.border = border;
  c.params = {0, static_cast<float>(draw::InstanceKind::Layer), 0, 0};
  c.clip = clip;
  c.fade = {0, 0, 0, draw::pack_clip_radii(clip, radii)};
  return c;
}

void push(Stream& out, LayerScopeStack& stack, std::size_t owner, const draw::Instance& composite) {
  // The sizes are read before the append, so with 5 instances in the list the scope records index
  // 5, the place its composite then takes.
  stack.push({.owner = owner, .composite = out.list.instances.size(), .surfaces = out.list.surfaces.size()});
  out.list.instances.push_back(composite);
}

// The ancestor's clip radii in device pixels: its animated corners while it has a
// scene node, else its declared ones.
Radii4 clip_radii_of(const ReopenInputs& in, std::size_t a, float w, float h) {
  const commit::FlatNode& n = in.nodes[a];
  const auto r = in.scene ? in.scene->resolved(n.id) : std::nullopt;
  return node_clip_device_radii(n, r ? r->radii : std::array<float, 4>{}, in.states[a].zoom, in.device_scale, w, h)
      .value_or(Radii4{});
}

void reopen_ancestor(Stream& out, LayerScopeStack& stack, const ReopenInputs& in, std::size_t a) {
  const commit::FlatNode& n = in.nodes[a];
  const PaintState& ps = in.states[a];
  const std::uint32_t t = ps.turn_layer;
  // A node carries its turn layer's id down to its descendants, so only a change from the parent's
  // id shows who opened it. With ids 0, 1, 1 from the root down, only the second node opens a
  // layer.
  if (t != 0 && (!n.parent || t != in.states[*n.parent].turn_layer)) {
    if (!in.turns || t > in.turns->layers.size()) base::fatal("turn layer id outside the turn list");
    const runtime::TurnedLayer& layer = in.turns->layers[t - 1];
    push(out, stack, a,
         layer_composite(layer.rect, layer.clip, {}, {0, layer.angle, layer.pivot_x, layer.pivot_y}));
  }
  if (!node_clip_radii(n, {})) return;
  Vec4 box;
  // Inside a turned layer the box must be the unturned one from the hit table. That is stored as
  // edges, so {10, 20, 110, 70} becomes {10, 20, 100, 50}.
  if (t != 0 && in.turns && !in.turns->hits.empty()) {
    const Vec4& r = in.turns->hits[a].rect;
    box = {r.x, r.y, r.z - r.x, r.w - r.y};
  } else {
    const DrawnRect& r = in.drawn[a];
    box = {r.x, r.y, r.w, r.h};
  }
  const float ds = in.device_scale;
  box = {box.x * ds, box.y * ds, box.z * ds, box.w * ds};
  // The clip is given as edges: at scale 2 that box is {20, 40, 200, 100} and its clip {20, 40,
  // 220, 140}.
  const Vec4 clip{box.x, box.y, box.x + box.z, box.y + box.w};
  push(out, stack, a, layer_composite(box, clip, clip_radii_of(in, a, box.z, box.w), {}));
}

}  // namespace

void reopen_for_top_layer(Stream& out, LayerScopeStack& stack, PaintState& st, const ReopenInputs& in) {
  st.clip = st.child_clip;
  st.layer_opacity = st.opacity;
  st.in_cached_layer = false;
  st.culled = false;
  // The rounding is supplied by the clip scopes opened below, so no pending one is carried along.
  st.pending_rounded_clip.reset();
  // Ancestors from the root down to the parent; above an ancestor that was not painted
  // nothing reached the node, as its descendants started afresh.
  std::size_t depth = 0;
  for (auto at = in.nodes[in.index].parent; at; at = in.nodes[*at].parent) {
    if (*at >= in.states.size() || *at >= in.drawn.size()) base::fatal("ancestor outside the paint states");
    if (*at >= in.stored.size() || !in.stored[*at]) break;
    ++depth;
  }
  // Parent links lead only upwards, so each level climbs again from the node: with depth 3 the
  // climbs take 3, 2 and 1 steps, which opens the outermost ancestor first.
  for (std::size_t level = depth; level > 0; --level) {
    std::size_t a = in.index;
    for (std::size_t k = 0; k < level; ++k) a = *in.nodes[a].parent;
    reopen_ancestor(out, stack, in, a);
  }
}

}  // namespace kelp::paint::build
