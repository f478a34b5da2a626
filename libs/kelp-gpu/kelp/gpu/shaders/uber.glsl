// The uber shader: one instanced quad per instance, its kind (params.y) selects the shading.
// Kinds: 0 Rect, 1 Shadow, 2 Glyph, 3 InsetShadow, 4 Gradient, 5 Stroke, 6 Triangle,
// 7 Image, 8 Layer (composite), 9 ScopeEnd (never drawn), 10 DashedBorder,
// 11 GradientStop, 12 EffectSlot and 13 BackdropBlur (no pixels).
// The module is clip.glsl followed by this body; it is compiled once per stage, with
// KELP_VERTEX for the vertex entry vs and KELP_FRAGMENT for the fragment entry fs.
// Output colour is premultiplied.

#include "instance_io.glsl"

// The one kind a pipeline draws, or -1 for every kind. A software rasteriser runs both
// sides of a branch whose condition is not a constant for every pixel under a mask, so
// the pipeline of one kind leaves every other kind's code out; the maths stay the same.
// Compiled for one kind (KELP_KIND), the module holds that kind's code alone: a driver
// that is handed the every-kind module and the constant parses, keeps and optimises all
// of it for each pipeline, megabytes per pipeline on a software device.
#ifdef KELP_KIND
const int KIND = KELP_KIND;
#else
layout(constant_id = 0) const int KIND = -1;
#endif

// The rects' pipeline draws gradients too (the same box with blended colours, one
// pipeline fewer to compile): it tells the two apart by the instance.
float kind_of(vec4 instance_params) {
  if (KIND < 0) {
    return instance_params.y;
  }
  return KIND == 0 && instance_params.y >= 3.5 ? 4.0 : float(KIND);
}

#ifdef KELP_VERTEX

layout(location = 0) out vec2 out_p;
layout(location = 1) flat out vec4 out_rect;
layout(location = 2) flat out vec4 out_radii;
layout(location = 3) flat out vec4 out_fill;
layout(location = 4) flat out vec4 out_border;
layout(location = 5) flat out vec4 out_params;
layout(location = 6) flat out vec4 out_uv;
layout(location = 7) flat out vec4 out_clip;
layout(location = 8) flat out uvec4 out_fade;

struct Corner {
  vec4 position;
  vec2 p;
};

vec2 turn(vec2 v, float a) {
  return vec2(cos(a) * v.x - sin(a) * v.y, sin(a) * v.x + cos(a) * v.y);
}

Corner base_vs(uint vertex_index, vec4 rect, vec4 params, vec4 uv, vec4 border) {
  vec2 corner = vec2(float(vertex_index & 1u), float(vertex_index >> 1));
  float k = kind_of(params);
  float grow;
  if (k > 0.5 && k < 1.5) {
    grow = 3.0 * params.z + 1.0;  // shadow: three sigma and a pixel
  } else if (k > 1.5 && k < 2.5) {
    grow = 0.0;  // glyphs are exact
  } else if ((k > 2.5 && k < 3.5) || (k > 4.5 && k < 9.5)) {
    grow = 1.0;
  } else {
    grow = 1.0 + 2.0 * params.z;  // two soft-edge widths and a pixel
  }
  vec2 lo = rect.xy - grow;
  vec2 size = k > 11.5 ? vec2(0.0) : rect.zw + 2.0 * grow;
  vec2 hi = lo + size;
  if (k < 1.5 && uv.z < 0.0) {
    // One band of a big shadow or ring: its window is (x0, y0, -x1, y1) from rect.xy.
    lo = max(lo, rect.xy + uv.xy);
    hi = max(min(hi, rect.xy + vec2(-uv.z, uv.w)), lo);
  }
  vec2 p = vec2(corner.x > 0.5 ? hi.x : lo.x, corner.y > 0.5 ? hi.y : lo.y);
  vec2 screen = p;
  if (k > 1.5 && k < 2.5 && params.x != 0.0) {
    vec2 c = rect.xy + rect.zw * 0.5;
    screen = c + turn(p - c, params.x);
  }
  if (k > 7.5 && k < 8.5 && border.y != 0.0) {
    screen = border.zw + turn(p - border.zw, border.y);
  }
  Corner out_corner;
  out_corner.position = window_to_clip(screen);
  out_corner.p = p;
  return out_corner;
}

void vs() {
  Corner c = base_vs(uint(gl_VertexIndex), in_rect, in_params, in_uv, in_border);
  gl_Position = c.position;
  out_p = c.p;
  out_rect = in_rect;
  out_radii = in_radii;
  out_fill = in_fill;
  out_border = in_border;
  out_params = in_params;
  out_uv = in_uv;
  out_clip = in_clip;
  out_fade = in_fade;
}

#ifdef KELP_SPRINGS
#include "springs.glsl"

layout(std430, set = 1, binding = 0) readonly buffer SpringNodes { SpringNode spring_nodes[]; };
layout(std430, set = 1, binding = 1) readonly buffer SpringIds { uint spring_ids[]; };

// Moves and fades an instance by its node's springs at the frame's time (Globals.pad),
// under its fixed screen-space clip. The instance index is the absolute stream index.
void vs_springs() {
  SpringNode node = spring_nodes[spring_ids[uint(gl_InstanceIndex)]];
  vec2 offset = vec2(spring_sample(node.x, g.pad).x, spring_sample(node.y, g.pad).x);
  float alpha = clamp(spring_sample(node.opacity, g.pad).x, 0.0, 1.0);
  vec4 rect = in_rect;
  vec4 radii = in_radii;
  vec4 uv = in_uv;
  rect.xy += offset;
  float k = kind_of(in_params);
  if (k > 3.5 && k < 4.5) {
    uv *= alpha;  // a gradient's second colour
  }
  if (k > 4.5 && k < 6.5) {
    radii += vec4(offset, offset);  // end points and corners are window geometry
    if (k > 5.5) {
      uv.xy += offset;  // the third corner
    }
  }
  Corner c = base_vs(uint(gl_VertexIndex), rect, in_params, uv, in_border);
  gl_Position = c.position;
  out_p = c.p;
  out_rect = rect;
  out_radii = radii;
  out_fill = in_fill * alpha;
  out_border = in_border * alpha;
  out_params = in_params;
  out_uv = uv;
  out_clip = in_clip;
  out_fade = in_fade;
}

void main() {
  vs_springs();
}
#else
void main() {
  vs();
}
#endif

#endif

#ifdef KELP_FRAGMENT
#extension GL_EXT_samplerless_texture_functions : require

layout(set = 0, binding = 1) uniform texture2D atlas;
layout(set = 0, binding = 2) uniform texture2D images;

layout(location = 0) in vec2 p;
layout(location = 1) flat in vec4 rect;
layout(location = 2) flat in vec4 radii;
layout(location = 3) flat in vec4 fill;
layout(location = 4) flat in vec4 border;
layout(location = 5) flat in vec4 params;
layout(location = 6) flat in vec4 uv;
layout(location = 7) flat in vec4 clip;
layout(location = 8) flat in uvec4 fade;

layout(location = 0) out vec4 colour;

// What the four shadow rows sum to where every sampled row is fully covered.
const float SHADOW_INSIDE = 0.99863125;

float gaussian(float x, float s) {
  return exp(-x * x / (2.0 * s * s)) / (sqrt(2.0 * 3.14159265) * s);
}

vec2 erf2(vec2 x) {
  vec2 s = sign(x);
  vec2 a = abs(x);
  vec2 a2 = a * a;
  vec2 r = 1.0 + 0.278393 * a + 0.230389 * a2 + 0.078108 * a2 * a2;
  vec2 r2 = r * r;
  return s - s / (r2 * r2);
}

// The exact horizontal integral of a Gaussian-blurred rounded box's row at height y.
float shadow_x(float x, float y, float sigma, float corner, vec2 hs) {
  float delta = min(hs.y - corner - abs(y), 0.0);
  float curved = hs.x - corner + sqrt(max(0.0, corner * corner - delta * delta));
  vec2 i = 0.5 + 0.5 * erf2(vec2(x - curved, x + curved) * sqrt(0.5) / sigma);
  return i.y - i.x;
}

// A Gaussian-blurred rounded box: exact along x, four samples along y.
float shadow(vec2 q, vec2 hs, float sigma, float corner) {
  if (abs(q.x) <= hs.x - 6.0 * sigma && abs(q.y) <= hs.y - corner - 6.0 * sigma) {
    return SHADOW_INSIDE;
  }
  float lo = q.y - hs.y;
  float hi = q.y + hs.y;
  float start = clamp(-3.0 * sigma, lo, hi);
  float end = clamp(3.0 * sigma, lo, hi);
  float step_y = (end - start) / 4.0;
  float y = start + step_y / 2.0;
  float sum = 0.0;
  for (int i = 0; i < 4; ++i) {
    sum += shadow_x(q.x, q.y - y, sigma, corner, hs) * gaussian(y, sigma) * step_y;
    y += step_y;
  }
  return sum;
}

// Coverage of a stroke segment; strokes thinner than a pixel draw a pixel wide at
// proportionally lower coverage.
float segment(vec2 q, vec2 a, vec2 b, float hw, bool round_caps) {
  float w = max(hw, 0.5);
  float weight = min(2.0 * hw, 1.0);
  float len = length(b - a);
  float d;
  if (len < 1e-4) {
    if (!round_caps) {
      return 0.0;
    }
    d = length(q - a) - w;
  } else {
    vec2 dir = (b - a) / len;
    float along = dot(q - a, dir);
    if (round_caps) {
      d = length(q - a - dir * clamp(along, 0.0, len)) - w;
    } else {
      float across = abs(dir.x * (q - a).y - dir.y * (q - a).x);
      vec2 box_q = vec2(abs(along - len / 2.0) - len / 2.0, across - w);
      d = min(max(box_q.x, box_q.y), 0.0) + length(max(box_q, vec2(0.0)));
    }
  }
  return clamp(0.5 - d, 0.0, 1.0) * weight;
}

// Signed distance from q to the line a-b, positive on c's side.
float edge(vec2 q, vec2 a, vec2 b, vec2 c) {
  vec2 e = b - a;
  vec2 n = vec2(-e.y, e.x) / max(length(e), 1e-6);
  float dist = dot(q - a, n);
  return dot(c - a, n) < 0.0 ? -dist : dist;
}

float cross2(vec2 u, vec2 v) {
  return u.x * v.y - u.y * v.x;
}

// Whether q lies on c's side of a-b, decided identically by both triangles of a shared edge.
bool owns(vec2 q, vec2 a, vec2 b, vec2 c) {
  vec2 lo = a;
  vec2 hi = b;
  if (a.x > b.x || (a.x == b.x && a.y > b.y)) {
    lo = b;
    hi = a;
  }
  vec2 e = hi - lo;
  float side = cross2(e, c - lo);
  float v = cross2(e, q - lo);
  return side > 0.0 ? v >= 0.0 : v < 0.0;
}

// Coverage across an outline edge; beyond the edge's ends the side decides hard.
float soft(vec2 q, vec2 a, vec2 b, vec2 c) {
  vec2 e = b - a;
  float t = dot(q - a, e) / max(dot(e, e), 1e-6);
  float ed = edge(q, a, b, c);
  if (t < 0.0 || t > 1.0) {
    return ed >= 0.0 ? 1.0 : 0.0;
  }
  return clamp(ed + 0.5, 0.0, 1.0);
}

float triangle(vec2 q, vec2 a, vec2 b, vec2 c, uint aa) {
  float cov = 1.0;
  if ((aa & 1u) != 0u) {
    cov *= soft(q, a, b, c);
  } else if (!owns(q, a, b, c)) {
    return 0.0;
  }
  if ((aa & 2u) != 0u) {
    cov *= soft(q, b, c, a);
  } else if (!owns(q, b, c, a)) {
    return 0.0;
  }
  if ((aa & 4u) != 0u) {
    cov *= soft(q, c, a, b);
  } else if (!owns(q, c, a, b)) {
    return 0.0;
  }
  return cov;
}

vec3 srgb_encode(vec3 x) {
  vec3 v = clamp(x, 0.0, 1.0);
  vec3 lo = v * 12.92;
  vec3 hi = 1.055 * pow(v, vec3(1.0 / 2.4)) - 0.055;
  return mix(hi, lo, lessThanEqual(v, vec3(0.0031308)));
}

ivec2 clamp_texel(ivec2 t, ivec2 size) {
  return clamp(t, ivec2(0), size - 1);
}

// A texel of the image atlas, premultiplied (and re-encoded for a non-sRGB target).
vec4 image_texel(ivec2 t, bool premultiplied) {
  vec4 c = texelFetch(images, clamp_texel(t, textureSize(images, 0)), 0);
  if (g.flags.x > 0.5) {
    if (c.a <= 0.0) {
      return vec4(0.0);
    }
    vec3 lin = premultiplied ? c.rgb / c.a : c.rgb;
    return vec4(srgb_encode(lin) * c.a, c.a);
  }
  return premultiplied ? c : vec4(c.rgb * c.a, c.a);
}

float atlas_texel(vec2 t) {
  return texelFetch(atlas, clamp_texel(ivec2(t), textureSize(atlas, 0)), 0).r;
}

// Arc length along the centre line of a bw-wide ring inside a rounded rect (q relative to
// its origin), clockwise from where the top edge leaves the top-left corner, and the
// line's full length.
vec2 ring_arc(vec2 q, vec2 size, vec4 rr, float bw) {
  float h = bw / 2.0;
  vec2 hs = size / 2.0;
  vec4 rc = max(min(abs(rr), vec4(min(hs.x, hs.y))) - h, vec4(0.0));
  vec4 e = rc + h;
  vec4 arc = rc * 1.5707964;
  float s_tr = max(size.x - bw - rc.x - rc.y, 0.0);
  float s_right = s_tr + arc.y;
  float s_br = s_right + max(size.y - bw - rc.y - rc.z, 0.0);
  float s_bottom = s_br + arc.z;
  float s_bl = s_bottom + max(size.x - bw - rc.z - rc.w, 0.0);
  float s_left = s_bl + arc.w;
  float s_tl = s_left + max(size.y - bw - rc.w - rc.x, 0.0);
  float total = s_tl + arc.x;
  float top = q.x - e.x;
  float right = s_right + q.y - e.y;
  float bottom = s_bottom + size.x - e.z - q.x;
  float left = s_left + size.y - e.w - q.y;
  float s;
  if (q.x >= hs.x && q.y < hs.y) {
    vec2 v = q - vec2(size.x - e.y, e.y);
    if (v.x > 0.0 && v.y < 0.0) {
      s = s_tr + atan(v.x, -v.y) * rc.y;
    } else {
      s = size.x - q.x < q.y ? right : top;
    }
  } else if (q.x >= hs.x) {
    vec2 v = q - vec2(size.x - e.z, size.y - e.z);
    if (v.x > 0.0 && v.y > 0.0) {
      s = s_br + atan(v.y, v.x) * rc.z;
    } else {
      s = size.x - q.x < size.y - q.y ? right : bottom;
    }
  } else if (q.y >= hs.y) {
    vec2 v = q - vec2(e.w, size.y - e.w);
    if (v.x < 0.0 && v.y > 0.0) {
      s = s_bl + atan(-v.x, v.y) * rc.w;
    } else {
      s = q.x < size.y - q.y ? left : bottom;
    }
  } else {
    vec2 v = q - vec2(e.x, e.x);
    if (v.x < 0.0 && v.y < 0.0) {
      s = s_tl + atan(-v.y, -v.x) * rc.x;
    } else {
      s = q.x < q.y ? left : top;
    }
  }
  return vec2(s, total);
}

// Dash coverage at arc length s; the period stretches so whole periods fill the line.
float dash_cov(float s, float total, vec3 dgp) {
  float nominal = dgp.x + dgp.y;
  float k = max(total, 0.001) / (max(floor(total / nominal + 0.5), 1.0) * nominal);
  float period = nominal * k;
  float dash = dgp.x * k;
  float a = s + dgp.z * k - dash / 2.0;
  float m = a - period * floor(a / period + 0.5);
  return clamp(dash / 2.0 - abs(m) + 0.5, 0.0, 1.0);
}

float cover(float x, float soft_width) {
  return clamp(0.5 - x / (2.0 * soft_width), 0.0, 1.0);
}

// A border over its own background, as a border-box background paints it.
vec4 border_over(vec4 fill_colour, vec4 edge_colour, float d, float inner_d, float soft_width, float bw,
                 float opacity, bool shrink) {
  float cov = cover(d, soft_width);
  float ring = max(cov - cover(inner_d, soft_width), 0.0);
  float hide = clamp(edge_colour.a / clamp(opacity, 1e-6, 1.0), 0.0, 1.0);
  float under = cover(d + ((shrink && hide > 0.999) ? bw / 2.0 : 0.0), soft_width);
  return edge_colour * ring + fill_colour * under * (1.0 - hide * ring);
}

float quadrant_radius(vec2 q, vec4 rr) {
  return q.x > 0.0 ? (q.y > 0.0 ? rr.z : rr.y) : (q.y > 0.0 ? rr.w : rr.x);
}

// Box coverage: the exact pixel area for a square corner, else from the distance.
float box_cov(vec2 q, vec2 hs, vec4 rr) {
  if (quadrant_radius(q, rr) == 0.0) {
    vec2 e = clamp(min(hs, q + 0.5) - max(-hs, q - 0.5), vec2(0.0), vec2(1.0));
    return e.x * e.y;
  }
  return clamp(0.5 - sd_rounded(q, hs, rr), 0.0, 1.0);
}

// The round hole of a layer: clear within h.z of h.xy, whole from h.w on.
float hole_alpha(vec2 q, vec4 h) {
  if (h.w <= 0.0) {
    return 1.0;
  }
  return clamp((length(q - h.xy) - (h.z + h.w) / 2.0) / max(h.w - h.z, 1.0) + 0.5, 0.0, 1.0);
}

// A texel of the layer being composited, transparent beyond the layer's edges.
vec4 layer_texel(vec2 t) {
  if (t.x < 0.0 || t.y < 0.0 || t.x >= rect.z || t.y >= rect.w) {
    return vec4(0.0);
  }
  ivec2 size = textureSize(images, 0);
  ivec2 i = ivec2(t);
  if (i.x >= size.x || i.y >= size.y) {
    return vec4(0.0);
  }
  return texelFetch(images, i, 0);
}

vec4 layer_composite(vec2 screen) {
  vec2 q = screen - rect.xy;
  vec4 c;
  if (border.y != 0.0) {
    vec2 v = screen - border.zw;
    float a = -border.y;
    q = border.zw + vec2(cos(a) * v.x - sin(a) * v.y, sin(a) * v.x + cos(a) * v.y) - rect.xy;
    vec2 l = q - 0.5;
    vec2 b = floor(l);
    vec2 f = l - b;
    c = mix(mix(layer_texel(b), layer_texel(b + vec2(1.0, 0.0)), f.x),
            mix(layer_texel(b + vec2(0.0, 1.0)), layer_texel(b + vec2(1.0, 1.0)), f.x), f.y);
  } else {
    if (q.x < 0.0 || q.y < 0.0 || q.x >= rect.z || q.y >= rect.w) {
      discard;
    }
    if (uv.z > 0.0) {
      vec2 l = q * uv.zw / rect.zw - 0.5;
      vec2 b = floor(l);
      vec2 f = l - b;
      ivec2 hi = ivec2(uv.zw) - 1;
      ivec2 size = textureSize(images, 0);
      ivec2 t00 = clamp_texel(clamp(ivec2(b), ivec2(0), hi), size);
      ivec2 t11 = clamp_texel(clamp(ivec2(b) + 1, ivec2(0), hi), size);
      c = mix(mix(texelFetch(images, t00, 0), texelFetch(images, ivec2(t11.x, t00.y), 0), f.x),
              mix(texelFetch(images, ivec2(t00.x, t11.y), 0), texelFetch(images, t11, 0), f.x), f.y);
    } else {
      c = texelFetch(images, clamp_texel(ivec2(floor(q)), textureSize(images, 0)), 0);
    }
  }
  if (params.x == 1.0) {
    c = clamp(c, 0.0, 1.0);  // a dissolve layer accumulated without saturation
  }
  return c * fill.a * clip_alpha(screen, clip, fade) * hole_alpha(screen, radii);
}

vec4 glyph_colour(vec2 screen) {
  bool turned = params.x != 0.0;
  float cov;
  if (uv.z == 0.0 && !turned) {
    cov = atlas_texel(uv.xy + floor(screen - rect.xy));
  } else {
    vec2 q = turned ? p : screen;
    vec2 span = uv.z > 0.0 ? uv.zw : rect.zw;
    vec2 l = (q - rect.xy) * span / rect.zw - 0.5;
    vec2 b = floor(l);
    vec2 f = l - b;
    vec2 o = uv.xy + b;
    cov = mix(mix(atlas_texel(o), atlas_texel(o + vec2(1.0, 0.0)), f.x),
              mix(atlas_texel(o + vec2(0.0, 1.0)), atlas_texel(o + vec2(1.0, 1.0)), f.x), f.y);
  }
  return fill * pow(max(cov, 0.0), params.w);
}

vec4 image_colour(float d) {
  vec2 l = (p - rect.xy) * uv.zw / rect.zw - 0.5;
  vec2 b = floor(l);
  vec2 f = l - b;
  ivec2 lo = ivec2(uv.xy);
  ivec2 hi = lo + ivec2(uv.zw) - 1;
  ivec2 base = lo + ivec2(b);
  bool pm = params.z > 0.5;
  vec4 t00 = image_texel(clamp(base, lo, hi), pm);
  vec4 t10 = image_texel(clamp(base + ivec2(1, 0), lo, hi), pm);
  vec4 t01 = image_texel(clamp(base + ivec2(0, 1), lo, hi), pm);
  vec4 t11 = image_texel(clamp(base + ivec2(1, 1), lo, hi), pm);
  vec4 blend = mix(mix(t00, t10, f.x), mix(t01, t11, f.x), f.y);
  return blend * fill.a * clamp(0.5 - d, 0.0, 1.0);
}

// A box: a rect's fill and border, or a gradient's, whose colours blend towards its
// second colour (uv) from top to bottom: the maths are the same but for the colours. A
// rect reads uv as its border's widths per side instead.
vec4 box_colour(float d, vec2 hs, vec2 centre, float soft_width, bool gradient) {
  float t = clamp((p.y - rect.y) / max(rect.w, 1.0), 0.0, 1.0);
  float bw = params.x;
  if (bw <= 0.0) {
    return (gradient ? mix(fill, uv, t) : fill) * cover(d, soft_width);
  }
  bool per_side = !gradient && uv.z >= 0.0 && any(notEqual(uv, vec4(0.0)));
  if (!per_side) {
    vec4 edge_colour = gradient ? mix(border, uv, t) : border;
    return border_over(fill, edge_colour, d, d + bw, soft_width, bw, params.w, any(notEqual(radii, vec4(0.0))));
  }
  float top = uv.x;
  float right = uv.y;
  float bottom = uv.z;
  float left = uv.w;
  vec2 ih = max(hs - vec2((right + left) / 2.0, (top + bottom) / 2.0), vec2(0.0));
  vec2 ic = centre + vec2((left - right) / 2.0, (top - bottom) / 2.0);
  vec4 cut = vec4(max(top, left), max(top, right), max(bottom, right), max(bottom, left));
  vec4 ir = sign(radii) * max(abs(radii) - cut, vec4(0.0));
  return border_over(fill, border, d, sd_rounded(p - ic, ih, ir), soft_width, bw, params.w, false);
}

vec4 gradient_stop_colour(float d, vec2 centre, float soft_width) {
  float cov = cover(d, soft_width);
  bool lower_open = params.x >= 1.5;
  bool upper_open = params.w >= 1.5;
  float t0 = lower_open ? params.x - 2.0 : params.x;
  float t1 = upper_open ? params.w - 2.0 : params.w;
  float t = uv.z > 0.0 ? length((p - rect.xy - uv.xy) / uv.zw) : 0.5 + dot(p - centre, uv.xy);
  if ((lower_open && t < t0) || (upper_open && t >= t1)) {
    return vec4(0.0);
  }
  float u = t1 <= t0 + 1e-6 ? (t >= t0 ? 1.0 : 0.0) : clamp((t - t0) / (t1 - t0), 0.0, 1.0);
  return mix(fill, border, u) * cov;
}

void fs() {
  vec2 screen = gl_FragCoord.xy + projection.value.xy;
  float k = kind_of(params);
  if (k == 8.0) {
    colour = layer_composite(screen);
    return;
  }
  if (k > 11.5) {
    discard;
  }
  vec2 hs = rect.zw / 2.0;
  vec2 centre = rect.xy + hs;
  vec2 clip_point = p;
  float d = sd_rounded(p - centre, hs, radii);
  float soft_width = max(params.z, 0.5);
  vec4 c = vec4(0.0);
  if (k < 0.5 || (k >= 3.5 && k < 4.5)) {
    c = box_colour(d, hs, centre, soft_width, k >= 3.5);
  } else if (k < 1.5) {
    float sigma = max(params.z, 0.01);
    float corner = min(abs(radii.x), min(hs.x, hs.y));
    c = fill * shadow(p - centre, hs, sigma, corner);
    if (uv.z > 0.0) {
      c *= clamp(0.5 + sd_rounded(p - (rect.xy + uv.xy + uv.zw / 2.0), uv.zw / 2.0, vec4(radii.w)), 0.0, 1.0);
    }
  } else if (k < 2.5) {
    c = glyph_colour(screen);
    if (params.x != 0.0) {
      clip_point = screen;
    }
  } else if (k < 3.5) {
    float spread = params.x;
    float blur = params.z;
    vec2 ih = max(hs - spread, vec2(0.0));
    vec2 q = p - centre - uv.xy;
    float lit;
    if (blur < 0.3) {
      lit = box_cov(q, ih, sign(radii) * max(abs(radii) - spread, vec4(0.0)));
    } else {
      lit = shadow(q, ih, blur, max(min(abs(radii.x) - spread, min(ih.x, ih.y)), 0.0));
    }
    c = fill * box_cov(p - centre, hs, radii) * (1.0 - clamp(lit, 0.0, 1.0));
  } else if (k < 5.5) {
    c = fill * segment(screen, radii.xy, radii.zw, params.x, params.z > 0.5);
  } else if (k < 6.5) {
    c = fill * triangle(screen, radii.xy, radii.zw, uv.xy, uint(params.x + 0.5));
  } else if (k < 7.5) {
    c = image_colour(d);
  } else if (k < 9.5) {
    discard;  // not a composite, or a scope end that never reaches the shader
  } else if (k < 10.5) {
    float bw = params.x;
    float ring = cover(d, soft_width) - cover(d + bw, soft_width);
    float t = clamp((p.y - rect.y) / max(rect.w, 1.0), 0.0, 1.0);
    vec2 arc = ring_arc(screen - rect.xy, rect.zw, radii, bw);
    c = mix(fill, border, t) * ring * dash_cov(arc.x, arc.y, uv.xyz);
  } else {
    c = gradient_stop_colour(d, centre, soft_width);
  }
  colour = c * clip_alpha(clip_point, clip, fade);
}

void main() {
  fs();
}

#endif
