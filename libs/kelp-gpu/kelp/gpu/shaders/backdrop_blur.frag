#version 450
// One pass of the backdrop-blur pyramid: DOWN, the 13-tap downsample (the sum of four
// overlapping 2 x 2 boxes and the inner box); otherwise the 9-tap tent upsample blended
// with the finer level by w.x. Every tap is clamped to the copied region, so nothing
// outside it leaks in and its edges repeat.

layout(set = 0, binding = 0) uniform texture2D source;
layout(set = 0, binding = 1) uniform texture2D fine;
layout(set = 0, binding = 2) uniform sampler blur_sampler;
layout(set = 0, binding = 3) uniform Level {
  vec4 w;       // x: share of the coarse level in an up pass
  vec4 region;  // the blurred region in the source's uv
  vec4 map;     // source uv = target uv * map.xy + map.zw
  vec4 place;   // pyramid window origin and extent in device pixels
} lv;

layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 colour;

vec4 tap(vec2 q) {
  return textureLod(sampler2D(source, blur_sampler), clamp(q, lv.region.xy, lv.region.zw), 0.0);
}

void main() {
  vec2 t = 1.0 / vec2(textureSize(sampler2D(source, blur_sampler), 0));
  vec2 u = uv * lv.map.xy + lv.map.zw;
#ifdef DOWN
  vec4 c = tap(u) * 0.125;
  c += (tap(u + t * vec2(-1.0, -1.0)) + tap(u + t * vec2(1.0, -1.0)) + tap(u + t * vec2(-1.0, 1.0)) +
        tap(u + t * vec2(1.0, 1.0))) * 0.125;
  c += (tap(u + t * vec2(0.0, -2.0)) + tap(u + t * vec2(0.0, 2.0)) + tap(u + t * vec2(-2.0, 0.0)) +
        tap(u + t * vec2(2.0, 0.0))) * 0.0625;
  c += (tap(u + t * vec2(-2.0, -2.0)) + tap(u + t * vec2(2.0, -2.0)) + tap(u + t * vec2(-2.0, 2.0)) +
        tap(u + t * vec2(2.0, 2.0))) * 0.03125;
  colour = c;
#else
  vec4 c = tap(u) * 4.0;
  c += (tap(u + vec2(t.x, 0.0)) + tap(u - vec2(t.x, 0.0)) + tap(u + vec2(0.0, t.y)) + tap(u - vec2(0.0, t.y))) * 2.0;
  c += tap(u + t) + tap(u - t) + tap(u + vec2(t.x, -t.y)) + tap(u + vec2(-t.x, t.y));
  c /= 16.0;
  vec4 f = textureLod(sampler2D(fine, blur_sampler), clamp(u, lv.region.xy, lv.region.zw), 0.0);
  colour = mix(f, c, lv.w.x);
#endif
}
