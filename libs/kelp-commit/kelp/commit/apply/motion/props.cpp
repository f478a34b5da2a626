/*
 * Moves a node's radii, opacity, offset, group rest, scale, rotation and blur in the scene to the
 * values the new tree gives them. The quiet flags are worked out per group of properties, and each
 * property then either jumps or animates. The steps skip work where a property is at rest and has
 * no track, or where a declared track or a loop drives it. Offset also reads and writes the row
 * shift marks of the pass, which makes the result depend on parents being handled before their
 * children.
 */
#include "kelp/commit/apply/motion/props.h"

#include <algorithm>

#include "kelp/commit/apply/motion/paint_tracks.h"
#include "kelp/commit/apply/transitions/transitions.h"
#include "kelp/commit/node_paint.h"
#include "kelp/el/motion_prop.h"
#include "kelp/el/visual.h"

namespace kelp::commit::apply::motion {
namespace {

using kelp_motion::Invalidation;
using kelp_motion::MotionSpec;
namespace prop = kelp_motion::prop;
using el::MotionProp;

// An unseen node with a matched id is left out, since it can still take part in a flight and its
// motion then matters.
bool unseen_unmatched(const PassContext& cx, std::uint32_t i) {
  const FlatNode& n = cx.plan.new_nodes[i];
  return cx.unseen(i) && !(n.visual && n.visual->matched_id);
}

void radii(PassContext& cx, const FlatNode& n, const NodeSprings& s, bool quiet) {
  if (quiet) return cx.scene.retarget_radius(n.id, prop::Radius, Invalidation::Geometry, paint_of(n).radii);
  cx.scene.spring_radius(n.id, prop::Radius, Invalidation::Geometry, paint_of(n).radii, s.motion.duration,
                         s.motion.bounce);
}

void opacity(PassContext& cx, const FlatNode& n, const NodeSprings& s, bool quiet) {
  if (declares_track(n, el::BoundProperty::opacity)) return;
  const float v = paint_of(n).opacity;
  if (quiet) return cx.scene.retarget1(n.id, prop::Opacity, Invalidation::Opacity, v);
  if (n.visual && n.visual->prop_motion) {
    // The goal is compared, not the current value, so a commit that repeats the same opacity does
    // not restart the motion. On its way from 0 to 0.5, another 0.5 leaves it running, while 0.8
    // starts a new motion. Without a goal the scene's current scalar stands in.
    std::optional<float> goal = cx.scene.store.goal1(n.id, prop::Opacity);
    if (!goal) goal = cx.scene.scalar(n.id, prop::Opacity);
    if (!goal || *goal != v) cx.scene.animate1(n.id, prop::Opacity, Invalidation::Opacity, *n.visual->prop_motion, v);
    return;
  }
  cx.scene.spring1(n.id, prop::Opacity, Invalidation::Opacity, v, s.motion.duration, s.motion.bounce);
}

const el::Decoration* decoration_of(const FlatNode& n) { return paint_of(n).decoration.get(); }

// The element's own motion for a property, else the commit's spring.
MotionSpec own_or_commit(const std::optional<MotionSpec> el::Decoration::*field, const FlatNode& n,
                         const NodeSprings& s) {
  // The caller passes a pointer to the decoration field, so one helper serves offset, scale and
  // rotation.
  const el::Decoration* d = decoration_of(n);
  return d && d->*field ? *(d->*field) : s.motion_spec;
}

// A one-lane transform toward `v`: created at its rest value before its
// first motion, so that it moves from rest.
void scalar(PassContext& cx, NodeId id, kelp_motion::PropId p, Invalidation inv, float v, float rest, bool quiet,
            const MotionSpec& spec) {
  transition_scalar(cx.scene, id, p, inv, quiet, spec, v, rest, 0.0f, 0.0f);
}

void blur(PassContext& cx, const FlatNode& n, const NodeSprings& s, bool quiet, bool entered) {
  if (declares_track(n, el::BoundProperty::blur)) return;
  const float v = paint_of(n).blur;
  // No track is created for a node that has no blur; one that had blur still has its track and
  // goes on to move back to 0.
  if (v == 0.0f && !cx.scene.track_of(n.id, prop::Blur)) return;
  // The paint flag does not cover nodes new to the scene, so `entered` is tested here to have them
  // start at their final blur.
  if (quiet || entered) return cx.scene.retarget1(n.id, prop::Blur, Invalidation::Blur, v);
  const el::Decoration* d = decoration_of(n);
  if (d && d->blur_motion) return cx.scene.animate1(n.id, prop::Blur, Invalidation::Blur, *d->blur_motion, v);
  cx.scene.spring1(n.id, prop::Blur, Invalidation::Blur, v, s.motion.duration, s.motion.bounce);
}

// A held node with a drift of 0 still yields a value, which is different from none: the offset
// step then takes the held branch.
std::optional<float> held_drift(const PassContext& cx, std::uint32_t i) {
  for (const HeldNode& h : cx.plan.hold.held)
    if (h.index == i) return h.drift;
  return std::nullopt;
}

// The offset moves to its new value. A node that slid with its row, or whose
// content drifted under a landing hold, first jumps to where it is seen and
// then moves home; either gives it a row shift, which its children take up.
void offset(PassContext& cx, std::uint32_t i, const NodeSprings& s, const Slide& slide, bool quiet) {
  FlatNode& n = cx.plan.new_nodes[i];
  // The parent's shift is passed on before the early returns below, so that it reaches descendants
  // through a node that has no offset of its own.
  if (n.parent && cx.shifted(*n.parent)) cx.mark_shift(i);
  if ((n.visual && n.visual->loop) || declares_track(n, el::BoundProperty::offset)) return;
  const std::array<float, 2> v = paint_of(n).offset;
  const std::optional<float> drift = held_drift(cx, i);
  const bool tracked = cx.scene.track_of(n.id, prop::Offset);
  if (v == std::array<float, 2>{} && slide.row_offset == 0.0f && !tracked && !drift) return;
  // A quiet commit goes straight to the new offset and ignores drift and slide; no new shift is
  // marked.
  if (quiet) return cx.scene.retarget2(n.id, prop::Offset, Invalidation::Offset, v);
  const MotionSpec spec = own_or_commit(&el::Decoration::offset_motion, n, s);
  // Read before the jumps below, which are relative to where the node is now.
  const std::array<float, 2> now = cx.scene.value2(n.id, prop::Offset).value_or(std::array<float, 2>{});
  // Drift acts on the first axis and wins over any slide. At {0, 0} with a drift of 12 and a new
  // offset of {0, 0}, the node jumps to {12, 0} and animates back to {0, 0}.
  if (drift) {
    // A held node is placed at once; its content starts where it was seen.
    cx.scene.retarget2(n.id, prop::Offset, Invalidation::Offset, {now[0] + *drift, now[1]});
    cx.scene.animate2(n.id, prop::Offset, Invalidation::Offset, spec, v);
    return cx.mark_shift(i);
  }
  const std::array<float, 2> goal = cx.scene.store.goal2(n.id, prop::Offset).value_or(std::array<float, 2>{});
  if (goal != v) {
    // The slide acts on the second axis. At y 0 with an amount of -40 and a new offset of 10, the
    // node jumps to -40 and then animates to 10 under its own offset motion.
    if (slide.amount != 0.0f) {
      cx.scene.retarget2(n.id, prop::Offset, Invalidation::Offset, {now[0], now[1] + slide.amount});
      cx.mark_shift(i);
    }
    cx.scene.animate2(n.id, prop::Offset, Invalidation::Offset, spec, v);
  } else if (slide.row_offset != 0.0f) {
    // Here the offset itself is unchanged and just the row's place moved. The velocity is taken
    // before the jump and handed to the new motion, so a node already moving keeps its speed. With
    // a row offset of 48 at y 0 it starts from 48 and heads for its offset, on the commit's motion
    // and not the element's own.
    const auto velocity = cx.scene.store.velocity2(n.id, prop::Offset);
    cx.scene.retarget2(n.id, prop::Offset, Invalidation::Offset, {now[0], now[1] + slide.row_offset});
    if (velocity && *velocity != std::array<float, 2>{}) {
      const std::uint32_t track = *cx.scene.store.find(n.id, prop::Offset);
      kelp_motion::Transition tr = kelp_motion::Transition::of(s.motion_spec);
      cx.scene.store.animate(track, v, tr, std::span<const float>(*velocity));
    } else {
      cx.scene.animate2(n.id, prop::Offset, Invalidation::Offset, s.motion_spec, v);
    }
    cx.mark_shift(i);
  }
}

// While the element declares a group rest its track moves to the rest opacity
// (the paint moves it on towards the hovered one); once the pair goes away the group moves back to 1 and its track is let go at rest.
void group_rest(PassContext& cx, FlatNode& n, const NodeSprings& s, bool quiet) {
  // Cleared on every commit and set again at the end, so it is true just while the track is still
  // returning to 1 with no rest declared.
  n.group_rest = false;
  const MotionSpec spec = n.visual && n.visual->prop_motion ? *n.visual->prop_motion : s.motion_spec;
  const bool jump = quiet || spec.kind == MotionSpec::Jump;
  const el::Decoration* d = decoration_of(n);
  const std::optional<float> goal = cx.scene.store.goal1(n.id, prop_id(MotionProp::group_rest));
  if (d && d->group_rest) {
    const float v = d->group_rest->rest;
    if (jump) return cx.scene.retarget1(n.id, prop_id(MotionProp::group_rest), Invalidation::Opacity, v);
    // A track already heading for this rest value is left to run.
    if (goal && *goal == v) return;
    // Without a track the group starts from 1, so a rest of 0.4 is reached by dimming from full
    // opacity instead of appearing there.
    if (!goal) cx.scene.retarget1(n.id, prop_id(MotionProp::group_rest), Invalidation::Opacity, 1.0f);
    return cx.scene.animate1(n.id, prop_id(MotionProp::group_rest), Invalidation::Opacity, spec, v);
  }
  if (!cx.scene.track_of(n.id, prop_id(MotionProp::group_rest))) return;
  // Both conditions are needed: a track standing still at 0.4 must first move to 1, and one
  // passing through 1 is still running. As this is tested on commit, a finished track stays until
  // a later commit lets it go.
  const bool rests = !cx.scene.store.is_running(n.id, prop_id(MotionProp::group_rest)) &&
                     cx.scene.store.value1(n.id, prop_id(MotionProp::group_rest)) == std::optional<float>(1.0f);
  if (jump || rests) return cx.scene.release(n.id, prop_id(MotionProp::group_rest));
  if (!(goal && *goal == 1.0f))
    cx.scene.animate1(n.id, prop_id(MotionProp::group_rest), Invalidation::Opacity, spec, 1.0f);
  n.group_rest = true;
}

}  // namespace

Quiet quiet_of(const PassContext& cx, std::uint32_t i, bool entered, bool leaving) {
  const FlatNode& n = cx.plan.new_nodes[i];
  const bool instant = cx.plan.mode.instant || n.instant;
  const bool hidden = unseen_unmatched(cx, i);
  // The transform flag leaves out visibility, so an unseen node's offset still moves. The paint
  // flag leaves out the node's own instant flag, so such a node can still animate its blur.
  return {.radii_opacity = instant || hidden,
          .transform = instant || leaving || cx.window.reduced_motion || entered,
          .paint = cx.plan.mode.instant || hidden};
}

void property_motions(PassContext& cx, std::uint32_t i, const NodeSprings& springs, const Quiet& quiet,
                      bool entered, const Slide& slide) {
  FlatNode& n = cx.plan.new_nodes[i];
  if (!entered) {
    radii(cx, n, springs, quiet.radii_opacity);
    opacity(cx, n, springs, quiet.radii_opacity);
  }
  offset(cx, i, springs, slide, quiet.transform);
  group_rest(cx, n, springs, quiet.transform);
  // An existing track counts even when the scale is back at 1; without that, a node scaled to 1.2
  // would never be sent home.
  n.scale_tracked = n.scale != 1.0f || cx.scene.track_of(n.id, prop_id(MotionProp::element_scale));
  if (n.scale_tracked)
    scalar(cx, n.id, prop_id(MotionProp::element_scale), Invalidation::Scale, n.scale, 1.0f, quiet.transform,
           own_or_commit(&el::Decoration::scale_motion, n, springs));
  if (paint_of(n).rotation != 0.0f || cx.scene.track_of(n.id, prop::Rotation))
    scalar(cx, n.id, prop::Rotation, Invalidation::Rotation, paint_of(n).rotation, 0.0f, quiet.transform,
           own_or_commit(&el::Decoration::rotation_motion, n, springs));
  blur(cx, n, springs, quiet.paint, entered);
}

}  // namespace kelp::commit::apply::motion
