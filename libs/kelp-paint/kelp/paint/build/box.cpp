/*
 * Turns a node's box record into draw instances for its shadow, fill, overlay and border.
 * Instances are appended in paint order, which push_box relies on to place other content between
 * fill and overlay. A folded box carries fill and border together, while an unfolded one is split
 * around that content. With a deferred border push_box emits just the inner fills, and the caller
 * adds the ring later through push_deferred_ring.
 */
#include "kelp/paint/build/box.h"

#include <algorithm>
#include <cmath>

#include "kelp/paint/bands.h"
#include "kelp/paint/shape.h"
#include "kelp/text/paint/box_fill.h"
#include "kelp/text/paint/marks.h"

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

// Each corner is chosen on its own and loses its sign: an animated -8 gives 8, and an animated 0
// over a declared 6 gives 6.
std::array<float, 4> shown_radii(const std::array<float, 4>& animated, const el::Radii& declared) {
  std::array<float, 4> out{};
  for (std::size_t i = 0; i < 4; ++i) out[i] = animated[i] != 0 ? std::fabs(animated[i]) : std::fabs(declared[i]);
  return out;
}

draw::UVec4 box_fade(const BoxRecord& box) { return draw::pack_clip_fade(box.fades, box.clip, box.clip); }

void paint_shadow(std::vector<Instance>& out, const el::BoxShadow& shadow, const el::Color& colour,
                  const BoxRecord& box) {
  const text::paint::ShadowBox shadowed{.cut_out = box.hole ? 1u : 0u,
                                        .cut_out_radius = box.hole_radius,
                                        .x = box.rect.x,
                                        .y = box.rect.y,
                                        .width = box.rect.z,
                                        .height = box.rect.w,
                                        .radii = box.radii,
                                        .declared_radii = box.signed_radii,
                                        .scale = box.geometry_scale,
                                        .blur_scale = box.device_scale,
                                        .opacity = box.paint_opacity,
                                        .clip = box.clip,
                                        .fades = {.widths = box.fades, .origin = box.clip},
                                        .encode_srgb = box.srgb_blend,
                                        .banded = box.solid};
  // push_banded is passed along as the function that can split the shadow into bands, with
  // box.solid as the flag for it.
  text::paint::push_box(out, {.offset_x = shadow.x, .offset_y = shadow.y, .blur = shadow.blur, .spread = shadow.spread},
                        colour, shadowed, &bands::push_banded);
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
      if (f.w > visible_alpha) out.push_back(text::paint::inner_fill(combined, true));
      return;
    }
    // The negated comparison makes a NaN alpha count as invisible too.
    if (!(f.w > visible_alpha) && !b.visible) return;
    // What gets past this test is a plain ring: no fill, a positive width, no separate bottom
    // colour and no per-side widths.
    if (!(f == Vec4{}) || b.width <= 0 || b.kind == 4 || b.per_side) {
      out.push_back(combined);
      return;
    }
    shape::push_rounded(out, combined);
    return;
  }
  // At paint opacity 0.5, an opaque fill with a gradient sets merge, and the separate fill
  // instance is left out.
  const bool merge = k < 1 && parts.colours.fill_alpha >= 1 && parts.has_gradient;
  if (f.w > visible_alpha && !merge) {
    Instance plain = box_instance(box);
    plain.fill = f;
    plain.params = {0, 0, 0, 1};
    out.push_back(plain);
  }
  // Runs even when the fill above was skipped, but not on the folded path, which has already
  // returned.
  if (parts.between) (*parts.between)();
  combined.fill = o;
  if (parts.defer_border) {
    if (o.w > visible_alpha) out.push_back(text::paint::inner_fill(combined, false));
  } else if (o.w > visible_alpha || b.visible) {
    out.push_back(combined);
  }
}

// Pushes without looking at border.visible, so that choice is the caller's. It needs the same box
// and border that push_box got, or the ring would not match the inner fill.
void push_deferred_ring(std::vector<Instance>& out, const BoxRecord& box, const Border& border) {
  Instance ring = box_instance(box);
  ring.border = border.colour;
  ring.params = {border.width, border.kind, 0, box.paint_opacity};
  ring.uv = border.uv;
  // Per-side widths and a bottom colour travel in uv, so such a ring is pushed as it stands.
  if (border.per_side || border.kind == 4) {
    out.push_back(ring);
  } else {
    shape::push_rounded(out, ring);
  }
}

}  // namespace kelp::paint::build
