#version 450
#extension GL_EXT_samplerless_texture_functions : require
// The virtual desktop's passes: the backdrop, each window cut to its rounded
// corners, and its drop shadow from a quarter-resolution mask blurred in two
// passes. One text, one stage per compile, picked by the define it gets.

layout(set = 0, binding = 0) uniform W {
  vec2 origin;         // the window's top-left corner, output pixels
  vec2 size;           // the window texture's size, pixels
  vec2 out_size;       // the output's size, pixels
  vec2 shadow_offset;  // pixels
  vec2 mask_size;      // texels
  float radius;        // corner radius, pixels
  float pad;           // shadow margin around the window in the mask, pixels
  float sigma;         // blur deviation, mask texels
  float opacity;       // the shadow's alpha
  float encoded;       // 1: the window's texels are sRGB-encoded, premultiplied
  float unused;
} w;
layout(set = 0, binding = 1) uniform texture2D source;
layout(set = 0, binding = 2) uniform sampler linear_clamp;

const float DOWN = 4.0;

vec2 corner(int i) {
  const vec2 corners[6] = vec2[6](vec2(0, 0), vec2(1, 0), vec2(0, 1), vec2(0, 1), vec2(1, 0), vec2(1, 1));
  return corners[i];
}

vec4 clip_of(vec2 p) { return vec4(p.x / w.out_size.x * 2.0 - 1.0, p.y / w.out_size.y * 2.0 - 1.0, 0.0, 1.0); }

// Signed distance from p (window pixels) to the window's rounded rectangle.
float rounded(vec2 p) {
  const vec2 half_size = w.size / 2.0;
  const float r = min(w.radius, min(half_size.x, half_size.y));
  const vec2 q = abs(p - half_size) - half_size + r;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

#if defined(VS_FULL)
void main() {
  const vec2 corners[3] = vec2[3](vec2(-1.0, -1.0), vec2(3.0, -1.0), vec2(-1.0, 3.0));
  gl_Position = vec4(corners[gl_VertexIndex], 0.0, 1.0);
}
#elif defined(VS_WINDOW)
void main() { gl_Position = clip_of(w.origin + corner(gl_VertexIndex) * w.size); }
#elif defined(VS_SHADOW)
void main() {
  gl_Position = clip_of(w.origin + w.shadow_offset - w.pad + corner(gl_VertexIndex) * (w.size + 2.0 * w.pad));
}
#elif defined(FS_BACKDROP)
layout(location = 0) out vec4 colour;
void main() { colour = texelFetch(source, ivec2(gl_FragCoord.xy), 0); }
#elif defined(FS_WINDOW)
layout(location = 0) out vec4 colour;
void main() {
  const vec2 local = gl_FragCoord.xy - w.origin;
  vec4 c = texelFetch(source, ivec2(floor(local)), 0);
  // A window that blends encoded values is decoded into the output's linear light.
  if (w.encoded > 0.5 && c.a > 0.0) {
    const vec3 e = c.rgb / c.a;
    const vec3 lin = mix(e / 12.92, pow((e + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), e));
    c.rgb = lin * c.a;
  }
  colour = c * clamp(0.5 - rounded(local), 0.0, 1.0);
}
#elif defined(FS_MASK)
layout(location = 0) out vec4 colour;
void main() {
  const vec2 base = floor(gl_FragCoord.xy) * DOWN - w.pad;
  float sum = 0.0;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      const vec2 q = base + vec2(x, y);
      if (q.x < 0.0 || q.y < 0.0 || q.x >= w.size.x || q.y >= w.size.y) continue;
      sum += texelFetch(source, ivec2(q), 0).a * clamp(0.5 - rounded(q + 0.5), 0.0, 1.0);
    }
  }
  colour = vec4(sum / 16.0, 0.0, 0.0, 1.0);
}
#elif defined(FS_BLUR_X) || defined(FS_BLUR_Y)
layout(location = 0) out vec4 colour;
void main() {
#if defined(FS_BLUR_X)
  const ivec2 axis = ivec2(1, 0);
#else
  const ivec2 axis = ivec2(0, 1);
#endif
  const float s = max(w.sigma, 0.5);
  const int r = int(ceil(3.0 * s));
  const ivec2 at = ivec2(gl_FragCoord.xy);
  const ivec2 extent = textureSize(source, 0);
  float sum = 0.0, total = 0.0;
  for (int k = -r; k <= r; ++k) {
    const float weight = exp(-float(k * k) / (2.0 * s * s));
    total += weight;
    const ivec2 t = at + axis * k;
    if (t.x < 0 || t.y < 0 || t.x >= extent.x || t.y >= extent.y) continue;
    sum += weight * texelFetch(source, t, 0).r;
  }
  colour = vec4(sum / total, 0.0, 0.0, 1.0);
}
#elif defined(FS_SHADOW)
layout(location = 0) out vec4 colour;
void main() {
  const vec2 m = (gl_FragCoord.xy - w.origin - w.shadow_offset + w.pad) / DOWN;
  const float alpha = texture(sampler2D(source, linear_clamp), m / w.mask_size).r * w.opacity;
  colour = vec4(0.0, 0.0, 0.0, alpha);
}
#endif
