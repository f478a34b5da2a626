/*
 * Stores a host's new size and scale in the runtime's view and asks for a new layout when one is
 * needed. The content-height check runs first, as it compares the new height with the old one
 * before that is overwritten. In content-height mode a change of height alone is stored but not
 * reported as a change.
 */
#include "kelp/paint/pass/host_resize.h"

#include <algorithm>
#include <cmath>

namespace kelp::paint::pass {
namespace {

// The host resized the window against its content: the content's height gives way.
void check_content_height(HostView& v, float height) {
  if (!v.content_height || !v.content_height_enabled || v.visible_area_override) return;
  const float current = v.height_override.value_or(v.height);
  // A difference of exactly half a point keeps the override, and so does a NaN height, since the
  // comparison is negated.
  if (!(std::fabs(height - current) > 0.5f)) return;
  v.height_override.reset();
  v.relayout = true;
  v.relayout_companion = false;
}

}  // namespace

Resized host_resize(HostView& v, float width, float height, float scale) {
  check_content_height(v, height);
  const std::optional<float> content = v.content_height ? std::optional(height) : std::nullopt;
  if (v.content_height && width == v.width && scale == v.scale) {
    v.width = width;
    v.height = height;
    return {.changed = false, .height = content};
  }
  if (width == v.width && height == v.height && scale == v.scale) return {.changed = false, .height = content};
  if (!(scale == v.scale) && v.drop_text_flights) v.drop_text_flights();
  v.width = width;
  v.height = height;
  v.scale = scale;
  const float scene = std::max(scale, 1.0f);
  // Scales of 1 and below share a scene scale of 1, so going from 1 to 0.5 does not resample.
  if (scene != v.scene_scale) {
    v.scene_scale = scene;
    if (v.resample_scene) v.resample_scene();
  }
  v.relayout = true;
  v.relayout_companion = false;
  return {.changed = true, .scale = scale, .height = content};
}

}  // namespace kelp::paint::pass
