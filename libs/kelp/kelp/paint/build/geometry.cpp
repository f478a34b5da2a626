/*
 * Works out where a node's box lands. geometry_of applies the translation and accumulated zoom to
 * the scene rectangle and gives it in points and device pixels; in_view tests the device rectangle
 * against clip and viewport; snap_plain moves its edges to whole pixels. The reference snap_plain
 * returns can be handed to it again for a child, which centre_span then keeps centred in its
 * parent.
 */
#include "kelp/paint/build/geometry.h"

#include <cmath>
#include <tuple>

namespace kelp::paint {

namespace {

float on_grid(float v, float g) { return std::round(v * g) / g; }

bool is_integral(float v) { return std::isfinite(v) && v == std::trunc(v); }

float lo(const Vec4& v, int axis) { return axis == 0 ? v.x : v.y; }
float hi(const Vec4& v, int axis) { return axis == 0 ? v.z : v.w; }

}  // namespace

Geometry geometry_of(const GeometryInputs& in) {
  const PaintState& st = *in.state;
  Geometry g;
  const float k = in.presence_scale * in.press_scale * in.node_scale;
  g.total_scale = k * st.zoom;
  g.own_scale = std::fabs(k - 1) > 0.00001f;
  g.layer_blur = in.presence_blur * g.total_scale;
  g.blur_total = st.blur + g.layer_blur;
  g.reach = in.device_scale * g.blur_total * 3;
  const auto [tx, ty] = st.translation;
  const Vec4 r = in.scene_rect;
  g.layout_rect = {r.x + tx, r.y + ty, r.x + r.z + tx, r.y + r.w + ty};
  const float otx = in.origin[0] + tx, oty = in.origin[1] + ty;
  const auto& zo = st.zoom_origins;
  g.mapped = {st.zoom * (otx - zo[0]) + zo[2], st.zoom * (oty - zo[1]) + zo[3]};
  // Each pair says which point maps where. With a parent zoom of 2 about 0, an own scale of 1.5
  // and an origin at 10, the pair is 10 to 20 and the total scale 3, so a point at 15 lands at (15
  // - 10) * 3 + 20 = 35.
  g.zoom_origins = g.own_scale ? std::array<float, 4>{otx, oty, g.mapped[0], g.mapped[1]} : zo;
  const auto& o = g.zoom_origins;
  Vec4 p = g.layout_rect;
  if (std::fabs(g.total_scale - 1) > 0.00001f || o[0] != o[2] || o[1] != o[3]) {
    p = {(p.x - o[0]) * g.total_scale + o[2], (p.y - o[1]) * g.total_scale + o[3],
         (p.z - o[0]) * g.total_scale + o[2], (p.w - o[1]) * g.total_scale + o[3]};
  }
  const float grid = 64 * in.device_scale;
  const float lw = on_grid(in.layout_size[0], grid), lh = on_grid(in.layout_size[1], grid);
  // Adding and subtracting positions leaves small rounding errors, so a size within 1/32 of a
  // device pixel of the layout size is set back to it. A truly scaled box differs by more and is
  // usually left alone.
  if (std::fabs(p.z - p.x - lw) * in.device_scale < 1.0f / 32) p.z = p.x + lw;
  if (std::fabs(p.w - p.y - lh) * in.device_scale < 1.0f / 32) p.w = p.y + lh;
  g.painted_rect = p;
  const auto dev = [&](float v) { return on_grid(v, grid) * in.device_scale; };
  g.device_rect = {dev(p.x), dev(p.y), dev(p.z), dev(p.w)};
  return g;
}

bool in_view(const Vec4& d, const Vec4& clip, float reach, float vw, float vh) {
  const float m = reach + 2.0f;
  return nan_max(d.z, d.x) >= nan_max(clip.x, 0) - m && nan_min(clip.z, vw) + m >= d.x &&
         nan_max(d.w, d.y) >= nan_max(clip.y, 0) - m && nan_min(clip.w, vh) + m >= d.y;
}

std::optional<std::pair<float, float>> centre_span(const SnapReference& p, int axis, float a0, float a1) {
  const float s0 = lo(p.snapped, axis), s1 = hi(p.snapped, axis);
  const float q0 = lo(p.quantised, axis), q1 = hi(p.quantised, axis);
  if (!is_integral(s0) || !is_integral(s1)) return std::nullopt;
  if (!(std::fabs((a0 - q0) - (q1 - a1)) < 0.0625f)) return std::nullopt;
  // Takes the same whole margin off both sides. In a parent from 0 to 21, a child from 5.5 to 15.5
  // gets k = 6 and spans 6 to 15; rounding each edge by itself would give 6 to 16, with margins of
  // 6 and 5.
  const float k = std::floor(((s1 - s0) - (a1 - a0)) * 0.5f + 0.5f);
  if (!((s1 - s0) - 2 * k >= 1)) return std::nullopt;
  return std::pair{s0 + k, s1 - k};
}

PlainSnap snap_plain(const Vec4& r, std::array<float, 2> shift, const std::optional<SnapReference>& parent) {
  float out[4]{}, quant[4]{}, snapped[4]{};
  for (int axis = 0; axis < 2; ++axis) {
    const float sx = shift[static_cast<std::size_t>(axis)];
    const float q0 = std::round((lo(r, axis) - sx) * 64) / 64;
    const float q1 = std::round((hi(r, axis) - sx) * 64) / 64;
    quant[axis] = q0;
    quant[axis + 2] = q1;
    // A span under half a pixel keeps its unsnapped edges, as rounding would widen it to a full
    // pixel. Wider ones get at least one pixel below.
    if (q1 - q0 < 0.5f) {
      out[axis] = lo(r, axis);
      out[axis + 2] = hi(r, axis);
      snapped[axis] = q0;
      snapped[axis + 2] = q1;
      continue;
    }
    // The shift was taken out before rounding and returns as whole pixels, so scrolling by a
    // fraction can't change the snapped size.
    const float s = std::floor(sx + 0.5f);
    std::optional<std::pair<float, float>> centred;
    if (parent) centred = centre_span(*parent, axis, q0, q1);
    float x0 = 0, x1 = 0;
    if (centred) {
      std::tie(x0, x1) = *centred;
    } else {
      x0 = std::floor(q0 + 0.5f);
      x1 = std::fmax(std::floor(q1 + 0.5f), x0 + 1);
    }
    snapped[axis] = x0;
    snapped[axis + 2] = x1;
    out[axis] = x0 + s;
    out[axis + 2] = x1 + s;
  }
  const Vec4 q{quant[0], quant[1], quant[2], quant[3]};
  const Vec4 sn{snapped[0], snapped[1], snapped[2], snapped[3]};
  return {.rect = {out[0], out[1], out[2], out[3]},
          .reference = {.quantised = q, .snapped = sn, .quantised_b = q, .snapped_b = sn}};
}

}  // namespace kelp::paint
