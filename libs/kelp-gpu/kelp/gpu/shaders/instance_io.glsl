// What every shader that draws display-list instances shares: the globals, the
// target's projection, the instance's vertex inputs (the layout of
// render::Instance) and the step from window pixels to clip space.

layout(set = 0, binding = 0) uniform Globals {
  vec2 viewport;  // window target size in pixels
  vec2 pad;       // GPU spring time (whole seconds, fraction); zero otherwise
  vec4 flags;     // x: 1.0 when the target format is not sRGB
} g;

// x, y: the target's origin in window pixels; z, w: its size (z <= 0 selects the viewport).
layout(set = 0, binding = 3) uniform Projection {
  vec4 value;
} projection;

#ifdef KELP_VERTEX
layout(location = 0) in vec4 in_rect;
layout(location = 1) in vec4 in_radii;
layout(location = 2) in vec4 in_fill;
layout(location = 3) in vec4 in_border;
layout(location = 4) in vec4 in_params;
layout(location = 5) in vec4 in_uv;
layout(location = 6) in vec4 in_clip;
layout(location = 7) in uvec4 in_fade;

// Vulkan's normalised y runs downward, so window y maps to it without the flip that an
// upward axis needs.
vec4 window_to_clip(vec2 screen) {
  vec2 size_px = projection.value.z > 0.0 ? projection.value.zw : g.viewport;
  vec2 local = screen - projection.value.xy;
  return vec4(local.x / size_px.x * 2.0 - 1.0, local.y / size_px.y * 2.0 - 1.0, 0.0, 1.0);
}
#endif
