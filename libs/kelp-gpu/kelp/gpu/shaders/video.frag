#version 450
// The video shader: a native surface's frame (BGRA, or NV12 luma and interleaved chroma)
// converted to premultiplied colour in the target's encoding, sampled texel-exact when the
// image sits 1:1 on the pixel grid and supersampled (at most 8 x 8 taps) when shrunk, turned
// and mirrored, cut to the node's rounded rectangle and the record's soft, rounded clip,
// and faded by the record's opacity. It carries its own copy of the clip coverage.

layout(set = 0, binding = 0) uniform Uniforms {
  vec4 viewport;  // target width, height; target origin in window pixels
  vec4 node;      // x, y, width, height
  vec4 image;     // the fitted image rect
  vec4 radii;     // top-left, top-right, bottom-right, bottom-left
  vec4 clip;      // x0, y0, x1, y1
  uvec4 fade;     // half-float fade widths, offset bytes, clip radius word
  vec4 color;     // format code; BT.709 flag; transfer (2: stored values as they are); opacity
  vec4 sampling;  // pixel-exact flag; frame width, height in texels; mirrored flag
  vec4 orient;    // displayed -> stored 2 x 2 matrix rows (x, y), (z, w)
} u;
layout(set = 0, binding = 1) uniform texture2D plane0;
layout(set = 0, binding = 2) uniform texture2D plane1;
layout(set = 0, binding = 3) uniform sampler filtering;

layout(location = 0) out vec4 colour;

vec3 linear_of(vec3 v) {
  vec3 x = clamp(v, 0.0, 1.0);
  if (u.color.z > 1.5) {
    return x;
  }
  if (u.color.z < 0.5) {
    return mix(pow((x + 0.055) / 1.055, vec3(2.4)), x / 12.92, lessThanEqual(x, vec3(0.04045)));
  }
  return mix(pow((x + 0.099) / 1.099, vec3(1.0 / 0.45)), x / 4.5, lessThan(x, vec3(0.081)));
}

vec4 convert(vec4 a, vec2 chroma) {
  if (u.color.x < 0.5) {
    return vec4(linear_of(a.rgb) * a.a, a.a);  // stored straight, returned premultiplied
  }
  float y = a.r;
  vec2 c = chroma - 128.0 / 255.0;  // x: Cb, y: Cr
  if (u.color.x < 1.5) {
    y = (y - 16.0 / 255.0) * (255.0 / 219.0);
    c = c * (255.0 / 224.0);
  }
  float kr = 0.299;
  float kb = 0.114;
  if (u.color.y > 0.5) {
    kr = 0.2126;
    kb = 0.0722;
  }
  float r = y + 2.0 * (1.0 - kr) * c.y;
  float b = y + 2.0 * (1.0 - kb) * c.x;
  float g = (y - kr * r - kb * b) / (1.0 - kr - kb);
  return vec4(linear_of(vec3(r, g, b)), 1.0);
}

vec4 sample_linear(vec2 uv) {
  return convert(textureLod(sampler2D(plane0, filtering), uv, 0.0),
                 textureLod(sampler2D(plane1, filtering), uv, 0.0).rg);
}

float ramp(float d, float w) {
  if (w == 0.0) {
    return clamp(d + 0.5, 0.0, 1.0);
  }
  float x = clamp(d / abs(w), 0.0, 1.0);
  return w < 0.0 ? x : x * x * (3.0 - 2.0 * x);
}

float edge(float hard, float width, float offset) {
  if (offset >= 1.0) {
    return ramp(hard, 0.0);
  }
  if (offset > 0.0) {
    return min(ramp(hard, 0.0), ramp(hard + offset * abs(width), width));
  }
  return ramp(hard, width);
}

float rounded_box(vec2 rel, vec2 half_size, float r) {
  vec2 q = abs(rel) - half_size + r;
  return min(max(q.x, q.y), 0.0) + length(max(q, 0.0)) - r;
}

float corner_mask(vec2 p) {
  if (u.fade.w == 0u) {
    return 1.0;
  }
  vec2 h = (u.clip.zw - u.clip.xy) * 0.5;
  vec2 rel = p - u.clip.xy - h;
  float r;
  if ((u.fade.w & 0x60000000u) == 0x60000000u) {
    float step_size = (u.fade.w & 0x10000000u) != 0u ? 2.0 : 0.5;
    float sgn = (u.fade.w & 0x80000000u) != 0u ? -1.0 : 1.0;
    uint shift = rel.x <= 0.0 ? (rel.y <= 0.0 ? 0u : 21u) : (rel.y <= 0.0 ? 7u : 14u);
    r = float((u.fade.w >> shift) & 0x7Fu) * step_size * sgn;
  } else {
    r = uintBitsToFloat(u.fade.w);
  }
  if (r > 0.0) {
    return clamp(0.5 - rounded_box(rel, h, min(r, min(h.x, h.y))), 0.0, 1.0);
  }
  if (r < 0.0) {
    float e = 1.52866483 * min(-r, min(h.x, h.y));
    vec2 q = h - abs(rel);
    vec2 v = vec2(e) - q;
    float d = max(-q.x, -q.y);
    if (v.x > 0.0 && v.y > 0.0) {
      float w = atan(v.y, v.x) * (4.0 / 3.14159265) - 1.0;
      float w2 = w * w;
      d = length(v) - e * (1.14602295 + w2 * (-0.37573161 + w2 * (0.30796609 - 0.07724354 * w2)));
    }
    return clamp(0.5 - d, 0.0, 1.0);
  }
  return 1.0;
}

void main() {
  vec2 p = gl_FragCoord.xy + u.viewport.zw;
  vec2 local = p - u.image.xy;
  vec2 unit = local / u.image.zw;
  if (unit.x < 0.0 || unit.y < 0.0 || unit.x >= 1.0 || unit.y >= 1.0) {
    discard;
  }
  if (u.sampling.w > 0.5) {
    local.x = u.image.z - local.x;
  }
  mat2 m = mat2(u.orient.x, u.orient.z, u.orient.y, u.orient.w);  // rows (x, y), (z, w)
  vec2 size = vec2(abs(u.orient.x) * u.image.z + abs(u.orient.y) * u.image.w,
                   abs(u.orient.z) * u.image.z + abs(u.orient.w) * u.image.w);
  vec2 buffer_pos = m * (local - u.image.zw * 0.5) + size * 0.5;
  vec2 uv = buffer_pos / size;

  vec4 c;
  if (u.sampling.x > 0.5) {
    ivec2 texel = ivec2(floor(buffer_pos));
    c = convert(texelFetch(sampler2D(plane0, filtering), texel, 0),
                texelFetch(sampler2D(plane1, filtering), texel / 2, 0).rg);
  } else {
    vec2 ratio = u.sampling.yz / size;
    ivec2 taps = clamp(ivec2(ceil(ratio)), ivec2(1), ivec2(8));
    vec4 sum = vec4(0.0);
    for (int y = 0; y < taps.y; ++y) {
      for (int x = 0; x < taps.x; ++x) {
        vec2 offset = ((vec2(float(x), float(y)) + 0.5) / vec2(taps) - 0.5) / size;
        sum += sample_linear(uv + offset);
      }
    }
    c = sum / float(taps.x * taps.y);
  }

  vec2 half_node = u.node.zw * 0.5;
  vec2 rel = p - u.node.xy - half_node;
  float radius = rel.x <= 0.0 ? u.radii.x : u.radii.y;
  if (rel.y > 0.0) {
    radius = rel.x <= 0.0 ? u.radii.w : u.radii.z;
  }
  radius = min(radius, min(half_node.x, half_node.y));
  float shape = clamp(0.5 - rounded_box(rel, half_node, radius), 0.0, 1.0);

  vec4 hard = vec4(p.x - u.clip.x, p.y - u.clip.y, u.clip.z - p.x, u.clip.w - p.y);
  vec2 lt = unpackHalf2x16(u.fade.x);
  vec2 rb = unpackHalf2x16(u.fade.y);
  vec4 offsets = unpackUnorm4x8(u.fade.z);
  float edges = edge(hard.x, lt.x, offsets.x) * edge(hard.y, lt.y, offsets.y) * edge(hard.z, rb.x, offsets.z) *
                edge(hard.w, rb.y, offsets.w);

  colour = c * shape * edges * corner_mask(p) * u.color.w;
}
