// The property changes a commit asks of the scene, under the names the commit
// uses: each is one of the typed writes, and each change that took effect is
// recorded with what it invalidates.
#include "kelp_motion/color.h"
#include "kelp_motion/scene/scene.h"

namespace kelp_motion {
namespace {

Transition spring_of(float duration, float bounce) {
  return Transition::of(MotionSpec::spring_or_jump(duration, bounce));
}

}  // namespace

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
  return ValueKind::Point;
}

void Scene::retarget1(NodeId id, PropId prop, Invalidation inv, float v) {
  const float l[1] = {v};
  invalidate(jump_write(id, prop, value_kind_of(prop, inv), l, 0), id, inv);
}
void Scene::retarget2(NodeId id, PropId prop, Invalidation inv, std::array<float, 2> v) {
  invalidate(jump_write(id, prop, value_kind_of(prop, inv), v, 0), id, inv);
}
void Scene::retarget_color(NodeId id, PropId prop, Invalidation inv, Color c) {
  invalidate(jump_write(id, prop, ValueKind::Color, color::lanes_linear(c), 2), id, inv);
}
void Scene::retarget_radius(NodeId id, PropId prop, Invalidation inv, std::array<float, 4> v) {
  invalidate(jump_write(id, prop, ValueKind::Length, v, 0), id, inv);
}
void Scene::retarget_shadow(NodeId id, PropId prop, Invalidation inv, std::array<float, 4> v) {
  invalidate(jump_write(id, prop, ValueKind::Point, v, 0), id, inv);
}

void Scene::spring1(NodeId id, PropId prop, Invalidation inv, float v, float duration, float bounce) {
  animate1(id, prop, inv, MotionSpec::spring_or_jump(duration, bounce), v);
}
void Scene::spring_radius(NodeId id, PropId prop, Invalidation inv, std::array<float, 4> v, float duration,
                          float bounce) {
  const Transition tr = spring_of(duration, bounce);
  invalidate(motion_write(id, prop, ValueKind::Length, v, 0, tr, duration), id, inv);
}
void Scene::spring_shadow(NodeId id, PropId prop, Invalidation inv, std::array<float, 4> v, float duration,
                          float bounce) {
  const Transition tr = spring_of(duration, bounce);
  invalidate(motion_write(id, prop, ValueKind::Point, v, 0, tr, duration), id, inv);
}

void Scene::animate1(NodeId id, PropId prop, Invalidation inv, const MotionSpec& spec, float v) {
  const float l[1] = {v};
  invalidate(motion_write(id, prop, value_kind_of(prop, inv), l, 0, Transition::of(spec), spec.a), id, inv);
}
void Scene::animate2(NodeId id, PropId prop, Invalidation inv, const MotionSpec& spec, std::array<float, 2> v) {
  invalidate(motion_write(id, prop, value_kind_of(prop, inv), v, 0, Transition::of(spec), spec.a), id, inv);
}
void Scene::animate4(NodeId id, PropId prop, Invalidation inv, Color c, float duration, float bounce) {
  const Transition tr = spring_of(duration, bounce);
  invalidate(motion_write(id, prop, ValueKind::Color, color::lanes_linear(c), 2, tr, duration), id, inv);
}

void Scene::release(NodeId id, PropId prop) {
  if (prop == prop::Frame) {
    if (const auto s = slot_of(id)) hold_frame(*s);
  }
  const auto track = store.find(id, prop);
  if (!track) return;
  store.unlink(id, *track);
  store.release_track(*track);
  if (const auto slot = slot_of(id)) touch(mut(*slot));
}

}  // namespace kelp_motion
