// The backdrop-blur composite: the blurred result drawn into the record's rounded
// rectangle with its clip, edge fades and clip radii, premultiplied. Group 0 is the uber
// shader's (globals and the target's projection), group 1 the blurred result.

#include "instance_io.glsl"

#ifdef KELP_VERTEX
layout(location = 0) out vec2 out_p;
layout(location = 1) flat out vec4 out_rect;
layout(location = 2) flat out vec4 out_radii;
layout(location = 3) flat out vec4 out_fill;
layout(location = 4) flat out vec4 out_clip;
layout(location = 5) flat out uvec4 out_fade;

void main() {
  uint v = uint(gl_VertexIndex);
  vec2 corner = vec2(float(v & 1u), float(v >> 1));
  vec2 p = in_rect.xy - 1.0 + corner * (in_rect.zw + 2.0);
  gl_Position = window_to_clip(p);
  out_p = p;
  out_rect = in_rect;
  out_radii = in_radii;
  out_fill = in_fill;
  out_clip = in_clip;
  out_fade = in_fade;
}
#endif

#ifdef KELP_FRAGMENT
layout(set = 1, binding = 0) uniform texture2D result;
layout(set = 1, binding = 1) uniform sampler result_sampler;
layout(set = 1, binding = 2) uniform Level {
  vec4 w;
  vec4 region;
  vec4 map;
  vec4 place;
} lv;

layout(location = 0) in vec2 p;
layout(location = 1) flat in vec4 rect;
layout(location = 2) flat in vec4 radii;
layout(location = 3) flat in vec4 fill;
layout(location = 4) flat in vec4 clip;
layout(location = 5) flat in uvec4 fade;
layout(location = 0) out vec4 colour;

void main() {
  vec2 hs = rect.zw * 0.5;
  float d = sd_rounded(p - rect.xy - hs, hs, radii);
  float coverage = clamp(0.5 - d, 0.0, 1.0) * clip_alpha(p, clip, fade) * fill.a;
  vec4 c = textureLod(sampler2D(result, result_sampler), (p - lv.place.xy) / lv.place.zw, 0.0);
  colour = c * coverage;
}
#endif
