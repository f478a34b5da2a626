#include "kelp/commit/apply/transitions/transitions.h"

namespace kelp::commit::apply::motion {
namespace {

// A property has a track once anything set or moved it; a track that rests
// still holds where it stands, so a new motion starts there and not at `from`.
bool has_track(const kelp_motion::Scene& scene, kelp_motion::NodeId node, kelp_motion::PropId prop) {
  return scene.track_of(node, prop);
}

}  // namespace

void transition_scalar(kelp_motion::Scene& scene, kelp_motion::NodeId node, kelp_motion::PropId prop,
                       kelp_motion::Invalidation layout, bool immediate,
                       const std::optional<kelp_motion::MotionSpec>& spec, float target, float from, float duration,
                       float bounce) {
  if (immediate) return scene.retarget1(node, prop, layout, target);
  // Compared with where the track is heading, so a repeated commit of the
  // value a motion already heads for leaves that motion running.
  const std::optional<float> goal = scene.store.goal1(node, prop);
  if (goal && *goal == target) return;
  if (!has_track(scene, node, prop)) scene.retarget1(node, prop, layout, from);
  scene.animate1(node, prop, layout, spec.value_or(kelp_motion::MotionSpec::spring_or_jump(duration, bounce)),
                 target);
}

void transition_color(kelp_motion::Scene& scene, kelp_motion::NodeId node, kelp_motion::PropId prop,
                      std::optional<kelp_motion::Color> previous, kelp_motion::Color target, bool immediate,
                      float duration, float bounce) {
  constexpr auto kColors = kelp_motion::Invalidation::Colors;
  const bool unchanged = previous && *previous == target;
  if (!immediate && unchanged) return;
  if (!has_track(scene, node, prop)) {
    // The element's own colour is drawn until a change from a known colour moves it.
    if (!previous || immediate || unchanged) return;
    scene.retarget_color(node, prop, kColors, *previous);
  }
  if (immediate) return scene.retarget_color(node, prop, kColors, target);
  scene.animate4(node, prop, kColors, target, duration, bounce);
}

}  // namespace kelp::commit::apply::motion
