#include "kelp/paint/build/box.h"

#include <algorithm>
#include <cmath>

#include "kelp/paint/bands.h"
#include "kelp/paint/shape.h"

namespace kelp::paint::build {

namespace {

constexpr float visible_alpha = 0.0005f;

Vec4 radii_vec(const std::array<float, 4>& r) { return {r[0], r[1], r[2], r[3]}; }

// The box template with the node's rect, radii, clip and fade.
Instance box_instance(const BoxRecord& box) {
  Instance in{};
  in.rect = box.rect;
  in.radii = radii_vec(box.signed_radii);
  in.clip = box.clip;
  in.fade = box_fade(box);
  return in;
}

}  // namespace

std::array<float, 4> shown_radii(const std::array<float, 4>& animated, const el::Radii& declared) {
  std::array<float, 4> out{};
  for (std::size_t i = 0; i < 4; ++i) out[i] = animated[i] != 0 ? std::fabs(animated[i]) : std::fabs(declared[i]);
  return out;
}

draw::UVec4 box_fade(const BoxRecord& box) { return draw::pack_clip_fade(box.fades, box.clip, box.clip); }

Instance fill_under_border(const Instance& box, bool flag) {
  Instance f = box;
  f.border = {};
  f.params.x = 0;
  f.params.y = 0;
  f.uv = {};
  const float divisor = std::clamp(box.params.w, 0.000001f, 1.0f);
  const bool opaque_border = box.border.w / divisor > 0.999f;
  const bool rounded = !(box.radii == Vec4{});
  const bool kind4 = box.params.y == 4.0f;
  const bool uniform = kind4 ? flag && box.uv.w / divisor > 0.999f : flag && box.uv == Vec4{};
  if (opaque_border && rounded && uniform) {
    const float h = box.params.x * 0.5f;
    f.rect = {box.rect.x + h, box.rect.y + h, std::fmax(box.rect.z - 2 * h, 0.0f), std::fmax(box.rect.w - 2 * h, 0.0f)};
    const auto shrink = [h](float r) { return std::copysign(std::fmax(std::fabs(r) - h, 0.0f), r); };
    f.radii = {shrink(box.radii.x), shrink(box.radii.y), shrink(box.radii.z), shrink(box.radii.w)};
  }
  return f;
}

void push_shadow(std::vector<Instance>& out, const el::BoxShadow& shadow, const el::Color& colour,
                 const BoxRecord& box) {
  const float g = box.geometry_scale;
  const float s = shadow.spread * g;
  Instance in{};
  in.rect = {box.rect.x + shadow.x * g - s, box.rect.y + shadow.y * g - s, box.rect.z + 2 * s, box.rect.w + 2 * s};
  std::array<float, 4> r{};
  for (std::size_t i = 0; i < 4; ++i) r[i] = box.radii[i] > 0 ? std::fmax(box.radii[i] + s, 0.0f) : 0.0f;
  in.radii = radii_vec(r);
  in.fill = instance_colour(colour, box.srgb_blend, box.paint_opacity);
  in.clip = box.clip;
  in.fade = box_fade(box);
  const bool offset = shadow.x != 0 || shadow.y != 0;
  if (shadow.blur > 0 || (offset && box.hole)) {
    const float sigma = std::fmax(shadow.blur * box.device_scale * 0.5f, 0.5f);
    if (box.hole) {
      in.radii.w = box.hole_radius;
      in.uv = {box.rect.x - in.rect.x, box.rect.y - in.rect.y, box.rect.z, box.rect.w};
    }
    in.params = {0, 1, sigma, 1};
    if (!box.solid) {
      out.push_back(in);
      return;
    }
    float m = 0;
    for (const float q : box.signed_radii) m = std::fmax(m, shape::corner_reach(q));
    const float inset = 1 + m;
    const float x0 = box.rect.x - in.rect.x + inset, y0 = box.rect.y - in.rect.y + inset;
    bands::push_banded(out, in, {x0, y0, x0 + box.rect.z - 2 * inset, y0 + box.rect.w - 2 * inset}, 3 * sigma + 1);
    return;
  }
  if (offset) {
    in.params = {0, 0, 0, 1};
    out.push_back(in);
  } else if (s > 0) {
    in.border = in.fill;
    in.fill = {};
    in.params = {s, 0, 0, 1};
    out.push_back(in);
  }
}

void push_box(std::vector<Instance>& out, const BoxRecord& box, const BoxParts& parts) {
  const float k = box.paint_opacity;
  const Vec4 f = scaled(parts.colours.fill, k);
  const Vec4 o = scaled(parts.colours.overlay, k);
  const Border& b = parts.border;
  Instance combined = box_instance(box);
  combined.border = b.colour;
  combined.params = {b.width, b.kind, 0, k};
  combined.uv = b.uv;
  if (parts.colours.folded) {
    combined.fill = f;
    if (parts.defer_border) {
      if (f.w > visible_alpha) out.push_back(fill_under_border(combined, true));
      return;
    }
    if (!(f.w > visible_alpha) && !b.visible) return;
    if (!(f == Vec4{}) || b.width <= 0 || b.kind == 4 || b.per_side) {
      out.push_back(combined);
      return;
    }
    shape::push_rounded(out, combined);
    return;
  }
  const bool merge = k < 1 && parts.colours.fill_alpha >= 1 && parts.has_gradient;
  if (f.w > visible_alpha && !merge) {
    Instance plain = box_instance(box);
    plain.fill = f;
    plain.params = {0, 0, 0, 1};
    out.push_back(plain);
  }
  if (parts.between) (*parts.between)();
  combined.fill = o;
  if (parts.defer_border) {
    if (o.w > visible_alpha) out.push_back(fill_under_border(combined, false));
  } else if (o.w > visible_alpha || b.visible) {
    out.push_back(combined);
  }
}

void push_deferred_ring(std::vector<Instance>& out, const BoxRecord& box, const Border& border) {
  Instance ring = box_instance(box);
  ring.border = border.colour;
  ring.params = {border.width, border.kind, 0, box.paint_opacity};
  ring.uv = border.uv;
  if (border.per_side || border.kind == 4) {
    out.push_back(ring);
  } else {
    shape::push_rounded(out, ring);
  }
}

}  // namespace kelp::paint::build
