/*
 * Starts or sets the radii, opacity, element scale and blur of a committed node in the scene.
 * quiet_of first decides which of these must take their value at once, and property_motions then
 * applies that decision, either retargeting a track or sending it along the node's spring. Opacity
 * and blur are left alone when a paint track of the node drives them.
 */
#include "kelp/commit/apply/motion/props.h"

#include <algorithm>

#include "kelp/runtime/runtime.h"

namespace kelp::commit::apply::motion {
namespace {

using kelp_motion::Invalidation;
using kelp_motion::MotionSpec;
namespace prop = kelp_motion::prop;

// Kinds of paint tracks that drive a property in the paint pass instead.
enum class TrackKind : std::uint32_t { Opacity = 0, Offset = 1, Scale = 2, Fill = 3, Placement = 4, Blur = 5, Trim = 6 };

bool driven_by_track(const FlatNode& n, TrackKind kind) {
  return n.visual && std::ranges::any_of(n.visual->paint_tracks, [&](const el::PaintTrack& t) {
           return t.property == static_cast<std::uint32_t>(kind);
         });
}

// An unseen node with a matched id does not count as hidden, so its radii, opacity and blur may
// still move.
bool unseen_unmatched(const PassContext& cx, std::uint32_t i) {
  const FlatNode& n = cx.plan.new_nodes[i];
  return cx.unseen(i) && !(n.visual && n.visual->matched_id);
}

void radii(PassContext& cx, const FlatNode& n, const NodeSprings& s, bool quiet) {
  if (quiet) return cx.scene.retarget_radius(n.id, prop::Radius, Invalidation::Geometry, n.props.radii);
  cx.scene.spring_radius(n.id, prop::Radius, Invalidation::Geometry, n.props.radii, s.motion.duration,
                         s.motion.bounce);
}

void opacity(PassContext& cx, const FlatNode& n, const NodeSprings& s, bool quiet) {
  if (driven_by_track(n, TrackKind::Opacity)) return;
  const float v = n.props.opacity;
  if (quiet) return cx.scene.retarget1(n.id, prop::Opacity, Invalidation::Opacity, v);
  if (n.visual && n.visual->prop_motion) {
    // The new value is compared with where the track is heading, not with where it is now, so a
    // commit that repeats the goal does not restart a motion under way.
    std::optional<float> goal = cx.scene.store.goal1(n.id, prop::Opacity);
    if (!goal) goal = cx.scene.scalar(n.id, prop::Opacity);
    if (!goal || *goal != v) cx.scene.animate1(n.id, prop::Opacity, Invalidation::Opacity, *n.visual->prop_motion, v);
    return;
  }
  cx.scene.spring1(n.id, prop::Opacity, Invalidation::Opacity, v, s.motion.duration, s.motion.bounce);
}

// A one-lane transform toward `v`: created at its rest value before its
// first motion, so that it moves from rest.
void scalar(PassContext& cx, NodeId id, kelp_motion::PropId p, Invalidation inv, float v, float rest, bool quiet,
            const NodeSprings& s) {
  if (quiet) return cx.scene.retarget1(id, p, inv, v);
  const std::optional<float> goal = cx.scene.store.goal1(id, p);
  // Already heading there: animating again would restart the curve midway.
  if (goal && *goal == v) return;
  if (!cx.scene.track_of(id, p)) cx.scene.retarget1(id, p, inv, rest);
  cx.scene.animate1(id, p, inv, s.motion_spec, v);
}

void blur(PassContext& cx, const FlatNode& n, const NodeSprings& s, bool quiet, bool entered) {
  if (driven_by_track(n, TrackKind::Blur)) return;
  const float v = n.props.blur;
  // Blur 0 without a track needs none, but with one it must go on, or an earlier blur would stay.
  if (v == 0.0f && !cx.scene.track_of(n.id, prop::Blur)) return;
  if (quiet || entered) return cx.scene.retarget1(n.id, prop::Blur, Invalidation::Blur, v);
  cx.scene.spring1(n.id, prop::Blur, Invalidation::Blur, v, s.motion.duration, s.motion.bounce);
}

}  // namespace

Quiet quiet_of(const PassContext& cx, std::uint32_t i, bool entered, bool leaving) {
  const FlatNode& n = cx.plan.new_nodes[i];
  // An instant node quiets radii, opacity and scale, but not blur, which looks at the commit's
  // mode.
  const bool instant = cx.plan.mode.instant || n.instant;
  const bool hidden = unseen_unmatched(cx, i);
  return {.radii_opacity = instant || hidden,
          .transform = instant || leaving || cx.rt.reduced_motion || entered,
          .paint = cx.plan.mode.instant || hidden};
}

void property_motions(PassContext& cx, std::uint32_t i, const NodeSprings& springs, const Quiet& quiet,
                      bool entered) {
  FlatNode& n = cx.plan.new_nodes[i];
  if (!entered) {
    radii(cx, n, springs, quiet.radii_opacity);
    opacity(cx, n, springs, quiet.radii_opacity);
  }
  // The track keeps the mark on after the scale returns to 1, so going from 1.3 to 1 still
  // animates.
  n.scale_tracked = n.scale != 1.0f || cx.scene.track_of(n.id, prop::ElementScale);
  if (n.scale_tracked)
    scalar(cx, n.id, prop::ElementScale, Invalidation::Scale, n.scale, 1.0f, quiet.transform, springs);
  blur(cx, n, springs, quiet.paint, entered);
}

}  // namespace kelp::commit::apply::motion
