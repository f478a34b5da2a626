// clip.glsl: the soft-edged, rounded clip of an instance, and the rounded-box distances
// the uber shader and the backdrop-blur composite share. All positions are window device
// pixels; radii run top-left, top-right, bottom-right, bottom-left with y growing down.

// A continuous corner's curve leaves each edge this many radii from the corner.
const float CONTINUOUS_K = 1.52866483;

// Distance to a box of half size hs whose corners are continuous (squircle-like) curves of
// nominal radius r; each quadrant takes its own corner's whole curve.
float sd_continuous(vec2 p, vec2 hs, float r) {
  float e = CONTINUOUS_K * r;
  vec2 q = hs - abs(p);
  vec2 v = vec2(e, e) - q;
  if (v.x <= 0.0 || v.y <= 0.0) {
    return max(-q.x, -q.y);
  }
  float u = atan(v.y, v.x) * (4.0 / 3.14159265) - 1.0;
  float u2 = u * u;
  return length(v) - e * (1.14602295 + u2 * (-0.37573161 + u2 * (0.30796609 - 0.07724354 * u2)));
}

// Signed distance from p (relative to the box centre) to a box of half size hs with one
// radius per corner; a negative radius is a continuous corner of that magnitude.
float sd_rounded(vec2 p, vec2 hs, vec4 radii) {
  float r = p.x > 0.0 ? (p.y > 0.0 ? radii.z : radii.y) : (p.y > 0.0 ? radii.w : radii.x);
  if (r < 0.0) {
    return sd_continuous(p, hs, min(-r, min(hs.x, hs.y)));
  }
  r = min(r, min(hs.x, hs.y));
  vec2 q = abs(p) - hs + r;
  return min(max(q.x, q.y), 0.0) + length(max(q, vec2(0.0))) - r;
}

// Coverage at distance d inside an edge: hard and anti-aliased for a zero fade, a
// smooth step over a positive width, linear over a negative one.
float ramp(float d, float fade) {
  if (fade == 0.0) {
    return clamp(d + 0.5, 0.0, 1.0);
  }
  float x = clamp(d / abs(fade), 0.0, 1.0);
  if (fade < 0.0) {
    return x;
  }
  return x * x * (3.0 - 2.0 * x);
}

// The clip radius word: 0, one f32 radius for all corners, or four 7-bit step counts
// under the tag 0x60000000 (bit 28: 2 px steps, else 0.5 px; bit 31: continuous).
vec4 unpack_clip_radii(uint w) {
  if (w == 0u) {
    return vec4(0.0);
  }
  if ((w & 0x60000000u) != 0x60000000u) {
    return vec4(uintBitsToFloat(w));
  }
  float step_px = (w & 0x10000000u) != 0u ? 2.0 : 0.5;
  float sgn = (w & 0x80000000u) != 0u ? -1.0 : 1.0;
  vec4 counts = vec4(float(w & 127u), float((w >> 7) & 127u), float((w >> 14) & 127u),
                     float((w >> 21) & 127u));
  return counts * step_px * sgn;
}

// Coverage of an instance's clip (x0, y0, x1, y1) at window position p.
float clip_alpha(vec2 p, vec4 clip, uvec4 fade) {
  vec2 fx = unpackHalf2x16(fade.x);
  vec2 fy = unpackHalf2x16(fade.y);
  vec4 f = vec4(fx.x, fx.y, fy.x, fy.y);
  vec4 o = vec4(float(fade.z & 255u), float((fade.z >> 8) & 255u), float((fade.z >> 16) & 255u),
                float((fade.z >> 24) & 255u)) / 255.0;
  vec4 hard = vec4(p.x - clip.x, p.y - clip.y, clip.z - p.x, clip.w - p.y);
  float alpha = 1.0;
  for (int e = 0; e < 4; ++e) {
    float a = ramp(hard[e], f[e]);
    if (o[e] >= 1.0) {
      a = ramp(hard[e], 0.0);
    } else if (o[e] > 0.0) {
      a = min(ramp(hard[e], 0.0), ramp(hard[e] + o[e] * abs(f[e]), f[e]));
    }
    alpha *= a;
  }
  if (fade.w != 0u) {
    vec2 hs = (clip.zw - clip.xy) / 2.0;
    alpha *= clamp(0.5 - sd_rounded(p - clip.xy - hs, hs, unpack_clip_radii(fade.w)), 0.0, 1.0);
  }
  return alpha;
}
