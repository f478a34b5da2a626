// The property changes a commit asks of the scene, under the names the commit
// uses: each is one of the typed writes, and each change that took effect is
// recorded with what it invalidates.
#include "kelp_motion/scene/scene.h"

namespace kelp_motion {
// The scene's own properties are decided by the first switch whatever the write invalidates; other
// numbers fall through to the second. Opacity written with Colors is still a Fraction, while 201
// is a Ratio when written with Scale.
ValueKind value_kind_of(PropId p, Invalidation inv) {
  switch (p) {
    case prop::Opacity: return ValueKind::Fraction;
    case prop::Scale: return ValueKind::Ratio;
    case prop::Rotation: return ValueKind::Turn;
    case prop::Blur: return ValueKind::Blur;
    case prop::Radius: return ValueKind::Length;
    case prop::Frame:
    case prop::Offset:
    case prop::Fill:
    case prop::Mask:
    case prop::Scroll:
    case prop::Presence:
    case prop::Travel: return ValueKind::Point;
    default: break;
  }
  switch (inv) {
    case Invalidation::Opacity: return ValueKind::Fraction;
    case Invalidation::Scale: return ValueKind::Ratio;
    case Invalidation::Rotation: return ValueKind::Turn;
    case Invalidation::Blur: return ValueKind::Blur;
    case Invalidation::Colors: return ValueKind::Color;
    case Invalidation::Offset:
    case Invalidation::Geometry: return ValueKind::Point;
  }
  // Reached only by a value outside the enumerators listed above.
  return ValueKind::Point;
}

// The write runs first, as an argument, and invalidate receives its result, which tells whether
// there is anything to record. The methods below follow the same pattern.
void Scene::retarget1(NodeId id, PropId prop, Invalidation inv, float v) {
  invalidate(set1(id, prop, value_kind_of(prop, inv), v), id, inv);
}
void Scene::retarget2(NodeId id, PropId prop, Invalidation inv, std::array<float, 2> v) {
  invalidate(set2(id, prop, value_kind_of(prop, inv), v), id, inv);
}
void Scene::retarget_color(NodeId id, PropId prop, Invalidation inv, Color c) {
  invalidate(set_color(id, prop, ValueKind::Color, c), id, inv);
}
void Scene::retarget_radius(NodeId id, PropId prop, Invalidation inv, std::array<float, 4> v) {
  invalidate(set4(id, prop, ValueKind::Length, v), id, inv);
}
// Four floats like the radii, but kept as a Point where the radii are a Length.
void Scene::retarget_shadow(NodeId id, PropId prop, Invalidation inv, std::array<float, 4> v) {
  invalidate(set4(id, prop, ValueKind::Point, v), id, inv);
}

void Scene::spring1(NodeId id, PropId prop, Invalidation inv, float v, float duration, float bounce) {
  // The ValueKind argument selects the other spring1 overload. Passing inv here instead would call
  // this method again without end.
  invalidate(spring1(id, prop, value_kind_of(prop, inv), v, duration, bounce), id, inv);
}
void Scene::spring_radius(NodeId id, PropId prop, Invalidation inv, std::array<float, 4> v, float duration,
                          float bounce) {
  invalidate(spring4(id, prop, ValueKind::Length, v, duration, bounce), id, inv);
}
void Scene::spring_shadow(NodeId id, PropId prop, Invalidation inv, std::array<float, 4> v, float duration,
                          float bounce) {
  invalidate(spring4(id, prop, ValueKind::Point, v, duration, bounce), id, inv);
}

void Scene::animate1(NodeId id, PropId prop, Invalidation inv, const MotionSpec& spec, float v) {
  invalidate(animate1(id, prop, value_kind_of(prop, inv), Transition::of(spec), v), id, inv);
}
void Scene::animate2(NodeId id, PropId prop, Invalidation inv, const MotionSpec& spec, std::array<float, 2> v) {
  invalidate(animate2(id, prop, value_kind_of(prop, inv), Transition::of(spec), v), id, inv);
}
// Unlike animate1 and animate2 this takes a duration and bounce instead of a MotionSpec, and
// always springs a colour.
void Scene::animate4(NodeId id, PropId prop, Invalidation inv, Color c, float duration, float bounce) {
  invalidate(spring_color(id, prop, ValueKind::Color, c, duration, bounce), id, inv);
}

// Removes the property's track, if it has one, and records no invalidation. A node without a slot
// still has its track released; only the steps on the slot are skipped.
void Scene::release(NodeId id, PropId prop) {
  if (prop == prop::Frame) {
    // Must come before the track goes, while the frame's motion can still be read. It happens even
    // when no track is found below.
    if (const auto s = slot_of(id)) hold_frame(*s);
  }
  const auto track = store.find(id, prop);
  if (!track) return;
  // Unlinked first, so that the node never refers to a released track.
  store.unlink(id, *track);
  store.release_track(*track);
  if (const auto slot = slot_of(id)) touch(mut(*slot));
}

}  // namespace kelp_motion
