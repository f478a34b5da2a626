/*
 * Turns a node's clips, hole and group needs into layer scopes on the instance stream. narrow_clip
 * folds roundings that no corner shows into plain rectangles, open_clip_scopes opens layers for
 * what a single draw cannot carry, and apply_group adds the layers for a hole, soft edges, opacity
 * or caching. All three rewrite the same PaintState, and the ClipOutcome passes from one to the
 * next, so they have to run in that order for a node.
 */
#include "kelp/paint/build/clip_scopes.h"

#include <algorithm>
#include <cmath>

namespace kelp::paint::build {

namespace {

// True when clipping r by clip moves none of its edges. A NaN edge of clip limits nothing and
// passes; a NaN edge of r fails.
bool contains(const Vec4& clip, const Vec4& r) {
  return nan_max(clip.x, r.x) == r.x && nan_max(clip.y, r.y) == r.y && nan_min(clip.z, r.z) == r.z &&
         nan_min(clip.w, r.w) == r.w;
}

// Whether the node draws into one of its own clip's soft-edge ramps.
bool reaches_ramp(const PaintState& st, const Vec4& n) {
  const auto& f = st.clip.fades;
  const Vec4& o = st.clip.origin;
  const Vec4& c = st.clip.rect;
  // A ramp runs inward from its origin: with a left origin of 0 and a width of 20, a node starting
  // at 10 reaches it. The second half of each test leaves out a node lying wholly beyond the clip
  // on that side.
  return (f[0] != 0 && o.x + std::fabs(f[0]) > n.x && n.z > c.x) ||
         (f[1] != 0 && o.y + std::fabs(f[1]) > n.y && n.w > c.y) ||
         (f[2] != 0 && n.z > o.z - std::fabs(f[2]) && c.z > n.x) ||
         (f[3] != 0 && n.w > o.w - std::fabs(f[3]) && c.w > n.y);
}

}  // namespace

Radii4 clip_radii(const Radii4& radii, float geometry_scale, float device_scale, float width, float height,
                  bool continuous) {
  Radii4 out{};
  const float limit = std::fmin(width, height) * 0.5f;
  for (std::size_t i = 0; i < 4; ++i) {
    // Negative radii count as 0, and none exceeds half the shorter side: 30 at a device scale of 2
    // is 60, cut to 40 in a 100 by 80 box, and stored as -40 for a continuous corner.
    const float r = std::fmin(std::fmax(radii[i], 0.0f) * geometry_scale * device_scale, limit);
    out[i] = continuous && r > 0 ? -r : r;
  }
  return out;
}

draw::Instance scope_composite(const Vec4& n, const PaintState& st, const Vec4& clip, std::uint32_t radius_word) {
  draw::Instance c{};
  c.rect = {n.x, n.y, n.z - n.x, n.w - n.y};
  c.fill = {0, 0, 0, 1};
  c.params = {0, 8, 0, 0};
  c.clip = clip;
  c.fade = draw::pack_clip_fade(st.clip.fades, st.clip.origin, clip);
  // Has to follow the packing above, which assigns the whole of fade and would overwrite the word.
  c.fade.w = radius_word;
  return c;
}

void open_scope(Stream& out, LayerScopeStack& stack, std::size_t owner, const draw::Instance& composite,
                PaintState& st, bool clear_pending) {
  // Taken before the append, so the recorded size is the index the composite is about to get.
  stack.push({.owner = owner, .composite = out.list.instances.size(), .surfaces = out.list.surfaces.size()});
  out.list.instances.push_back(composite);
  // The composite now carries the clip and its fades; content inside starts unbounded so that they
  // are not applied twice.
  st.clip.rect = draw::CLIP_UNBOUNDED;
  st.clip.origin = draw::CLIP_UNBOUNDED;
  st.clip.fades = {};
  if (clear_pending) st.pending_rounded_clip.reset();
}

ClipOutcome narrow_clip(PaintState& st, const ClipInputs& in) {
  const bool clips = in.clip_radii.has_value();
  const Radii4 radii = in.clip_radii.value_or(Radii4{});
  Vec4 inner = intersect(st.child_clip.rect, st.clip.rect);
  if (clips) inner = intersect(inner, in.node_rect);
  st.child_clip.rect = inner;
  merge_fades(st.child_clip, st.clip.fades, st.clip.origin);

  if (st.pending_rounded_clip) {
    // The rounding matters only where the node draws: the region tested is the
    // intersection narrowed to the node's own rectangle.
    const Vec4 i = intersect(st.clip.rect, st.pending_rounded_clip->rect);
    // When no corner touches the drawn region, the rounded clip acts as a plain rectangle and
    // needs no layer later.
    if (sees_no_rounding(intersect(i, in.node_rect), st.pending_rounded_clip->rect, st.pending_rounded_clip->radii)) {
      st.clip.rect = i;
      st.pending_rounded_clip.reset();
    }
  }
  ClipOutcome outcome;
  if (clips) {
    // An eligible node keeps its own rounding without the test that could fold it into the
    // rectangle.
    if (in.cache_eligible) {
      outcome.own_round = true;
    } else {
      const Vec4 a = intersect(st.clip.rect, in.node_rect);
      if (sees_no_rounding(a, in.node_rect, radii)) {
        st.clip.rect = a;
      } else {
        outcome.own_round = true;
      }
    }
  }
  return outcome;
}

void open_clip_scopes(Stream& out, LayerScopeStack& stack, PaintState& st, const ClipInputs& in,
                      ClipOutcome& outcome) {
  const Radii4 radii = in.clip_radii.value_or(Radii4{});
  const bool pending = st.pending_rounded_clip.has_value();
  if (!in.culled && (outcome.own_round || pending)) {
    const Vec4 r = pending ? st.pending_rounded_clip->rect : in.node_rect;
    // The plain clip cuts into the rounded rectangle, so it goes to an outer layer with no radius
    // word, and the pending rounding stays in force inside.
    if (!contains(st.clip.rect, r)) {
      open_scope(out, stack, in.owner, scope_composite(in.node_rect, st, st.clip.rect, 0), st, false);
    }
    const RoundedClip own{in.node_rect, radii};
    // The state holds one pending rounding. When the inherited one differs from the node's own, it
    // moves to a layer here and makes room for the own one below; equal ones need no second layer.
    if (outcome.own_round && pending && !(*st.pending_rounded_clip == own)) {
      const RoundedClip p = *st.pending_rounded_clip;
      open_scope(out, stack, in.owner, scope_composite(in.node_rect, st, p.rect, draw::pack_clip_radii(p.rect, p.radii)),
                 st, true);
    }
  }
  // Runs for culled nodes too: the state is narrowed although no scope was opened.
  if (outcome.own_round) {
    st.pending_rounded_clip = RoundedClip{in.node_rect, radii};
    st.clip.rect = intersect(st.clip.rect, in.node_rect);
  } else if (st.pending_rounded_clip) {
    st.clip.rect = intersect(st.clip.rect, st.pending_rounded_clip->rect);
  }
  outcome.any_round = st.pending_rounded_clip.has_value();
}

GroupOutcome apply_group(Stream& out, LayerScopeStack& stack, PaintState& st, const ClipOutcome& clip,
                         const GroupInputs& in) {
  // Either the node's own primitives or the group's composite take this factor, not both: 0.5
  // inside 0.5 gives 0.25 once.
  const float factor = std::clamp(in.own_opacity * st.layer_opacity, 0.0f, 1.0f);
  // Reads the state when called, so after the hole's layer has taken the pending clip a second
  // call yields 0.
  const auto pending_word = [&st] {
    return st.pending_rounded_clip ? draw::pack_clip_radii(st.clip.rect, st.pending_rounded_clip->radii) : 0u;
  };
  // The hole's layer carries the pending rounded clip, so the overflow rule below no
  // longer needs a group for it.
  const bool cut = in.cutout && !in.culled;
  if (cut) {
    draw::Instance c = scope_composite(in.node_rect, st, st.clip.rect, pending_word());
    c.radii = {(*in.cutout)[0], (*in.cutout)[1], (*in.cutout)[2], (*in.cutout)[3]};
    open_scope(out, stack, in.owner, c, st, true);
  }
  bool group = false;
  if (!cut && clip.any_round && in.overflow_in_round) {
    group = true;
  } else if (in.visible && in.on_screen && !in.opacity_layer) {
    const int p = in.own_primitives;
    // A lone primitive without a child gets no group for a ramp; two primitives, or one with a
    // child, do.
    group = reaches_ramp(st, in.node_rect) && (p > 1 || (p == 1 && in.has_child));
  } else {
    group = in.opacity_layer;
  }
  group = group || in.cache_eligible;
  if (!group) return {.opened = false, .own_factor = factor};
  // A group was wanted but a culled node opens none, and the returned factor is 1, not the
  // opacity.
  if (in.culled) return {.opened = false, .own_factor = 1};
  draw::Instance c = scope_composite(in.node_rect, st, st.clip.rect, pending_word());
  c.fill.w = factor;
  c.params.x = in.group_translucent ? 1.0f : 0.0f;
  // The blur is limited in device pixels: 40 at a device scale of 2 would be 80 and becomes 64.
  c.params.z = std::clamp(in.layer_blur * in.device_scale, 0.0f, 64.0f);
  open_scope(out, stack, in.owner, c, st, true);
  return {.opened = true, .own_factor = 1};
}

}  // namespace kelp::paint::build
