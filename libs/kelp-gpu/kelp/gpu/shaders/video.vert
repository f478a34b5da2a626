#version 450
// The video quad: a strip of four vertices over the record's node, in the target's pixels.
layout(set = 0, binding = 0) uniform Uniforms {
  vec4 viewport;  // target width, height; target origin in window pixels
  vec4 node;
  vec4 image;
  vec4 radii;
  vec4 clip;
  uvec4 fade;
  vec4 color;
  vec4 sampling;
  vec4 orient;
} u;

void main() {
  uint i = uint(gl_VertexIndex);
  vec2 corner = vec2(float(i & 1u), float(i >> 1));
  vec2 p = u.node.xy + corner * u.node.zw;
  vec2 local = p - u.viewport.zw;
  // Vulkan's normalised y runs downward like window y.
  gl_Position = vec4(local.x / u.viewport.x * 2.0 - 1.0, local.y / u.viewport.y * 2.0 - 1.0, 0.0, 1.0);
}
