#version 450
// The layer gaussian: separable Gaussian axis passes with linear-sampling tap pairs, an
// exact area prefilter (MODE 2) and the resample back to full size (MODE 3). Everything
// beyond the used area (config.xy) reads as transparent. ADDITIVE saturates each source
// texel to [0, 1] before any filtering (dissolve layers).
#ifndef MODE
#define MODE 0
#endif
#ifndef ADDITIVE
#define ADDITIVE 0
#endif

layout(set = 0, binding = 0) uniform texture2D source;
layout(set = 0, binding = 1) uniform sampler taps_sampler;
layout(set = 0, binding = 2) uniform Uniforms {
  vec4 config;   // used width, height; pass kind; tap count
  vec4 mapping;  // target to source pixel scale
  vec4 taps[128];  // x: offset in texels, y: weight
} u;

layout(location = 0) out vec4 colour;

vec4 bounded_load(ivec2 q) {
  if (q.x < 0 || q.y < 0 || float(q.x) >= u.config.x || float(q.y) >= u.config.y) {
    return vec4(0.0);
  }
  vec4 t = texelFetch(sampler2D(source, taps_sampler), q, 0);
#if ADDITIVE
  t = clamp(t, 0.0, 1.0);
#endif
  return t;
}

// Bilinear filtering at p (pixel-centre coordinates) with transparent texels beyond the used area.
vec4 sample_at(vec2 p) {
#if ADDITIVE
  vec2 b = p - 0.5;
  vec2 f = floor(b);
  vec2 w = b - f;
  ivec2 i = ivec2(f);
  vec4 top = mix(bounded_load(i), bounded_load(i + ivec2(1, 0)), w.x);
  vec4 bottom = mix(bounded_load(i + ivec2(0, 1)), bounded_load(i + ivec2(1, 1)), w.x);
  return mix(top, bottom, w.y);
#else
  vec2 edge = clamp(p + 0.5, 0.0, 1.0) * clamp(u.config.xy + 0.5 - p, 0.0, 1.0);
  vec2 size = vec2(textureSize(sampler2D(source, taps_sampler), 0));
  vec2 q = clamp(p, vec2(0.5), u.config.xy - 0.5);
  return textureLod(sampler2D(source, taps_sampler), q / size, 0.0) * (edge.x * edge.y);
#endif
}

void main() {
  vec2 p = gl_FragCoord.xy;
#if MODE == 2
  vec2 lo = (p - 0.5) * u.mapping.xy;
  vec2 hi = (p + 0.5) * u.mapping.xy;
  vec4 sum = vec4(0.0);
  for (int y = int(floor(lo.y)); float(y) < hi.y; ++y) {
    float wy = min(hi.y, float(y + 1)) - max(lo.y, float(y));
    for (int x = int(floor(lo.x)); float(x) < hi.x; ++x) {
      float wx = min(hi.x, float(x + 1)) - max(lo.x, float(x));
      sum += bounded_load(ivec2(x, y)) * (wx * wy);
    }
  }
  colour = sum / (u.mapping.x * u.mapping.y);
#elif MODE == 3
  colour = sample_at(p * u.mapping.xy);
#else
  vec2 axis = u.config.z > 0.5 ? vec2(0.0, 1.0) : vec2(1.0, 0.0);
  vec4 c = sample_at(p) * u.taps[0].y;
  int count = int(u.config.w);
  for (int k = 1; k < count; ++k) {
    vec2 d = axis * u.taps[k].x;
    c += (sample_at(p + d) + sample_at(p - d)) * u.taps[k].y;
  }
  colour = c;
#endif
}
