#version 450
// A stand-in for the uber shader with its bindings and vertex layout: every instance
// is its rectangle in flat colour (effect slots and backdrop records cover nothing),
// and a layer composite reads its layer texel by texel. Enough to test how frames
// are prepared, encoded and composited.
layout(location = 0) in vec4 rect;
layout(location = 1) in vec4 radii;
layout(location = 2) in vec4 fill;
layout(location = 3) in vec4 border;
layout(location = 4) in vec4 params;
layout(location = 5) in vec4 uv;
layout(location = 6) in vec4 clip;
layout(location = 7) in uvec4 fade;
layout(set = 0, binding = 0) uniform Globals {
  vec2 viewport;
  vec2 pad;
  vec4 flags;
} g;
layout(set = 0, binding = 3) uniform Projection {
  vec4 projection;
};
layout(location = 0) out vec2 p;
layout(location = 1) flat out vec4 o_rect;
layout(location = 2) flat out vec4 o_fill;
layout(location = 3) flat out vec4 o_params;
layout(location = 4) flat out vec4 o_clip;
void main() {
  const vec2 corner = vec2(float(gl_VertexIndex & 1), float(gl_VertexIndex >> 1));
  const vec2 size = params.y > 11.5 ? vec2(0.0) : rect.zw;
  const vec2 pos = rect.xy + corner * size;
  const vec2 size_px = projection.z > 0.0 ? projection.zw : g.viewport;
  const vec2 local = pos - projection.xy;
  gl_Position = vec4(local.x / size_px.x * 2.0 - 1.0, local.y / size_px.y * 2.0 - 1.0, 0.0, 1.0);
  p = pos;
  o_rect = rect;
  o_fill = fill;
  o_params = params;
  o_clip = clip;
}
